// The window "Eingangsrechnung" with its dialog "Adresse eingeben", and the save of an incoming
// invoice. The window works on a copy of the listed record, so that only a successful save changes
// what the list shows.
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/int_date.h"
#include "core/iso_date.h"
#include "core/money.h"
#include "core/row_guard.h"
#include "core/numbers/gadgets_invoicing.h"
#include "core/numbers/gadgets_quotes.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "invoicing/eingangsrechnungen.h"
#include "invoicing/invoice_period.h"
#include "invoicing/dialog_helpers.h"
#include "invoicing/invoicing.h"
#include "invoicing/kostenstellen.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"

namespace {

// These three texts stand in a select gadget whose value is 0, meaning nothing is chosen.
const char* const kKeineAdresse = "Adresse auswählen ...";
const char* const kKeinProjekt = "Projekt auswählen ...";
const char* const kKeinDokument = "Dokument auswählen ...";
const char* const kDateMask = "%dd.%mm.%yyyy";
// The order is the field order of the stored "|" text. JoinLieferantAdresse and
// EditLieferantAdresse match gadgets to fields by index, so reordering this would put stored
// addresses into the wrong fields.
const int kLieferantFelder[7] = {GAD_LA_FIRMA, GAD_LA_NAME, GAD_LA_VORNAME, GAD_LA_ANSCHRIFT,
                                 GAD_LA_PLZ,   GAD_LA_ORT,  GAD_LA_LAND};

// What the window's save writes, and the row as the open window loaded or last saved it.
using Row = EingangsrechnungData;
// Each entry names a text member second or an integer member third. The list has to cover the same
// columns as the UPDATE and INSERT in SaveEingangsrechnung: a column missing here would be neither
// compared before a save nor loaded by ShowStored.
const std::vector<RecordColumn<Row>> kSavedColumns = {
    {"renr", &Row::renr},
    {"datumISO", nullptr, &Row::datumISO},
    {"adrID", nullptr, &Row::adrID},
    {"bezeichnung", &Row::bezeichnung},
    {"netto", nullptr, &Row::netto},
    {"mwst", nullptr, &Row::mwst},
    {"brutto", nullptr, &Row::brutto},
    {"projID", nullptr, &Row::projID},
    {"archivID", nullptr, &Row::archivID},
    {"drIntervallMonat", nullptr, &Row::drIntervallMonat},
    {"drEndDatumISO", nullptr, &Row::drEndDatumISO},
    {"kst", &Row::kst},
    {"adrNoID", &Row::adrNoID}};
const std::vector<GuardedRows> kSavedRows = {RecordRows("Rechnungen_In", kSavedColumns)};
// Shared by the functions of the one open window: EditEingangsrechnung empties it before and
// after, ShowStored and a successful save fill it, and the next save hands it to the row guard.
// For a new invoice it is empty.
RowSnapshot sStored;

// A typed amount; "" is 0. False after the hint for anything that is no amount.
bool ReadAmount(int gadget, int64_t& cents) {
    if (ParseMoneyChecked(gui::GetGadgetText(gadget), cents)) return true;
    ShowHinweis("Bitte geben Sie einen gültigen Betrag ein!", gadget);
    return false;
}

// Only creates the gadgets with their defaults for a new invoice; ShowRecord puts a stored one
// over them.
void BuildWindow() {
    auto label = [](int y, const char* text) { gui::TextGadget(gui::ANY, 10, y + 2, 150, 15, text); };
    label(10, "Lieferant:");
    SelectGadget_Create(GAD_ER_LIEFERANT, 160, 10, 200, 20, kKeineAdresse);
    label(40, "Kein Adressdatensatz:");
    gui::ButtonGadget(GAD_ER_ADRESSE_EINGEBEN, 160, 40, 200, 20, "Adresse eingeben");
    label(70, "Betreff:");
    gui::StringGadget(GAD_ER_BETREFF, 160, 70, 200, 20, "");
    label(100, "Rechnungsnummer:");
    gui::StringGadget(GAD_ER_RENR, 160, 100, 200, 20, "");
    label(130, "Rechnungsdatum:");
    gui::DateGadget(GAD_ER_DATUM, 160, 130, 200, 20, kDateMask, 0);
    CreateSeparator(gui::ANY, 10, 160, 350, 1, 0);
    label(170, "Netto:");
    gui::StringGadget(GAD_ER_NETTO, 160, 170, 200, 20, "");
    label(200, "MwSt (Prozent):");
    gui::StringGadget(GAD_ER_MWST, 160, 200, 200, 20, "", gui::STR_NUMERIC);
    label(230, "Brutto:");
    gui::StringGadget(GAD_ER_BRUTTO, 160, 230, 200, 20, "");
    CreateSeparator(gui::ANY, 10, 260, 350, 1, 0);
    label(270, "Dokument:");
    SelectGadget_Create(GAD_ER_DOKUMENT, 160, 270, 200, 20, kKeinDokument);
    label(300, "Projekt:");
    SelectGadget_Create(GAD_ER_PROJEKT, 160, 300, 200, 20, kKeinProjekt);
    label(330, "Kostenstelle:");
    gui::ComboBoxGadget(GAD_EINGANGSRECHNUNG_KST, 160, 330, 200, 20, gui::COMBO_EDITABLE);
    std::vector<KostenstelleData> kostenstellen;
    LoadKostenstelleList(kostenstellen);
    FillKostenstelleGadget(GAD_EINGANGSRECHNUNG_KST, kostenstellen);
    // Filling the list comes first, then the text is emptied, so that a new invoice starts without
    // a cost centre.
    gui::SetGadgetText(GAD_EINGANGSRECHNUNG_KST, "");
    CreateSeparator(gui::ANY, 10, 360, 350, 1, 0);
    label(370, "Dauerrechnung Intervall:");
    gui::ComboBoxGadget(GAD_ER_INTERVALL, 160, 370, 200, 20);
    gui::AddGadgetItem(GAD_ER_INTERVALL, -1, "keine Dauerrechnung");
    // The item data holds the months that are saved, here 0 for no repetition. Items 1 to 12 carry
    // their own number, so "3 Monat" is item 3 with data 3.
    gui::SetGadgetItemData(GAD_ER_INTERVALL, 0, 0);
    for (int month = 1; month <= 12; ++month) {
        gui::AddGadgetItem(GAD_ER_INTERVALL, -1, std::to_string(month) + " Monat");
        gui::SetGadgetItemData(GAD_ER_INTERVALL, month, month);
    }
    gui::SetGadgetState(GAD_ER_INTERVALL, 0);
    label(400, "Dauerrechnung endet:");
    gui::DateGadget(GAD_ER_ENDDATUM, 160, 400, 200, 20, kDateMask,
                    mIntDate_ToDate(mIntDate_Add(TodayIntDate(), INTDATE_UNIT_YEAR, 1)), gui::DATE_CHECKBOX);
    // State 0 means no end date, and SaveEingangsrechnung then stores 0, although the gadget was
    // created with a date one year from today.
    gui::SetGadgetState(GAD_ER_ENDDATUM, 0);
    CreateSeparator(gui::ANY, 10, 430, 350, 1, 0);
    gui::ButtonGadget(GAD_ER_LOESCHEN, 10, 440, 100, 25, "Löschen");
    gui::ButtonGadget(GAD_ER_SPEICHERN, 150, 440, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_ER_SCHLIESSEN, 260, 440, 100, 25, "Schließen");
    // A new invoice has no row to delete; ShowRecord enables the button once a stored one is
    // shown.
    gui::DisableGadget(GAD_ER_LOESCHEN, true);
}

// Select gadgets take two calls: the value is the ID that the save reads back, the text is only
// what the user sees. Both have to be set together, or the window would show one choice and save
// another.
void ShowRecord(const EingangsrechnungData& e) {
    SelectGadget_SetValue(GAD_ER_LIEFERANT, e.adrID);
    SelectGadget_SetText(GAD_ER_LIEFERANT, e.adrID != 0 ? GetAdresseText(e.adrID, ADRESSE_TEXT_ANREDE_NAME) : kKeineAdresse);
    gui::SetGadgetText(GAD_ER_BETREFF, e.bezeichnung);
    gui::SetGadgetText(GAD_ER_RENR, e.renr);
    // Without a stored date the gadget keeps the one it has.
    if (e.datumISO > 0) gui::SetGadgetState(GAD_ER_DATUM, mIntDate_ToDate(e.datumISO));
    gui::SetGadgetText(GAD_ER_NETTO, FormatMoney(e.netto));
    gui::SetGadgetText(GAD_ER_MWST, std::to_string(e.mwst));
    gui::SetGadgetText(GAD_ER_BRUTTO, FormatMoney(e.brutto));
    SelectGadget_SetValue(GAD_ER_DOKUMENT, e.archivID);
    SelectGadget_SetText(GAD_ER_DOKUMENT, e.archivID != 0 ? GetDokumentName(e.archivID) : kKeinDokument);
    SelectGadget_SetValue(GAD_ER_PROJEKT, e.projID);
    SelectGadget_SetText(GAD_ER_PROJEKT, e.projID != 0 ? GetProjektText(e.projID, 0) : kKeinProjekt);
    // The entry is looked up by its item data, the number of months, and not by its position.
    SelectItemByData(GAD_ER_INTERVALL, e.drIntervallMonat);
    gui::SetGadgetState(GAD_ER_ENDDATUM, e.drEndDatumISO > 0 ? mIntDate_ToDate(e.drEndDatumISO) : 0);
    gui::SetGadgetText(GAD_EINGANGSRECHNUNG_KST, e.kst);
    gui::DisableGadget(GAD_ER_LOESCHEN, false);
}

// Reads the stored invoice afresh over the window's record (the list's copy may be older than the
// row) and shows it: at opening, and when the user takes the state saved at another workplace.
void ShowStored(EingangsrechnungData& record) {
    // The snapshot is taken first and the record filled from it, so that what the user sees and
    // what the next save compares with come from the same read.
    RowGuard_Take(gDB, record.ID, kSavedRows, sStored);
    RowSnapshot_Load(sStored, kSavedColumns, record);
    // A file picked but not yet imported belongs to the input that is being replaced.
    record.dokumentPfad.clear();
    ShowRecord(record);
    // Has to come last: filling the gadgets is no input by the user, so only what is changed from
    // here on counts.
    gui::ClearUserChanges(WIN_EINGANGSRECHNUNG);
}

// Changes the gadget only. The record keeps its adrID until SaveEingangsrechnung reads the 0 from
// here.
void ClearSupplierField() {
    SelectGadget_SetValue(GAD_ER_LIEFERANT, 0);
    SelectGadget_SetText(GAD_ER_LIEFERANT, kKeineAdresse);
}

// A right click empties the choice, a left click opens the address selection. A supplier is either
// a chosen address (adrID) or a typed one (adrNoID), so choosing one here drops the typed text,
// after a question when there is any.
void OnSupplierClick(EingangsrechnungData& record, int type) {
    if (type == gui::ET_RIGHT_CLICK) {
        ClearSupplierField();
        return;
    }
    const int64_t chosen = ChooseAdresse(SelectGadget_GetValue(GAD_ER_LIEFERANT), WIN_EINGANGSRECHNUNG);
    // Nothing was chosen, so the gadget and the typed address stay as they are.
    if (chosen <= 0) return;
    if (!record.adrNoID.empty() &&
        gui::MessageRequester("Lieferant ersetzen?",
                              "Für diese Rechnung wurde bereits ein Lieferant eingegeben. Soll dieser mit der "
                              "getätigten Auswahl ersetzt werden?",
                              gui::MB_YESNO | gui::MB_ICONQUESTION | gui::MB_DEFBUTTON2) != gui::ID_YES)
        return;
    // Only the window's copy loses the typed address; the row keeps it until the save.
    record.adrNoID.clear();
    SelectGadget_SetValue(GAD_ER_LIEFERANT, chosen);
    SelectGadget_SetText(GAD_ER_LIEFERANT, GetAdresseText(chosen, ADRESSE_TEXT_ANREDE_NAME));
}

// The counterpart of OnSupplierClick: a typed address may replace the chosen one. If an invoice is
// saved with both, the list shows the address of adrID, because FillEingangsrechnungList uses the
// typed text only when adrID is 0.
void OnAdresseEingeben(EingangsrechnungData& record) {
    // The typed address lives in the record and in no gadget of this window, so the change has to
    // be reported by hand to count as unsaved input.
    if (EditLieferantAdresse(record.adrNoID)) gui::NoteUserChange(WIN_EINGANGSRECHNUNG);
    // There is nothing to replace when no address was typed or no supplier was chosen.
    if (record.adrNoID.empty() || (record.adrID == 0 && SelectGadget_GetValue(GAD_ER_LIEFERANT) == 0)) return;
    if (gui::MessageRequester("Gewählten Lieferant ersetzen",
                              "Sie haben für diese Eingangsrechnung bereits einen Lieferanten ausgewählt. Soll dieser "
                              "durch die eingegebene Adresse ersetzt werden?",
                              gui::MB_YESNO | gui::MB_ICONQUESTION) == gui::ID_YES)
        ClearSupplierField();
}

// Works like the supplier field: a right click empties it, a left click chooses, and the ID waits
// in the gadget until the save reads it.
void OnProjectClick(int type) {
    if (type == gui::ET_RIGHT_CLICK) {
        SelectGadget_SetValue(GAD_ER_PROJEKT, 0);
        SelectGadget_SetText(GAD_ER_PROJEKT, kKeinProjekt);
        return;
    }
    const int64_t chosen = ChooseProjekt(SelectGadget_GetValue(GAD_ER_PROJEKT), 0);
    if (chosen <= 0) return;
    SelectGadget_SetValue(GAD_ER_PROJEKT, chosen);
    SelectGadget_SetText(GAD_ER_PROJEKT, GetProjektText(chosen, 0));
}

// Picking a file only remembers its path in dokumentPfad. The import into the archive waits for
// SaveEingangsrechnung, so closing without saving leaves no document behind.
void OnDocumentClick(EingangsrechnungData& record, int type) {
    // Once a document is archived, a left click opens it and a right click does nothing; it cannot
    // be exchanged here.
    if (record.archivID != 0) {
        if (type == gui::ET_LEFT_CLICK) OpenDokument(record.archivID);
        return;
    }
    if (type == gui::ET_RIGHT_CLICK) {
        SelectGadget_SetValue(GAD_ER_DOKUMENT, 0);
        SelectGadget_SetText(GAD_ER_DOKUMENT, "Datei auswählen ...");
        record.dokumentPfad.clear();
        return;
    }
    const std::string file =
        gui::OpenFileRequester("Rechnungsdatei auswählen", "", "Alle Dateien|*.*|PDF Dateien|*.pdf", 0);
    if (file.empty()) return;
    // The user sees the bare file name, while the record keeps the full path that the import
    // needs.
    SelectGadget_SetText(GAD_ER_DOKUMENT, std::filesystem::path(file).filename().string());
    record.dokumentPfad = file;
}

// Removes a document that this save imported when its row could not be written.
void DropImportedDokument(int64_t docID) {
    // The path is looked up by the document's ID, so this has to run before the rollback that may
    // take the document's entry away.
    const std::string path = GetDokumentPath(docID, 1);
    // With an error code the removal does not throw when the file is missing or locked, and the
    // caller still gets to its rollback and message.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove(path, ignored);
}

}  // namespace

