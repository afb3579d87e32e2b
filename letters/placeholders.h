// Placeholders of letter templates: finding them in a text, storing and loading a template's
// placeholders, resolving their values for a letter and putting the values into texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "letters/letters.h"

// Appends every placeholder of the text that the list does not hold yet, classified. Every "{{"
// that no "}}" closes, or that meets another "{{" before its "}}", is reported: the return value
// counts them and unclosed (when given) gets a short excerpt of each from its opening braces.
int ExtractPlatzhalter(const std::string& text, std::vector<PlatzhalterData>& list,
                       std::vector<std::string>* unclosed = nullptr);
// Kind (art) and, for tables and counters, refName from the placeholder text.
void ClassifyPlatzhalter(PlatzhalterData& element);
// Refills gPlatzhalterList with the stored placeholders of the template; 0.
int LoadPlatzhalter(int64_t vorlageID);
// Replaces the template's stored placeholders by the list, all or nothing; 1 when stored, 0 when
// refused (a failed INSERT shows its message and leaves the old rows) or for an ID below 1.
int SavePlatzhalter(int64_t vorlageID, const std::vector<PlatzhalterData>& list);

// Fills wert and recordID of every element from the form (preview 0 or 1). 1 when the letter may be
// written; 0 in a real run when a record is missing or a counter is unknown (after its "Hinweis").
// A real run that may be written notes the counters used; AdvancePlatzhalterZaehler advances them.
int ResolvePlatzhalter(int preview);
// After the letter was written and filed: advances every counter the last real resolution used,
// each once, and forgets them.
void AdvancePlatzhalterZaehler();
// The counters noted by the last real resolution (IDs, each once).
extern std::vector<int64_t> gPlatzhalterZaehlerIDs;
// The text with every placeholder of gPlatzhalterList replaced by its wert, in list order.
std::string ReplacePlatzhalter(const std::string& text);
