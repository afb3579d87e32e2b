/*
 * Turns the "{{...}}" marks of a template into the values of a letter. ExtractPlatzhalter collects
 * the marks from text, ClassifyPlatzhalter derives their kind, and SavePlatzhalter and
 * LoadPlatzhalter keep them per template. Once the input form stands, ResolvePlatzhalter reads it
 * into gPlatzhalterList and ReplacePlatzhalter puts the values into text. The counters used wait
 * in gPlatzhalterZaehlerIDs until AdvancePlatzhalterZaehler moves them on, so that call belongs
 * after a successful resolution.
 */
#include "letters/placeholders.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "addresses/addresses.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/int_date.h"
#include "invoicing/invoicing.h"
#include "letters/placeholder_form.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "users/datenfelder.h"
#include "users/master_types.h"
#include "widgets/select_gadget.h"

// Counters used by the last resolution that succeeded, each one once however many marks name it. A
// preview leaves the list untouched.
std::vector<int64_t> gPlatzhalterZaehlerIDs;

namespace {

// Byte index behind `count` characters from `at`.
size_t SkipChars(const std::string& text, size_t at, int count) {
    // A character is its first byte plus the UTF-8 continuation bytes behind it: four characters
    // from the start of "{{Zähler" end at byte 5. At the end of the text the count simply runs out
    // early.
    while (count > 0 && at < text.size()) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        --count;
    }
    return at;
}

std::string Excerpt(const std::string& text, size_t at) {
    const size_t end = SkipChars(text, at, 30);
    return text.substr(at, end - at);
}

// Field `index` (1-based) of the placeholder split at "." after every brace was removed.
std::string DotField(const std::string& placeholder, size_t index) {
    // "{{Zähler.Brief}}" becomes "Zähler.Brief", whose field 2 is "Brief". An index beyond the
    // last field gives "".
    std::string inner;
    for (char c : placeholder)
        if (c != '{' && c != '}') inner += c;
    std::vector<std::string> fields;
    SplitString(inner, fields, ".");
    return index >= 1 && index <= fields.size() ? fields[index - 1] : "";
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Marks with "DF." name a data field, looked up by their third part and the record's ID. The
// others must match an entry exactly, braces and case included; an unknown one gives "".
std::string AdresseValue(const std::string& placeholder, const AdresseData& a) {
    if (StartsWith(placeholder, "{{Adr.DF.")) return GetDatenfeldValue(DFREF_ADRESSEN, DotField(placeholder, 3), a.ID);
    const std::pair<const char*, const std::string*> fields[] = {
        {"{{Adr.Anrede}}", &a.anrede},   {"{{Adr.Vorname}}", &a.vorname},     {"{{Adr.Name}}", &a.name},
        {"{{Adr.Anschrift}}", &a.anschrift}, {"{{Adr.PLZ}}", &a.plz},         {"{{Adr.Ort}}", &a.ort},
        {"{{Adr.Land}}", &a.land},       {"{{Adr.KundenNr}}", &a.kundennr},   {"{{Adr.Email}}", &a.email},
        {"{{Adr.Web}}", &a.web},         {"{{Adr.Telefon}}", &a.telefon},     {"{{Adr.Fax}}", &a.fax},
        {"{{Adr.KundenTyp}}", &a.typeName},
    };
    for (const auto& [name, value] : fields)
        if (placeholder == name) return *value;
    return "";
}

// 0 means that no date is set and becomes empty text.
std::string DateText(int64_t yyyymmdd) { return yyyymmdd == 0 ? "" : mIntDate_ToText(yyyymmdd); }

std::string ProjektValue(const std::string& placeholder, const ProjektData& p) {
    if (StartsWith(placeholder, "{{Proj.DF.")) return GetDatenfeldValue(DFREF_PROJEKTE, DotField(placeholder, 3), p.ID);
    if (placeholder == "{{Proj.Name}}") return p.name;
    if (placeholder == "{{Proj.Typ}}") {
        // The map is keyed by text, hence the conversion. An unset or unknown type gives "" and no
        // error.
        const auto type = gProjektTypen.find(std::to_string(p.proj_typ));
        return p.proj_typ > 0 && type != gProjektTypen.end() ? type->second : "";
    }
    if (placeholder == "{{Proj.Status}}") return GetTextById(gProjektStatusList, p.status);
    if (placeholder == "{{Proj.Start}}") return DateText(p.start_date);
    if (placeholder == "{{Proj.Ende}}") return DateText(p.end_date);
    if (placeholder == "{{Proj.Beschreibung}}") return p.beschreibung;
    return "";
}

std::string RechnungValue(const std::string& placeholder, const RechnungData& r) {
    if (StartsWith(placeholder, "{{Rechn.DF."))
        return GetDatenfeldValue(DFREF_RECHNUNGEN, DotField(placeholder, 3), r.ID);
    if (placeholder == "{{Rechn.renr}}") return r.renr;
    // Goes through the number form, so that the invoice date is written like the project dates and
    // an unset one stays empty.
    if (placeholder == "{{Rechn.Datum}}") return DateText(mIntDate_FromText(r.datumText));
    if (placeholder == "{{Rechn.Netto}}") return r.nettoText;
    if (placeholder == "{{Rechn.MwSt}}") return std::to_string(r.mwst);
    if (placeholder == "{{Rechn.Brutto}}") return r.bruttoText;
    return "";
}

// Fills the element from the record of its kind; false when the record is not found.
bool ResolveRecord(PlatzhalterData& element, int64_t recordID) {
    const std::string& text = element.platzhalter;
    // True means that the record was found, even if the field asked for is blank: a customer
    // without a fax number does not hold up the letter. Address and project also leave their IDs
    // in gSchreibenAblage for the filing.
    switch (element.art) {
    case PLATZHALTER_ADRESSE: {
        const AdresseData* adresse = FindAdresse(recordID);
        if (!adresse) return false;
        element.wert = AdresseValue(text, *adresse);
        gSchreibenAblage.adrID = adresse->ID;
        return true;
    }
    case PLATZHALTER_PROJEKT: {
        const ProjektData* projekt = FindProjekt(recordID);
        if (!projekt) return false;
        element.wert = ProjektValue(text, *projekt);
        gSchreibenAblage.projID = projekt->ID;
        return true;
    }
    case PLATZHALTER_ANGEBOT: {
        const AngebotData* angebot = FindAngebot(recordID);
        if (!angebot) return false;
        element.wert = ReplaceAngebotPlatzhalter(text, angebot);
        return true;
    }
    case PLATZHALTER_RECHNUNG: {
        const RechnungData* rechnung = FindRechnung(recordID);
        if (!rechnung) return false;
        element.wert = RechnungValue(text, *rechnung);
        return true;
    }
    case PLATZHALTER_MAHNUNG: {
        const std::unique_ptr<MahnungData> mahnung = LoadMahnung(recordID);
        // An object with ID 0 counts as not found, like a null pointer.
        if (!mahnung || mahnung->ID == 0) return false;
        element.wert = ReplaceMahnungPlatzhalter(text, *mahnung);
        return true;
    }
    default: return false;
    }
}

std::string InputText(int gadget) {
    if (gadget <= 0 || !gui::IsGadget(gadget)) return "";
    // The state of a date field is a time value, so it is formatted here instead of reading the
    // gadget's text.
    if (gui::GadgetKindOf(gadget) == gui::GK_DATE)
        return clk::FormatDate("%dd.%mm.%yyyy", gui::GetGadgetState(gadget));
    return gui::GetGadgetText(gadget);
}

}  // namespace