// Reads the gadgets of the dialog "Adresse eingeben", so it can be called only while that dialog
// is open.
std::string JoinLieferantAdresse() {
    std::string fields[7];
    for (int i = 0; i < 7; ++i) fields[i] = gui::GetGadgetText(kLieferantFelder[i]);
    return JoinLieferantFelder(fields);
}

// Edits the "|" text in a modal dialog. The string is changed only inside take, and the result is
// true only then; after "Abbrechen" or a window that did not open, it is as before.
bool EditLieferantAdresse(std::string& adrNoID) {
    const int window = WIN_ADRESSE_INPUT;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 320, 235, "Adresse eingeben",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, DialogParentWindow()))
        return false;
    std::string fields[7];
    SplitLieferantAdresse(adrNoID, fields);
    const char* labels[] = {"Firma:", "Name:", "Vorname:", "Anschrift:", "PLZ & Ort:", "", "Land:"};
    for (int i = 0; i < 7; ++i) {
        // Postcode and town share a row, so fields from index 5 on move up by one: index 4 and 5
        // both get y = 130, index 6 gets y = 160.
        const int row = i < 5 ? i : i - 1;
        const int y = 10 + 30 * row;
        // The town has an empty label because "PLZ & Ort:" already names both fields.
        if (labels[i][0] != 0) gui::TextGadget(gui::ANY, 10, y + 2, 100, 15, labels[i]);
        if (i == 4) gui::StringGadget(kLieferantFelder[i], 110, y, 70, 20, fields[i]);
        else if (i == 5) gui::StringGadget(kLieferantFelder[i], 185, y, 125, 20, fields[i]);
        else gui::StringGadget(kLieferantFelder[i], 110, y, 200, 20, fields[i]);
    }
    CreateSeparator(gui::ANY, 10, 190, 300, 1, 0);
    gui::ButtonGadget(GAD_LA_LOESCHEN, 10, 200, 80, 25, "Löschen");
    gui::ButtonGadget(GAD_LA_UEBERNEHMEN, 100, 200, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_LA_ABBRECHEN, 210, 200, 100, 25, "Abbrechen");
    bool taken = false;
    {
        bool close = false;
        // Used by the button and by the question on closing, so both go through the same check. A
        // refusal returns false and leaves the dialog open with the focus on the first offending
        // field.
        const auto take = [&] {
            // A "|" would shift every later field of the stored text.
            int bad = 0;
            for (int field : kLieferantFelder)
                if (bad == 0 && gui::GetGadgetText(field).find('|') != std::string::npos) bad = field;
            if (bad != 0) {
                ShowHinweis("Das Zeichen | ist in den Adressfeldern nicht erlaubt!", bad);
                return false;
            }
            adrNoID = JoinLieferantAdresse();
            // The assignment is intended: it records the success for the function's result and
            // returns true.
            return taken = true;
        };
        const CloseQuestion question{GAD_LA_UEBERNEHMEN, "Die Adresse", take};
        RunEditWindow(window, question, [&](int) {
            switch (gui::EventGadget()) {
            case GAD_LA_LOESCHEN:
                for (int field : kLieferantFelder) gui::SetGadgetText(field, "");
                // Reported by hand so that the emptied fields count as input. The stored text
                // changes only with "Übernehmen", which then yields "" because all seven fields
                // are empty.
                gui::NoteUserChange(window);
                break;
            case GAD_LA_UEBERNEHMEN: close = take(); break;
            case GAD_LA_ABBRECHEN: close = true; break;
            default: break;
            }
            return !close;
        }, gui::MODAL_GADGETS);
    }
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    return taken;
}

