/*
 * Writes, edits, deletes and picks the dunning letters of an invoice, and turns a letter into a
 * caption or placeholder text. EditMahnung builds the window and fills it from a level for a new
 * letter, or from LoadMahnung for an existing one; its save step calls SaveMahnung, which reads
 * the same gadgets and so needs that window open. A new row copies name, fee rule, template and
 * rank from the level, so later changes to the level do not reach letters already stored. Amounts
 * travel as whole cents and dates as integer dates; text forms are made in ReadMahnungRow.
 */
#include "core/edit_window.h"
#include "invoicing/mahnungen.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <string>

#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/int_date.h"
#include "core/money.h"
#include "core/numbers/gadgets_dunning.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "invoicing/invoice_period.h"
#include "invoicing/invoicing.h"
#include "invoicing/mahnstufen.h"
#include "invoicing/rechnung_services.h"
#include "platform/gui/gui.h"
#include "platform/text/text.h"
#include "users/rights.h"
#include "widgets/db2list.h"
#include "widgets/select_gadget.h"

namespace {

// Shown while the field's value is 0; a right click on the field brings this text back together
// with the 0.
const char* const kNoAdresse = "Adresse auswählen ...";
const char* const kNoProjekt = "Projekt auswählen ...";
const char* const kNoZweig = "Bitte auswählen (optional) ...";
// Key that ties the query, the formatters and the run of the chooser together; ChooseMahnung must
// use the same one in all these calls.
constexpr int64_t kChooserBinding = 1;

// The percentage at the start of a fee rule: digits with "," or "." as decimal separator.
double LeadingPercentage(const std::string& fee) {
    // Collects the number with "." whichever separator was typed: "2,5 %" gives "2.5", and the
    // space ends it. A second separator also ends it, and a separator before the first digit
    // counts as no number.
    std::string number;
    bool separator = false;
    for (char c : fee) {
        // The cast keeps bytes above 127, such as those of "€" in UTF-8, from reaching isdigit as
        // negative values, which would be undefined.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            number += c;
        } else if ((c == ',' || c == '.') && !separator && !number.empty()) {
            number += '.';
            separator = true;
        } else {
            break;
        }
    }
    // A rule that does not start with a digit yields 0 percent.
    return number.empty() ? 0.0 : txt::LeadingNumber(number);
}


// Continues behind the inserted text, so a replacement that contains the searched text is not
// replaced again and the loop ends. The searched text must not be empty.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// Sets number and caption together, as the gadget keeps them apart: SaveMahnung stores only the
// number, while the user sees only the text.
void SetSelectField(int gadget, int64_t value, const std::string& text) {
    SelectGadget_SetValue(gadget, value);
    SelectGadget_SetText(gadget, text);
}

}  // namespace

// The column names carry the table name so that equally named columns of a joined table, such as
// ID, are not mixed up. The three text fields are derived here and are not columns of their own.
MahnungData ReadMahnungRow(DbRows& rows) {
    MahnungData m;
    m.ID = rows.Int("mahnungen.ID");
    m.reID = rows.Int("mahnungen.reID");
    m.bezeichnung = rows.Text("mahnungen.bezeichnung");
    m.gebuehr = rows.Text("mahnungen.gebuehr");
    m.vorlageID = rows.Int("mahnungen.vorlageID");
    m.rank = rows.Int("mahnungen.rank");
    m.createDateISO = rows.Int("mahnungen.createDateISO");
    m.faelligZumISO = rows.Int("mahnungen.faelligZumISO");
    m.mahnBetrag = rows.Int("mahnungen.mahnBetrag");
    m.archivID = rows.Int("mahnungen.archivID");
    m.adrID = rows.Int("mahnungen.adrID");
    m.projID = rows.Int("mahnungen.projID");
    m.docType = rows.Int("mahnungen.docType");
    m.dmsZweig = rows.Int("mahnungen.dmsZweig");
    // An amount of 0 becomes an empty text, not "0,00", and captions and placeholders take it over
    // that way.
    m.betragText = m.mahnBetrag > 0 ? FormatMoney(m.mahnBetrag) : "";
    m.datumText = mIntDate_ToText(m.createDateISO);
    m.faelligText = mIntDate_ToText(m.faelligZumISO);
    return m;
}