void ClassifyPlatzhalter(PlatzhalterData& element) {
    const std::string& text = element.platzhalter;
    // Whatever matches no prefix below stays a plain input. No prefix is the beginning of another,
    // so their order does not matter.
    element.art = PLATZHALTER_EINGABE;
    element.refName.clear();
    if (text == "{{Datum}}") element.art = PLATZHALTER_DATUM;
    else if (StartsWith(text, "{{Adr.")) element.art = PLATZHALTER_ADRESSE;
    else if (StartsWith(text, "{{Freitext")) element.art = PLATZHALTER_FREITEXT;
    else if (StartsWith(text, "{{Proj.")) element.art = PLATZHALTER_PROJEKT;
    else if (StartsWith(text, "{{Ang.")) element.art = PLATZHALTER_ANGEBOT;
    else if (StartsWith(text, "{{Rechn.")) element.art = PLATZHALTER_RECHNUNG;
    else if (StartsWith(text, "{{Tabelle.")) element.art = PLATZHALTER_TABELLE;
    else if (StartsWith(text, "{{Zähler.")) element.art = PLATZHALTER_ZAEHLER;
    else if (StartsWith(text, "{{Mahnung.")) element.art = PLATZHALTER_MAHNUNG;
    // Only these two kinds refer to something by name; for the others refName stays empty.
    if (element.art == PLATZHALTER_TABELLE || element.art == PLATZHALTER_ZAEHLER) element.refName = DotField(text, 2);
}