// Reads the gadgets into a copy, checks them, and writes document and row inside one savepoint.
// Only after its release are sStored, the caller's record and the list updated, so a 0 leaves the
// record as it was, unless the user took the state stored elsewhere. Returns 1 when saved.
int SaveEingangsrechnung(EingangsrechnungData& record) {
    if (CheckRecht(RECHT_RECHNUNGEN, 1, 1) != 1) return 0;
    // Has to precede the reading of the two date gadgets, so that a refused entry is never saved
    // as some other date.
    if (gui::RefuseTypedDate(GAD_ER_DATUM, "Rechnungsdatum") ||
        gui::RefuseTypedDate(GAD_ER_ENDDATUM, "Dauerrechnung endet"))
        return 0;
    // The copy brings along what no gadget holds: ID, archivID, dokumentPfad and the typed address
    // adrNoID.
    EingangsrechnungData e = record;
    e.adrID = SelectGadget_GetValue(GAD_ER_LIEFERANT);
    e.projID = SelectGadget_GetValue(GAD_ER_PROJEKT);
    e.renr = TrimSpaces(gui::GetGadgetText(GAD_ER_RENR));
    e.bezeichnung = TrimSpaces(gui::GetGadgetText(GAD_ER_BETREFF));
    e.datumISO = mISODate_FromDate(gui::GetGadgetState(GAD_ER_DATUM));
    // Whole percent only: "19 %" is stored as 19, "7,5" as 7, an empty field as 0.
    e.mwst = LeadingWholeNumber(gui::GetGadgetText(GAD_ER_MWST));
    e.kst = TrimSpaces(gui::GetGadgetText(GAD_EINGANGSRECHNUNG_KST));
    const int interval = static_cast<int>(gui::GetGadgetState(GAD_ER_INTERVALL));
    // The state is the position in the list, negative when nothing is selected; what gets stored
    // is the months in the item data.
    e.drIntervallMonat = interval >= 0 ? gui::GetGadgetItemData(GAD_ER_INTERVALL, interval) : 0;
    const int64_t endDate = gui::GetGadgetState(GAD_ER_ENDDATUM);
    e.drEndDatumISO = endDate == 0 ? 0 : mISODate_FromDate(endDate);
    // The number was trimmed above, so one made of spaces is refused too.
    if (e.renr.empty()) {
        ShowHinweis("Bitte geben Sie eine Rechnungsnummer ein!", GAD_ER_RENR);
        return 0;
    }
    // The first bad amount ends the check, so the user sees one hint at a time. This still happens
    // before the savepoint, and nothing has to be undone.
    if (!ReadAmount(GAD_ER_NETTO, e.netto) || !ReadAmount(GAD_ER_BRUTTO, e.brutto)) return 0;

    // The imported document and the row are kept together or not at all.
    if (!DB_BeginSavepoint(gDB, "eingangsrechnung_speichern")) {
        DB_ShowError("Die Eingangsrechnung konnte nicht gespeichert werden!\r");
        return 0;
    }
    // Changed or deleted at another workplace since the window loaded it: nothing is written.
    bool loadStored = false;
    // The savepoint's name goes along because this branch returns without a rollback of its own.
    if (!RowGuard_SaveMayWrite(gDB, sStored, e.ID, "eingangsrechnung_speichern",
                               "Die Eingangsrechnung konnte nicht gespeichert werden!\r",
                               "Der Datensatz ist nicht mehr vorhanden.", loadStored)) {
        // The user chose the stored state, so the input in the window is replaced by it and the
        // save ends without writing.
        if (loadStored) ShowStored(record);
        return 0;
    }
    int64_t imported = 0;
    // Imports only a newly picked file, and only while the invoice has no archived document. The
    // address and project passed on are those just read from the gadgets.
    if (!e.dokumentPfad.empty() && e.archivID == 0) {
        imported = ImportDokument(e.dokumentPfad, e.adrID, e.projID, 0, 0, 0, 0);
        if (imported == 0) {
            DB_RollbackSavepoint(gDB, "eingangsrechnung_speichern");
            gui::MessageRequester("Fehler", "Die gewählte Datei konnte nicht ins Archiv übertragen werden!",
                                  gui::MB_OK | gui::MB_ICONERROR);
            return 0;
        }
        e.archivID = imported;
    }
    // The order has to match the question marks of both statements below. A new column needs a
    // place here, in both statements, in kSavedColumns and in ReadEingangsrechnungRow.
    const DbParams values = {e.renr,    e.datumISO, e.adrID,    e.bezeichnung,      e.netto,         e.mwst, e.brutto,
                             e.projID,  e.archivID, e.drIntervallMonat, e.drEndDatumISO, e.kst,  e.adrNoID};
    bool written;
    bool gone = false;   // deleted elsewhere while the window was open
    if (e.ID != 0) {
        // The UPDATE has one more question mark than the INSERT, the ID in its WHERE, so it goes
        // last.
        DbParams params = values;
        // Built in place: g++ 12 takes a pushed copy of the variant for uninitialized.
        params.emplace_back(std::in_place_type<int64_t>, e.ID);
        written = DB_Update(gDB,
                            "UPDATE Rechnungen_In SET renr=?, datumISO=?, adrID=?, bezeichnung=?, netto=?, mwst=?, "
                            "brutto=?, projID=?, archivID=?, drIntervallMonat=?, drEndDatumISO=?, kst=?, adrNoID=? "
                            "WHERE ID=?;",
                            params);
        // An UPDATE that finds no row is no error to the database. Zero changed rows therefore
        // count as a failed save, so that an imported document does not remain without its
        // invoice.
        gone = written && DB_ChangedRows(gDB) == 0;
        if (gone) written = false;
    } else {
        written = DB_Update(gDB,
                            "INSERT INTO Rechnungen_In (renr, datumISO, adrID, bezeichnung, netto, mwst, brutto, projID, "
                            "archivID, drIntervallMonat, drEndDatumISO, kst, adrNoID) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                            values);
    }
    // Asked for right after the INSERT, since a later insert on this connection would change the
    // answer.
    const int64_t newID = written && e.ID == 0 ? DB_LastInsertID(gDB) : e.ID;
    // Read before the transaction ends, so that the window's next save compares with its own.
    RowSnapshot saved;
    // If the written row cannot be read back, the save counts as failed and is rolled back,
    // because the next save would have nothing to compare with.
    if (written) written = RowGuard_Take(gDB, newID, kSavedRows, saved) == ROW_UNCHANGED;
    if (written) written = DB_ReleaseSavepoint(gDB, "eingangsrechnung_speichern");
    if (!written) {
        // The text is fetched before the clean-up, whose own database calls could replace it.
        const std::string error = gone ? "Der Datensatz ist nicht mehr vorhanden." : DB_ErrorText();
        if (imported != 0) DropImportedDokument(imported);
        DB_RollbackSavepoint(gDB, "eingangsrechnung_speichern");
        gui::MessageRequester("DB Fehler", "Die Eingangsrechnung konnte nicht gespeichert werden!\r\r" + error,
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    // From here on the save is final, so the shared state may change.
    sStored = std::move(saved);
    const bool isNew = e.ID == 0;
    e.ID = newID;
    e.dokumentPfad.clear();
    RegisterKostenstelle(e.kst);
    // newFlag 1 makes LoadEingangsrechnungen append the stored row to the list. The record now has
    // its ID, so another save from it would be an UPDATE.
    if (isNew) {
        e.newFlag = 1;
        record = e;
        LoadEingangsrechnungen(&record);
    } else {
        record = e;
        // Refreshes the list's entry in place. An invoice that is not in the list refreshes the
        // window's record instead, and the list stays as it is.
        EingangsrechnungData* listed = FindEingangsrechnung(e.ID);
        LoadEingangsrechnungen(listed ? listed : &record);
    }
    return 1;
}

// Opens the window for the given invoice, or for a new one when the ID is 0, and runs it until it
// is closed. The result is 0 in every case; success shows only in the refreshed list.
int EditEingangsrechnung(int64_t eingangsrechnungID) {
    const int window = WIN_EINGANGSRECHNUNG;
    EingangsrechnungData record;
    if (eingangsrechnungID != 0) {
        // An invoice can be opened only while it is in gEingangsrechnungList, so not when it lies
        // outside the loaded period.
        const EingangsrechnungData* listed = FindEingangsrechnung(eingangsrechnungID);
        if (!listed) {
            gui::MessageRequester("Fehler", "Die Instanz der Rechnung konnte nicht geladen werden!",
                                  gui::MB_OK | gui::MB_ICONERROR);
            return 0;
        }
        record = *listed;
    }
    // Emptied first, so that a new invoice is not compared with the row of an earlier window.
    sStored = RowSnapshot{};
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 370, 475, "Eingangsrechnung",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_SCREEN_CENTERED, DialogParentWindow()))
        return 0;
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(window);
    BuildWindow();
    if (eingangsrechnungID != 0) ShowStored(record);
    bool saved = false, deleted = false;
    {
        bool close = false;
        // The button "Speichern" calls the same function through question.save, so saved is set
        // whichever way the save was started.
        const CloseQuestion question{GAD_ER_SPEICHERN, "Die Eingangsrechnung",
                                     [&] { return saved = SaveEingangsrechnung(record) == 1; }};
        RunEditWindow(window, question, [&](int) {
            const int gadget = gui::EventGadget();
            const int type = gui::EventType();
            // The three select gadgets react to left and right clicks only; other events from them
            // are ignored.
            const bool button = (type == gui::ET_LEFT_CLICK || type == gui::ET_RIGHT_CLICK);
            switch (gadget) {
            case GAD_ER_SCHLIESSEN: close = true; break;
            // A refused or failed save returns false and keeps the window open with the input.
            case GAD_ER_SPEICHERN: close = question.save(); break;
            case GAD_ER_LOESCHEN:
                if (record.ID != 0) {
                    EingangsrechnungData* listed = FindEingangsrechnung(record.ID);
                    if (DeleteEingangsrechnung(listed ? listed : &record) == 1) close = deleted = true;
                }
                break;
            case GAD_ER_ADRESSE_EINGEBEN: OnAdresseEingeben(record); break;
            case GAD_ER_LIEFERANT:
                if (button && SelectGadget_IsButtonHit(gadget)) OnSupplierClick(record, type);
                break;
            case GAD_ER_PROJEKT:
                if (button && SelectGadget_IsButtonHit(gadget)) OnProjectClick(type);
                break;
            case GAD_ER_DOKUMENT:
                if (button && SelectGadget_IsButtonHit(gadget)) OnDocumentClick(record, type);
                break;
            default: break;
            }
            return !close;
        }, gui::MODAL_GADGETS);
    }
    // The select gadgets are released while their window still exists.
    for (int field : {GAD_ER_LIEFERANT, GAD_ER_DOKUMENT, GAD_ER_PROJEKT}) SelectGadget_Free(field);
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    sStored = RowSnapshot{};
    // A save has already refreshed its own entry, but a deleted invoice is still in the list until
    // everything is loaded again. This has to precede the refill below.
    if (deleted) LoadEingangsrechnungen(nullptr);
    if (saved || deleted) FillEingangsrechnungList(GAD_EINGANGSRECHNUNG_LIST, gEingangsrechnungList);
    return 0;
}
