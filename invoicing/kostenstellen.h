// Cost centres: the names known from saved invoices, offered in the invoices' combo boxes and in the
// check-box chooser of the income-surplus report. Invoices carry the name as text, never the ID.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KostenstelleData {
    int64_t ID = 0;
    std::string bezeichnung;
};

// Replaces the list with every known cost centre, by name without regard to case. 0.
int LoadKostenstelleList(std::vector<KostenstelleData>& list);
// Refills a cost-centre combo (invoice windows) or the chooser's check list; any other gadget is
// only cleared. 0.
int FillKostenstelleGadget(int gadget, const std::vector<KostenstelleData>& list);
// Remembers the name (trimmed) unless it is blank or a known name equals it without regard to case.
// False when the names could not be read or the new one not written.
bool RegisterKostenstelle(const std::string& name);
// Checks the chooser rows whose name is in names (exactly); an empty names list changes nothing. 0.
int CheckKostenstelleItems(int gadget, const std::vector<std::string>& names);
// The modal chooser "Kostenstelle(n) auswählen": 1 and names replaced by the checked names on
// "Übernehmen", 0 and names untouched when cancelled.
int ChooseKostenstellen(std::vector<std::string>& names);