int ExtractPlatzhalter(const std::string& text, std::vector<PlatzhalterData>& list, std::vector<std::string>* unclosed) {
    // Four characters hold at most the empty mark "{{}}".
    if (CharCount(text) <= 4) return 0;
    // Starts with the marks already in the list, so that several texts can be gathered into one
    // list without duplicates.
    std::unordered_set<std::string> known;
    for (const PlatzhalterData& element : list) known.insert(element.platzhalter);
    int unclosedCount = 0;
    auto report = [&](size_t at) {
        ++unclosedCount;
        if (unclosed) unclosed->push_back(Excerpt(text, at));
    };
    // The next "}}" and the next separate "{{" only move forward, so the scan stays linear.
    size_t nextClose = 0, nextOpen = 0;
    bool closeKnown = false, openKnown = false;
    size_t p = text.find("{{");
    while (p != std::string::npos) {
        if (!closeKnown || nextClose < p + 2) {
            nextClose = text.find("}}", p + 2);
            closeKnown = true;
        }
        if (nextClose == std::string::npos) {
            // No "}}" follows: the scan ends; this and every later opening stay unclosed.
            for (size_t at = p; at != std::string::npos; at = text.find("{{", at + 2)) report(at);
            break;
        }
        // Without a further opening this is npos, the largest value: it is then neither searched
        // for again nor taken to lie before the closing braces.
        if (!openKnown || nextOpen < p + 2) {
            nextOpen = text.find("{{", p + 2);
            openKnown = true;
        }
        // In "{{A {{Name}}" the second opening at 4 lies before the closing at 10, so the first is
        // reported. The span from 0 is still listed as a mark, and the next round adds "{{Name}}".
        if (nextOpen < nextClose) report(p);
        std::string placeholder = text.substr(p, nextClose + 2 - p);
        if (known.insert(placeholder).second) {
            PlatzhalterData element;
            element.platzhalter = std::move(placeholder);
            ClassifyPlatzhalter(element);
            list.push_back(std::move(element));
        }
        // On four characters behind the opening braces, as the template format has it.
        p = text.find("{{", SkipChars(text, p, 4));
    }
    return unclosedCount;
}

int LoadPlatzhalter(int64_t vorlageID) {
    gPlatzhalterList.clear();
    const char* failedText = "Die Platzhalter konnten nucht aus der Datenbank ermittelt werden!\r";
    if (!DB_Query(gDB, "SELECT * FROM vorlagen_platzhalter WHERE vorlagenID=?;", {vorlageID})) {
        DB_ShowError(failedText);
        return 0;
    }
    while (DB_NextRow(gDB)) {
        PlatzhalterData element;
        // Columns are read by position from SELECT *, so the order of the table's columns matters.
        // The kind is not read but derived anew from the mark.
        element.ID = DB_GetInt(gDB, 0);
        element.platzhalter = DB_GetText(gDB, 2);
        element.label = DB_GetText(gDB, 3);
        ClassifyPlatzhalter(element);
        gPlatzhalterList.push_back(std::move(element));
    }
    const bool failed = DB_QueryFailed(gDB);
    DB_Finish(gDB);
    // The return value is 0 in any case; a failure shows only in the message and the emptied list.
    if (failed) {
        gPlatzhalterList.clear();
        DB_ShowError(failedText);
    }
    return 0;
}

int SavePlatzhalter(int64_t vorlageID, const std::vector<PlatzhalterData>& list) {
    if (vorlageID <= 0) return 0;
    // A savepoint keeps deleting and inserting together, so either the whole new list is stored or
    // the old rows stay.
    constexpr const char* kSavepoint = "save_platzhalter";
    if (!DB_BeginSavepoint(gDB, kSavepoint)) {
        DB_ShowError("Die Platzhalter konnten nicht gespeichert werden!\r");
        return 0;
    }
    bool stored = DB_Update(gDB, "DELETE FROM vorlagen_platzhalter WHERE vorlagenID=?;", {vorlageID});
    std::string failedText = "Die Platzhalter konnten nicht gespeichert werden!\r";
    // Stops at the first row that fails, so that the message names that placeholder. Only mark and
    // label are stored; list keeps the IDs it came with.
    for (size_t i = 0; stored && i < list.size(); ++i) {
        stored = DB_Update(gDB, "INSERT INTO vorlagen_platzhalter (vorlagenID, platzhalter, new_label) VALUES (?, ?, ?);",
                           {vorlageID, list[i].platzhalter, list[i].label});
        if (!stored) failedText = "Der Platzhalter " + list[i].platzhalter + " konnte nicht gespeichert werden!\r";
    }
    // A release that fails is treated like a failed insert and rolled back.
    if (stored && DB_ReleaseSavepoint(gDB, kSavepoint)) return 1;
    // Keep the template's old rows: a half-stored list would drop placeholders from its letters.
    DB_RollbackSavepoint(gDB, kSavepoint);
    DB_ShowError(failedText);
    return 0;
}