// Tries the fixed fee first, then the percentage. A rule with "€" is handed back trimmed but
// otherwise as typed, so "€" wins if a rule holds both signs; a rule with neither sign proposes
// "0,00".
std::string GetMahnungDefaultBetrag(const std::string& gebuehr, int64_t rechnungID) {
    const std::string fee = TrimSpaces(gebuehr);
    if (fee.empty()) return "0,00";
    if (fee.find("€") != std::string::npos) return fee;
    if (fee.find('%') == std::string::npos || rechnungID < 1) return "0,00";
    // A percentage needs the invoice's gross amount, so an invoice that is not found proposes
    // nothing.
    const RechnungData* r = FindRechnung(rechnungID);
    if (r == nullptr || r->ID == 0) return "0,00";
    // Rounded to the nearest cent, a half cent to the even one (the default rounding mode).
    const double exact = static_cast<double>(r->brutto_cent) * (LeadingPercentage(fee) / 100.0);
    // With 12345 cents gross and "10 %" the product is 1234.5, which becomes 1234 cents; 12355
    // cents would give 1235.5 and become 1236.
    return FormatMoney(static_cast<int64_t>(std::nearbyint(exact)));
}

// The result is never null; callers test its ID, which is 0 both for an unknown letter and for a
// failed query.
std::unique_ptr<MahnungData> LoadMahnung(int64_t mahnungID) {
    auto record = std::make_unique<MahnungData>();
    DbRows rows(gDB, "SELECT * FROM mahnungen WHERE ID=?;", {mahnungID});
    if (rows.Next()) *record = ReadMahnungRow(rows);
    // Next also returns false at a plain end of rows, so the failure is asked for separately. The
    // record is emptied so that a half-read row cannot pass for a letter.
    if (rows.Failed()) {
        *record = MahnungData{};
        DB_ShowError("Die Daten der Mahnung konnten nicht geladen werden!\r");
    }
    return record;
}

