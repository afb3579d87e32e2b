// What letters take from a quote: the start of a letter for a quote and the quote placeholders of
// letters and Word tables.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/record_kinds.h"
#include "invoicing/angebote.h"
#include "invoicing/dialog_helpers.h"
#include "invoicing/invoicing.h"

namespace {

// Each search resumes behind the text just put in, so a value that itself contains the placeholder
// is not expanded again and the loop comes to an end. The placeholder must not be empty: an empty
// one is found at any position.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Replaces, in their order, the placeholders that the original text holds.
std::string ReplaceEach(const std::string& text, const std::vector<std::pair<const char*, std::string>>& values) {
    std::string result = text;
    // The test looks at the original text, the replacement works on the result. A title that
    // brings in "{{Ang.Nummer}}" therefore keeps it as plain text, unless the letter's own text
    // holds that placeholder too.
    for (const auto& [placeholder, value] : values)
        if (text.find(placeholder) != std::string::npos) ReplaceAll(result, placeholder, value);
    return result;
}

}  // namespace

// Returns 0 on both paths, so the caller cannot tell from it whether a letter was begun. A
// template choice of 0 or less ends it before anything is written.
int CreateAngebotSchreiben(int64_t angebotID, int64_t adrID, int64_t projID) {
    const int64_t vorlage = ChooseVorlageAbove();
    if (vorlage <= 0) return 0;
    WriteLetter(vorlage, {.adresseID = adrID, .projektID = projID, .angebotID = angebotID});
    return 0;
}

std::string ReplaceAngebotPlatzhalter(const std::string& text, const AngebotData* angebot) {
    if (!angebot) return text;
    return ReplaceEach(text, {{"{{Ang.Bezeichnung}}", angebot->titel},
                              {"{{Ang.Nummer}}", angebot->nummer},
                              {"{{Ang.Datum}}", angebot->datumText},
                              {"{{Ang.Netto}}", angebot->nettoText},
                              {"{{Ang.MwSt}}", angebot->mwstText},
                              {"{{Ang.Brutto}}", angebot->bruttoText}});
}

// Without a position the placeholders stay in the text. The closing braces belong to the names
// searched for, so Menge does not match inside Menge1, Menge2 or Menge3. For Menge, 2.5 is rounded
// to 2 and 3.5 to 4.
std::string ReplaceAngebotPosPlatzhalter(const std::string& text, const AngebotPosData* position) {
    if (!position) return text;
    const AngebotPosData& p = *position;
    return ReplaceEach(text, {{"{{Ang.Pos.Pos}}", p.pos},
                              {"{{Ang.Pos.Bezeichnung}}", p.bezeichnung},
                              {"{{Ang.Pos.Text}}", p.angebotstext},
                              {"{{Ang.Pos.Anzahl}}", FormatDecimals(p.anzahl, 3)},
                              {"{{Ang.Pos.Menge}}", FormatDecimals(std::nearbyint(p.anzahl), 0)},   // half to even
                              {"{{Ang.Pos.Menge1}}", FormatDecimals(p.anzahl, 1)},
                              {"{{Ang.Pos.Menge2}}", FormatDecimals(p.anzahl, 2)},
                              {"{{Ang.Pos.Menge3}}", FormatDecimals(p.anzahl, 3)},
                              {"{{Ang.Pos.EPNetto}}", p.epnettoText},
                              {"{{Ang.Pos.EPMwSt}}", std::to_string(p.epmwst)},
                              {"{{Ang.Pos.EPBrutto}}", p.epbruttoText},
                              {"{{Ang.Pos.GPNetto}}", p.gpnettoText},
                              {"{{Ang.Pos.GPMwSt}}", p.gpmwstText},
                              {"{{Ang.Pos.GPBrutto}}", p.gpbruttoText}});
}