int ResolvePlatzhalter(int preview) {
    // Cleared first, so that a letter without an address or project is not filed under those of
    // the previous one.
    gSchreibenAblage.adrID = 0;
    gSchreibenAblage.projID = 0;
    std::vector<int64_t> usedZaehler;
    std::vector<std::string> unknownZaehler;
    size_t count = 0;
    // Typed dates are checked before any value changes, and only for a real run; a preview takes
    // the fields as they are. The message gets the row's label without its colon.
    if (!preview)
        for (const PlatzhalterData& element : gPlatzhalterList)
            if (element.inputGadget > 0 && gui::IsGadget(element.inputGadget) &&
                gui::GadgetKindOf(element.inputGadget) == gui::GK_DATE) {
                std::string label = element.labelGadget ? gui::GetGadgetText(element.labelGadget) : "";
                if (!label.empty() && label.back() == ':') label.pop_back();
                if (gui::RefuseTypedDate(element.inputGadget, label)) return 0;
            }
    for (PlatzhalterData& element : gPlatzhalterList) {
        // Every resolution starts empty, so a cleared or deleted record leaves nothing behind.
        element.wert.clear();
        element.recordID = 0;
        switch (element.art) {
        case PLATZHALTER_ADRESSE:
        case PLATZHALTER_PROJEKT:
        case PLATZHALTER_ANGEBOT:
        case PLATZHALTER_RECHNUNG:
        case PLATZHALTER_MAHNUNG: {
            // Only the first element of a kind has the selector as its own input; the others hold
            // 0 and read the shared one. The pointer is not null, since the five kinds of this
            // branch all have a field.
            const int selector = element.inputGadget ? element.inputGadget : *PlatzhalterFormSelector(element.art);
            const int64_t value = selector ? SelectGadget_GetValue(selector) : 0;
            // Leaving without counting is what marks the element as unfilled for the check below.
            if (value == 0) break;
            if (!ResolveRecord(element, value)) {
                element.wert.clear();
                break;
            }
            element.recordID = value;
            ++count;
            break;
        }
        case PLATZHALTER_ZAEHLER:
            if (element.inputGadget) {
                const int64_t zaehlerID = FindZaehlerByName(element.refName);
                if (zaehlerID > 0) {
                    // Two marks of one counter get the text of the same counter, which is noted
                    // once and so moves on by one step only.
                    element.wert = GetZaehlerNextText(zaehlerID);
                    if (std::find(usedZaehler.begin(), usedZaehler.end(), zaehlerID) == usedZaehler.end())
                        usedZaehler.push_back(zaehlerID);
                } else {
                    unknownZaehler.push_back(element.refName);
                }
            }
            // An unknown counter counts as filled too, so that its own message appears and not the
            // one about mandatory fields.
            ++count;
            break;
        default:
            // Counted even when empty: only the record kinds are mandatory.
            element.wert = InputText(element.inputGadget);
            ++count;
            break;
        }
    }
    if (preview) return 1;
    // Emptied before the checks, so that a refused run leaves no counters to advance.
    gPlatzhalterZaehlerIDs.clear();
    // With five placeholders, two of them for an address that was not chosen, count is 3 and the
    // letter is held back.
    if (count < gPlatzhalterList.size()) {
        gui::MessageRequester("Hinweis", "Bitte füllen Sie alle Pflichtfelder (Adress- und Projektverknüpfungen) aus!",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    if (!unknownZaehler.empty()) {
        gui::MessageRequester("Hinweis", "Der Zähler [" + unknownZaehler.front() + "] konnte nicht gefunden werden!",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    gPlatzhalterZaehlerIDs = std::move(usedZaehler);
    return 1;
}

void AdvancePlatzhalterZaehler() {
    for (int64_t zaehlerID : gPlatzhalterZaehlerIDs) IncrementZaehler(zaehlerID);
    // Makes a second call without a new resolution do nothing.
    gPlatzhalterZaehlerIDs.clear();
}

// Works through the list mark by mark, copying the text between the hits into a new string. An
// inserted value is not searched again for its own mark, so it cannot repeat endlessly, but marks
// later in the list are replaced inside it as well.
std::string ReplacePlatzhalter(const std::string& text) {
    std::string result = text;
    for (const PlatzhalterData& element : gPlatzhalterList) {
        if (result.find("{{") == std::string::npos) break;   // most texts of a letter hold none
        // An empty mark would be found at every position without the search ever moving on.
        if (element.platzhalter.empty()) continue;
        std::string replaced;
        size_t from = 0;
        for (size_t at = result.find(element.platzhalter); at != std::string::npos;
             at = result.find(element.platzhalter, from)) {
            replaced.append(result, from, at - from);
            replaced += element.wert;
            from = at + element.platzhalter.size();
        }
        // Every hit moves from past the mark, so 0 means there was none and result stays as it is.
        if (from == 0) continue;
        replaced.append(result, from, std::string::npos);
        result = std::move(replaced);
    }
    return result;
}