// Everything is checked and read before the first write, so a refusal leaves the table untouched.
// An ID of 0 inserts a row, another one updates it; rechnungID and mahnstufeID matter only for the
// insert.
int64_t SaveMahnung(int64_t mahnungID, int64_t rechnungID, int64_t mahnstufeID) {
    if (CheckRecht(RECHT_RECHNUNGEN, 0, 0) != 1) {
        gui::MessageRequester("Fehlende Berechtigung",
                              "Sie haben kein Berechtigung, Daten in diesem Modul zu speichern!",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    // Both dates are checked before either is converted. The "||" stops at the first refused one,
    // so the second is not checked in that pass.
    if (gui::RefuseTypedDate(GAD_MAHNUNG_DATUM, "Datum der Mahnung") ||
        gui::RefuseTypedDate(GAD_MAHNUNG_FAELLIG, "Fälligkeit der Mahnung"))
        return 0;
    const int64_t datum = mIntDate_FromText(gui::GetGadgetText(GAD_MAHNUNG_DATUM));
    const int64_t faellig = mIntDate_FromText(gui::GetGadgetText(GAD_MAHNUNG_FAELLIG));
    int64_t amount = 0;
    // Ends the save when the typed amount cannot be read, before the amount could be stored as 0.
    if (!ReadBetragGadget(GAD_MAHNUNG_BETRAG, amount)) return 0;
    const int64_t adrID = SelectGadget_GetValue(GAD_MAHNUNG_ADRESSE);
    const int64_t projID = SelectGadget_GetValue(GAD_MAHNUNG_PROJEKT);
    const int64_t zweigID = SelectGadget_GetValue(GAD_MAHNUNG_ZWEIG);
    const int typeRow = static_cast<int>(gui::GetGadgetState(GAD_MAHNUNG_DOKTYP));
    // Without a selected row the state is negative and there is no item data to ask for; the type
    // is then stored as 0, which EditMahnung treats as none.
    const int64_t docType = typeRow < 0 ? 0 : gui::GetGadgetItemData(GAD_MAHNUNG_DOKTYP, typeRow);
    if (mahnungID != 0) {
        // Leaves invoice, level name, fee rule, template, rank and archive ID alone, so an edit
        // cannot move the letter to another invoice or level.
        if (!DB_Update(gDB,
                       "UPDATE mahnungen SET createDateISO=?, faelligZumISO=?, mahnBetrag=?, adrID=?, projID=?, "
                       "docType=?, dmsZweig=? WHERE ID=?;",
                       {datum, faellig, amount, adrID, projID, docType, zweigID, mahnungID})) {
            DB_ShowError("Der Eintrag konnte nicht gespeichert werden!\r");
            return 0;
        }
        // An UPDATE that matches no row still succeeds, so a letter deleted in the meantime shows
        // only in the count of changed rows.
        if (DB_ChangedRows(gDB) == 0) {
            gui::MessageRequester("DB Fehler",
                                  "Der Eintrag konnte nicht gespeichert werden!\r\rDie Mahnung existiert nicht mehr.",
                                  gui::MB_OK | gui::MB_ICONERROR);
            return 0;
        }
        return mahnungID;
    }
    // The level is read again at the moment of saving, so the row gets its present values rather
    // than those shown when the window opened.
    std::unique_ptr<MahnstufeData> level = LoadMahnstufe(mahnstufeID);
    if (!DB_Update(gDB,
                   "INSERT INTO mahnungen (reID, bezeichnung, gebuehr, vorlageID, rank, createDateISO, faelligZumISO, "
                   "mahnBetrag, archivID, adrID, projID, docType, dmsZweig) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?);",
                   {rechnungID, level->bezeichnung, level->gebuehr, level->vorlageID, level->rank, datum, faellig,
                    amount, adrID, projID, docType, zweigID})) {
        DB_ShowError("Der Eintrag konnte nicht gespeichert werden!\r");
        return 0;
    }
    // The caller needs this new ID: with it the next save in the same window updates the row
    // instead of inserting a second one.
    return DB_LastInsertID(gDB);
}

// Asks for the right before the question, so a user without it is not asked to confirm. A row that
// is already gone counts as deleted, as only a failed statement returns 0.
int DeleteMahnung(int64_t mahnungID) {
    if (mahnungID <= 0) return 0;
    if (CheckRecht(RECHT_RECHNUNGEN, 1, 1) != 1) return 0;
    if (gui::MessageRequester("Mahnung löschen?", "Soll diese Mahnung endgültig gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    if (!DB_Update(gDB, "DELETE FROM mahnungen WHERE ID=?;", {mahnungID})) {
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!\r");
        return 0;
    }
    return 1;
}

// mahnungID 0 starts a new letter for rechnungID and mahnstufeID; otherwise both of these are
// ignored for the fields and the stored letter decides. Returns 1 if anything was saved or deleted
// while the window was open, even if later edits were dropped, so the caller knows to reload.
int EditMahnung(int64_t rechnungID, int64_t mahnstufeID, int64_t mahnungID) {
    if (CheckRecht(RECHT_RECHNUNGEN, 1, 0) == 0) return 0;
    const int window = WIN_MAHNUNG;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 495, 390, "Mahnung erstellen",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, DunningDialogParent()))
        return 0;
    auto label = [](int y, const char* text) { gui::TextGadget(gui::ANY, 10, y + 2, 150, 15, text); };
    label(10, "Rechnung:");
    gui::StringGadget(GAD_MAHNUNG_RECHNUNG, 160, 10, 325, 20, "", gui::STR_READONLY);
    label(40, "Mahnstufe:");
    gui::StringGadget(GAD_MAHNUNG_MAHNSTUFE, 160, 40, 325, 20, "", gui::STR_READONLY);
    label(70, "Datum der Mahnung:");
    gui::DateGadget(GAD_MAHNUNG_DATUM, 160, 70, 125, 20, "%dd.%mm.%yyyy", clk::Now());
    label(100, "Betrag der Mahnung:");
    gui::StringGadget(GAD_MAHNUNG_BETRAG, 160, 100, 325, 20, "");
    gui::TextGadget(gui::ANY, 160, 122, 325, 15, "Entspricht den Angaben der Mahnstufe", gui::TXT_RIGHT);
    label(140, "Fälligkeit der Mahnung:");
    gui::DateGadget(GAD_MAHNUNG_FAELLIG, 160, 140, 125, 20, "%dd.%mm.%yyyy", clk::Now());
    CreateSeparator(gui::ANY, 10, 170, 475, 1, 0);
    label(180, "Adresse:");
    SelectGadget_Create(GAD_MAHNUNG_ADRESSE, 160, 180, 325, 20, kNoAdresse);
    label(210, "Projekt:");
    SelectGadget_Create(GAD_MAHNUNG_PROJEKT, 160, 210, 325, 20, kNoProjekt);
    label(240, "Dokumenten-Typ:");
    gui::ComboBoxGadget(GAD_MAHNUNG_DOKTYP, 160, 240, 325, 20);
    label(270, "DMS Zweig:");
    SelectGadget_Create(GAD_MAHNUNG_ZWEIG, 160, 270, 325, 20, kNoZweig);
    CreateSeparator(gui::ANY, 10, 300, 475, 1, 0);
    gui::ButtonGadget(GAD_MAHNUNG_SCHREIBEN, 10, 310, 475, 25, "Schreiben über die hinterlege Vorlage erstellen");
    CreateSeparator(gui::ANY, 10, 345, 475, 1, 0);
    gui::ButtonGadget(GAD_MAHNUNG_LOESCHEN, 10, 355, 100, 25, "Löschen");
    gui::ButtonGadget(GAD_MAHNUNG_SPEICHERN, 275, 355, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_MAHNUNG_SCHLIESSEN, 385, 355, 100, 25, "Schließen");
    // Modal from its first showing, which comes before it is filled; nothing waits once it is closed.
    gui::ModalLoop modal(window);
    gui::ProcessPendingInput(0);
    LoadDokumentTypMap();
    // The combo must hold its rows before the stored type can be selected by its data further
    // down.
    FillDokumentTypCombo(GAD_MAHNUNG_DOKTYP);

    bool levelHasTemplate = false;
    bool open = true;
    if (mahnungID == 0) {
        gui::SetGadgetText(GAD_MAHNUNG_RECHNUNG, GetRechnungCaption(rechnungID, 1));
        std::unique_ptr<MahnstufeData> level = LoadMahnstufe(mahnstufeID);
        // Kept for the save step, because the letter button stays disabled until the new letter
        // has an ID to write from.
        levelHasTemplate = level->vorlageID > 0;
        gui::SetGadgetText(GAD_MAHNUNG_MAHNSTUFE, level->bezeichnung + " | " + level->gebuehr);
        gui::DisableGadget(GAD_MAHNUNG_SCHREIBEN, true);
        gui::SetGadgetText(GAD_MAHNUNG_BETRAG, GetMahnungDefaultBetrag(level->gebuehr, rechnungID));
        // Proposes a due date seven days after today; the date of the letter itself keeps the
        // current day it was created with.
        gui::SetGadgetState(GAD_MAHNUNG_FAELLIG, mIntDate_ToDate(mIntDate_Add(TodayIntDate(), INTDATE_UNIT_DAY, 7)));
        if (const RechnungData* r = FindRechnung(rechnungID)) {
            if (r->adrID > 0)
                SetSelectField(GAD_MAHNUNG_ADRESSE, r->adrID, GetAdresseText(r->adrID, ADRESSE_TEXT_FULL));
            if (r->projID > 0) SetSelectField(GAD_MAHNUNG_PROJEKT, r->projID, GetProjektText(r->projID, 0));
        }
    } else {
        std::unique_ptr<MahnungData> m = LoadMahnung(mahnungID);
        if (m->ID != mahnungID) {
            // A letter that could not be loaded skips the event loop but still runs the clean-up
            // at the end, and the result stays 0.
            open = false;
        } else {
            gui::SetGadgetText(GAD_MAHNUNG_RECHNUNG, GetRechnungCaption(m->reID, 1));
            gui::SetGadgetText(GAD_MAHNUNG_MAHNSTUFE, m->bezeichnung + " | " + m->gebuehr);
            gui::SetGadgetText(GAD_MAHNUNG_BETRAG, FormatMoney(m->mahnBetrag));
            gui::SetGadgetState(GAD_MAHNUNG_DATUM, mIntDate_ToDate(m->createDateISO));
            gui::SetGadgetState(GAD_MAHNUNG_FAELLIG, mIntDate_ToDate(m->faelligZumISO));
            if (m->adrID > 0)
                SetSelectField(GAD_MAHNUNG_ADRESSE, m->adrID, GetAdresseText(m->adrID, ADRESSE_TEXT_FULL));
            if (m->projID > 0) SetSelectField(GAD_MAHNUNG_PROJEKT, m->projID, GetProjektText(m->projID, 0));
            if (m->dmsZweig > 0)
                SetSelectField(GAD_MAHNUNG_ZWEIG, m->dmsZweig, GetDokumentZweigName(m->dmsZweig));
            if (m->docType > 0) SelectItemByData(GAD_MAHNUNG_DOKTYP, m->docType);
            // Uses the template copied into the letter, not the one the level has now.
            gui::DisableGadget(GAD_MAHNUNG_SCHREIBEN, m->vorlageID == 0);
            gui::SetWindowTitle(window, "Mahnung bearbeiten");
        }
    }
    gui::FlushWindowEvents();

    int result = 0;
    if (open) {
        bool close = false;
        // The window stays open after a save, with nothing left unsaved.
        const auto save = [&] {
            // Must be taken before the ID is replaced below, since afterwards the letter no longer
            // looks new.
            const bool isNew = mahnungID == 0;
            const int64_t saved = SaveMahnung(mahnungID, rechnungID, mahnstufeID);
            if (saved <= 0) return false;
            // Turns the window from creating to editing: later saves update this row, and the
            // delete and letter buttons begin to work.
            mahnungID = saved;
            result = 1;
            if (isNew && levelHasTemplate) gui::DisableGadget(GAD_MAHNUNG_SCHREIBEN, false);
            gui::ClearUserChanges(window);
            return true;
        };
        const CloseQuestion question{GAD_MAHNUNG_SPEICHERN, "Die Mahnung", save};
        RunEditWindow(window, question, [&](int) {
            const int gadget = gui::EventGadget();
            const int type = gui::EventType();
            switch (gadget) {
            case GAD_MAHNUNG_SCHLIESSEN: close = true; break;
            case GAD_MAHNUNG_SPEICHERN: save(); break;
            case GAD_MAHNUNG_LOESCHEN:
                // An unsaved letter has nothing to delete, so the button does nothing and the
                // window stays open. A deletion reports 1 so that lists are refreshed.
                if (mahnungID >= 1 && DeleteMahnung(mahnungID) == 1) close = true, result = 1;
                break;
            case GAD_MAHNUNG_ADRESSE:
                if (!SelectGadget_IsButtonHit(gadget)) break;
                if (type == gui::ET_LEFT_CLICK) {
                    const int64_t chosen = ChooseAdresse(SelectGadget_GetValue(gadget), WIN_MAHNUNG);
                    // A result of 0 or less keeps the present choice; only the right click below
                    // clears it.
                    if (chosen > 0) SetSelectField(gadget, chosen, GetAdresseText(chosen, ADRESSE_TEXT_FULL));
                } else if (type == gui::ET_RIGHT_CLICK) {
                    SetSelectField(gadget, 0, kNoAdresse);
                }
                break;
            case GAD_MAHNUNG_PROJEKT:
                if (!SelectGadget_IsButtonHit(gadget)) break;
                if (type == gui::ET_LEFT_CLICK) {
                    const int64_t chosen = ChooseProjekt(SelectGadget_GetValue(gadget), WIN_MAHNUNG);
                    if (chosen > 0) SetSelectField(gadget, chosen, GetProjektText(chosen, 0));
                } else if (type == gui::ET_RIGHT_CLICK) {
                    SetSelectField(gadget, 0, kNoProjekt);
                }
                break;
            case GAD_MAHNUNG_ZWEIG:
                if (!SelectGadget_IsButtonHit(gadget)) break;
                if (type == gui::ET_LEFT_CLICK) {
                    const int64_t chosen = ChooseDokumentZweig(SelectGadget_GetValue(gadget));
                    if (chosen > 0) SetSelectField(gadget, chosen, GetDokumentZweigName(chosen));
                } else if (type == gui::ET_RIGHT_CLICK) {
                    SetSelectField(gadget, 0, kNoZweig);
                }
                break;
            case GAD_MAHNUNG_SCHREIBEN:
                if (mahnungID >= 1) {
                    // Reads the row again, so the letter is written from what was saved; edits
                    // still unsaved in the window do not go into it.
                    std::unique_ptr<MahnungData> stored = LoadMahnung(mahnungID);
                    if (stored->vorlageID > 0) {
                        WriteLetter(stored->vorlageID, {.adresseID = stored->adrID,
                                                        .projektID = stored->projID,
                                                        .rechnungID = stored->reID,
                                                        .mahnungID = stored->ID});
                    }
                }
                break;
            default: break;
            }
            return !close;
        }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    }
    // Runs on each path once the window was opened, also after a failed load. The window may
    // already be gone by then, hence the test before closing it.
    for (int gadget : {GAD_MAHNUNG_ADRESSE, GAD_MAHNUNG_PROJEKT, GAD_MAHNUNG_ZWEIG}) SelectGadget_Free(gadget);
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    return result;
}

// Without a window the preselected ID comes back, so the caller's choice is kept.
int64_t ChooseMahnung(int64_t preselectedID, int64_t rechnungID) {
    const int window = WIN_CHOOSER;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 625, 400, "Mahnung auswählen",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, DunningDialogParent()))
        return preselectedID;
    const int list = GAD_CHOOSER_NUTZER_LIST;
    gui::ListIconGadget(list, 5, 5, 615, 350, "Bezeichnung", 280,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(list, 1, "Datum", 110);
    gui::AddGadgetColumn(list, 2, "Betrag", 80);
    gui::AddGadgetColumn(list, 3, "Fällig zum", 110);
    gui::StringGadget(GAD_MAHN_CHOOSER_SUCHE, 5, 365, 200, 20, "");
    SetCueBanner(GAD_MAHN_CHOOSER_SUCHE, "Suchen ...");
    gui::ButtonGadget(GAD_CHOOSER_UEBERNEHMEN, 410, 365, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_CHOOSER_ABBRECHEN, 520, 365, 100, 25, "Abbrechen");
    // Registration comes first, as the formatters and the run refer to it by its key. The invoice
    // ID is bound to the "?" in the query.
    Db2List_Register(kChooserBinding,
                     "SELECT ID, bezeichnung, createDateISO, mahnBetrag, faelligZumISO FROM mahnungen WHERE reID=? "
                     "ORDER BY rank ASC, ID ASC;",
                     list, {rechnungID});
    // These numbers count the query's columns from 0 with ID as the first, so each is one higher
    // than the list column: createDateISO is 2 here but column 1 in the list.
    Db2List_AddFormatter(kChooserBinding, 2, FormatChooserCell, CELL_FORMAT_DATUM);
    Db2List_AddFormatter(kChooserBinding, 3, FormatChooserCell, CELL_FORMAT_BETRAG);
    Db2List_AddFormatter(kChooserBinding, 4, FormatChooserCell, CELL_FORMAT_DATUM);
    const int64_t result =
        Db2List_RunChooser(kChooserBinding, gDB, window, list, GAD_MAHN_CHOOSER_SUCHE, preselectedID, false);
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    return result;
}

// With nameOnly the amount is left off; otherwise a letter "Mahnung" over 500 cents reads "Mahnung
// | 5,00".
std::string GetMahnungCaption(int64_t mahnungID, int nameOnly) {
    std::unique_ptr<MahnungData> m = LoadMahnung(mahnungID);
    if (m->ID == 0) return "Datensatz nicht gefunden";
    return nameOnly != 0 ? m->bezeichnung : m->bezeichnung + " | " + m->betragText;
}

std::string ReplaceMahnungPlatzhalter(const std::string& text, const MahnungData& mahnung) {
    std::string out = text;
    // Spares texts without such placeholders the searches that follow.
    if (out.find("{{Mahnung.") == std::string::npos) return out;
    ReplaceAll(out, "{{Mahnung.Titel}}", mahnung.bezeichnung);
    ReplaceAll(out, "{{Mahnung.Datum}}", mahnung.datumText);
    ReplaceAll(out, "{{Mahnung.Gebuehr}}", mahnung.betragText);
    ReplaceAll(out, "{{Mahnung.Faellig}}", mahnung.faelligText);
    // Only this placeholder needs the invoice, so it is loaded only when the text asks for it.
    if (out.find("{{Mahnung.Gesamtbetrag}}") != std::string::npos) {
        std::string total;
        if (mahnung.reID != 0) {
            std::unique_ptr<RechnungData> r = LoadRechnung(mahnung.reID);
            // Gross amount plus fee, both in cents: 10000 and 500 give 10500. Without an invoice
            // the total stays empty and the placeholder is removed from the text.
            if (r->ID != 0) total = FormatMoney(r->brutto_cent + mahnung.mahnBetrag);
        }
        ReplaceAll(out, "{{Mahnung.Gesamtbetrag}}", total);
    }
    return out;
}
