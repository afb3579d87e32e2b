// The quote window "Neues Angebot" / "Angebot bearbeiten" and the save of a quote with its positions.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "addresses/addresses.h"
#include "core/db.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/iso_date.h"
#include "core/money.h"
#include "core/row_guard.h"
#include "core/numbers/gadgets_quotes.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "invoicing/angebote.h"
#include "invoicing/counters.h"
#include "invoicing/dialog_helpers.h"
#include "invoicing/invoicing.h"
#include "platform/gui/gui.h"
#include "users/rights.h"
#include "widgets/list_edit_sort.h"
#include "widgets/select_gadget.h"

namespace {

// Background of the number field while it is filled with the counter's suggestion for a new quote.
constexpr int64_t kVorschlagColour = gui::RGB(235, 203, 42);
const char* const kKeineAdresse = "Adresse auswählen ...";
const char* const kKeinProjekt = "Projekt auswählen ...";
const char* const kGone = "Der Datensatz ist nicht mehr vorhanden.";

// What the window's save writes: the quote's row and its positions; and those rows as the open
// window loaded or last saved them.
const std::vector<GuardedRows> kSavedRows = {
    {"Angebote", "ID", {"titel", "nummer", "datumISO", "adrID", "projID", "netto", "mwst", "brutto", "positionen", "status"}},
    {"Angebote_data", "angebotID",
     {"pos", "bezeichnung", "angebotstext", "warenID", "anzahl", "epnetto", "epmwst", "epbrutto", "gpnetto", "gpmwst",
      "gpbrutto", "isTitle", "inAuftrag"}}};
// Belongs to the one open quote window: EditAngebot empties it at opening and closing, ShowStored
// fills it, and SaveAngebot compares with it and replaces it after a successful save.
RowSnapshot sStored;
// Set by a save that the user answered with loading the stored state.
bool sLoadStored = false;

// The quantity as stored: three decimals.
double StoredAnzahl(double anzahl) { return std::round(anzahl * 1000.0) / 1000.0; }

// Delete and invoice start disabled because a new quote has no stored row. ShowHeader enables the
// one, EditAngebot the other, once a stored quote is shown. The letter button stays enabled, but
// its handler does nothing while the quote has no ID.
void BuildWindow() {
    auto label = [](int x, int y, const char* text) { gui::TextGadget(gui::ANY, x, y, 150, 15, text); };
    label(10, 8, "Angebotsbezeichnung:");
    gui::StringGadget(GAD_ANG_TITEL, 10, 25, 400, 20, "");
    label(430, 8, "Angebotsnummer:");
    gui::StringGadget(GAD_ANG_NUMMER, 430, 25, 150, 20, "");
    label(600, 8, "Angebotsdatum:");
    gui::DateGadget(GAD_ANG_DATUM, 600, 25, 150, 20, "%dd.%mm.%yyyy", 0);
    label(10, 53, "Adresse:");
    SelectGadget_Create(GAD_ANG_ADRESSE, 10, 70, 250, 20, kKeineAdresse);
    label(280, 53, "Projekt:");
    SelectGadget_Create(GAD_ANG_PROJEKT, 280, 70, 250, 20, kKeinProjekt);
    label(600, 53, "Status:");
    gui::ComboBoxGadget(GAD_ANG_STATUS, 600, 70, 150, 20);
    // The status value travels as the item's data, so SelectedStatus and ShowHeader do not depend
    // on the order or position of the items.
    int item = 0;
    for (int64_t status : {ANGEBOT_OFFEN, ANGEBOT_BESTAETIGT, ANGEBOT_ABGELEHNT}) {
        gui::AddGadgetItem(GAD_ANG_STATUS, -1, AngebotStatusText(status));
        gui::SetGadgetItemData(GAD_ANG_STATUS, item++, status);
    }
    CreateSeparator(gui::ANY, 10, 100, 740, 1, 0);
    label(10, 110, "Positionen:");
    gui::ListIconGadget(GAD_ANG_POS_LIST, 10, 125, 740, 360, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    // Column 0 already came with the list gadget, so the added ones start at 1: "Pos" is 1,
    // "Anzahl" 3, and the six amounts from "EP netto" to "GP brutto" are 4 to 9, the range aligned
    // below. A column added before them shifts that range.
    int column = 1;
    for (auto [title, width] : {std::pair{"Pos", 40}, {"Bezeichnung", 200}, {"Anzahl", 55}, {"EP netto", 65},
                                {"EP mwst", 65}, {"EP brutto", 65}, {"GP netto", 65}, {"GP mwst", 65},
                                {"GP brutto", 70}})
        gui::AddGadgetColumn(GAD_ANG_POS_LIST, column++, title, width);
    for (int right = 4; right <= 9; ++right) ListEdit_SetColumnAlign(GAD_ANG_POS_LIST, right, 2);
    gui::TextGadget(gui::ANY, 280, 497, 50, 15, "Netto:");
    gui::StringGadget(GAD_ANG_NETTO, 330, 495, 100, 20, "", gui::STR_READONLY);
    gui::TextGadget(gui::ANY, 440, 497, 50, 15, "MwSt:");
    gui::StringGadget(GAD_ANG_MWST, 490, 495, 100, 20, "", gui::STR_READONLY);
    gui::TextGadget(gui::ANY, 600, 497, 50, 15, "Brutto:");
    gui::StringGadget(GAD_ANG_BRUTTO, 650, 495, 100, 20, "", gui::STR_READONLY);
    CreateSeparator(gui::ANY, 10, 525, 740, 1, 0);
    gui::ButtonGadget(GAD_ANG_LOESCHEN, 10, 535, 100, 25, "Löschen");
    gui::ButtonGadget(GAD_ANG_SCHREIBEN, 120, 535, 150, 25, "Schreiben erstellen");
    gui::ButtonGadget(GAD_ANG_RECHNUNG, 280, 535, 250, 25, "Rechnung aus Angebot generieren");
    gui::ButtonGadget(GAD_ANG_SPEICHERN, 540, 535, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_ANG_ABBRECHEN, 650, 535, 100, 25, "Abbrechen");
    gui::DisableGadget(GAD_ANG_LOESCHEN, true);
    gui::DisableGadget(GAD_ANG_RECHNUNG, true);
}

// The header as the window shows it, to tell whether it was changed since it was opened or saved.
std::string HeaderState() {
    // Address and project count by their IDs, not by the text shown, and the status by its item
    // index. The result is only good for comparing with another one taken from the same window.
    // Positions are not part of it; positionsChanged covers them.
    return gui::GetGadgetText(GAD_ANG_TITEL) + "\n" + gui::GetGadgetText(GAD_ANG_NUMMER) + "\n" +
           std::to_string(mISODate_FromDate(gui::GetGadgetState(GAD_ANG_DATUM))) + "\n" +
           std::to_string(SelectGadget_GetValue(GAD_ANG_ADRESSE)) + "\n" +
           std::to_string(SelectGadget_GetValue(GAD_ANG_PROJEKT)) + "\n" +
           std::to_string(gui::GetGadgetState(GAD_ANG_STATUS));
}

// With no item selected the status counts as open, so a save has a defined value to write.
int64_t SelectedStatus() {
    const int item = static_cast<int>(gui::GetGadgetState(GAD_ANG_STATUS));
    return item >= 0 ? gui::GetGadgetItemData(GAD_ANG_STATUS, item) : ANGEBOT_OFFEN;
}

// Lives for one call of EditAngebot. An angebotID of 0 means a quote not stored yet; only then are
// zaehlerID and vorschlag filled, which lets SaveAngebot advance the counter.
struct AngebotWindowState {
    int64_t angebotID = 0;
    int64_t zaehlerID = 0;
    std::string vorschlag;
    // Follows the status ShowHeader last read from the stored quote, not the combo box: choosing
    // another status there neither locks nor unlocks the positions.
    bool locked = false;
    bool positionsChanged = false;
    bool saved = false;           // a save before a letter or an invoice
    std::string savedHeader;
};

// A right click empties the field, which is stored as ID 0. Any other click type passed in opens
// the chooser; a result below 1 or the same ID leaves value and text as they were.
void OnSelectField(int gadget, int type) {
    const bool adresse = gadget == GAD_ANG_ADRESSE;
    if (type == gui::ET_RIGHT_CLICK) {
        SelectGadget_SetValue(gadget, 0);
        SelectGadget_SetText(gadget, adresse ? kKeineAdresse : kKeinProjekt);
        return;
    }
    const int64_t current = SelectGadget_GetValue(gadget);
    const int64_t chosen = adresse ? ChooseAdresse(current, WIN_ANGEBOT) : ChooseProjekt(current, WIN_ANGEBOT);
    if (chosen < 1 || chosen == current) return;
    SelectGadget_SetValue(gadget, chosen);
    SelectGadget_SetText(gadget, adresse ? GetAdresseText(chosen, ADRESSE_TEXT_FULL) : GetProjektText(chosen, 0));
}

// Besides filling the fields it enables deleting and sets the lock, so it must be given the stored
// quote and not values the user is still editing.
void ShowHeader(const AngebotData& a, AngebotWindowState& state) {
    gui::SetGadgetText(GAD_ANG_TITEL, a.titel);
    gui::SetGadgetText(GAD_ANG_NUMMER, a.nummer);
    gui::SetGadgetState(GAD_ANG_DATUM, mISODate_ToDate(a.datumISO));
    SelectItemByData(GAD_ANG_STATUS, a.status);
    SelectGadget_SetValue(GAD_ANG_ADRESSE, a.adrID);
    SelectGadget_SetText(GAD_ANG_ADRESSE, a.adrID > 0 ? GetAdresseText(a.adrID, ADRESSE_TEXT_ANREDE_NAME) : kKeineAdresse);
    SelectGadget_SetValue(GAD_ANG_PROJEKT, a.projID);
    SelectGadget_SetText(GAD_ANG_PROJEKT, a.projID > 0 ? GetProjektText(a.projID, 0) : kKeinProjekt);
    gui::DisableGadget(GAD_ANG_LOESCHEN, false);
    state.locked = a.status == ANGEBOT_BESTAETIGT;
}

// Reads the stored quote afresh (the list's copy may be older than the row) and shows it: at opening,
// and when the user takes the state saved at another workplace.
void ShowStored(AngebotWindowState& state) {
    // Taken before positions and header are read. If another workplace writes in between, the
    // snapshot is older than what is shown and the next save can notice the difference; taken
    // afterwards, it would hide that change and the save would overwrite it.
    RowGuard_Take(gDB, state.angebotID, kSavedRows, sStored);
    std::vector<AngebotPosData> positions;
    if (LoadAngebotPositions(state.angebotID, positions) == 1) {
        // List and pending deletions are replaced together. Deletions left over from the discarded
        // state would otherwise be carried out by the next save.
        gAngebotPosList = std::move(positions);
        gAngebotPosDeleted.clear();
        state.positionsChanged = false;
    } else {
        // The window keeps the positions it shows; its next save offers the stored state again.
        sStored.taken = false;
    }
    // A failed load shows in the returned object's ID, which then differs from the one asked for.
    const std::unique_ptr<AngebotData> stored = LoadAngebot(state.angebotID);
    if (stored->ID == state.angebotID) ShowHeader(*stored, state);
    else if (RowSnapshot_HasRow(sStored)) sStored.taken = false;   // not shown: a save must not take it as seen
    FillAngebotPosList(GAD_ANG_POS_LIST, state.angebotID);
    // Only now, with the gadgets filled, is the baseline taken and the change mark cleared;
    // earlier, the filling itself could pass for an edit by the user.
    state.savedHeader = HeaderState();
    gui::ClearUserChanges(WIN_ANGEBOT);
}

// The window's save; after a refusal that the user answered with loading the stored state, that
// state is shown.
int64_t SaveFromWindow(AngebotWindowState& state, int64_t zaehlerID, const std::string& vorschlag) {
    // Cleared before the save so that an answer from an earlier attempt cannot trigger a reload.
    // When the stored state is loaded, the returned ID is still 0, so callers treat the save as
    // failed and the window stays open with the fresh data.
    sLoadStored = false;
    const int64_t id = SaveAngebot(state.angebotID, zaehlerID, vorschlag);
    if (sLoadStored) ShowStored(state);
    sLoadStored = false;
    return id;
}

// With unsaved changes the user decides whether to save first; false when the action must stop.
bool SaveChangesFirst(AngebotWindowState& state) {
    // Answering no also returns true: the action goes on and the edits stay unsaved in the window.
    // Only a save that was wanted and failed stops it.
    if (!state.positionsChanged && HeaderState() == state.savedHeader) return true;
    if (gui::MessageRequester("Angebot speichern?",
                              "Das Angebot wurde geändert. Sollen die Änderungen zuerst gespeichert werden?",
                              gui::MB_YESNO | gui::MB_ICONQUESTION) != gui::ID_YES)
        return true;
    // No counter is passed, because this is reached only for quotes that already have an ID, and
    // their number was settled when they were first saved.
    if (SaveFromWindow(state, 0, "") <= 0) return false;
    state.saved = true;
    state.positionsChanged = false;
    state.savedHeader = HeaderState();
    gui::ClearUserChanges(WIN_ANGEBOT);
    return true;
}

}  // namespace

// Returns the quote's ID, or 0 when nothing was stored. It takes the header from the window's
// gadgets and the positions from gAngebotPosList and gAngebotPosDeleted, so the window must be
// open and those lists must belong to it. An angebotID of 0 or less inserts a new quote.
int64_t SaveAngebot(int64_t angebotID, int64_t zaehlerID, const std::string& vorschlag) {
    if (CheckRecht(RECHT_ANGEBOTE, 1, 1) != 1) return 0;
    if (gui::RefuseTypedDate(GAD_ANG_DATUM, "Angebotsdatum")) return 0;
    const std::string titel = TrimSpaces(gui::GetGadgetText(GAD_ANG_TITEL));
    const std::string nummer = TrimSpaces(gui::GetGadgetText(GAD_ANG_NUMMER));
    const int64_t datumISO = mISODate_FromDate(gui::GetGadgetState(GAD_ANG_DATUM));
    const int64_t adrID = SelectGadget_GetValue(GAD_ANG_ADRESSE);
    const int64_t projID = SelectGadget_GetValue(GAD_ANG_PROJEKT);
    const int64_t status = SelectedStatus();
    // The positions' amounts are worked out again before they are summed, so that the header's
    // totals and the position rows written below come from the same figures.
    CalcAngebotPositions(gAngebotPosList);
    const AngebotSummen sums = SumAngebotPositions(gAngebotPosList, angebotID);
    if (titel.empty()) {
        gui::MessageRequester("Hinweis", "Bitte geben Sie mindestens eine Bezeichnung für das Angebot ein!",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    // Header, positions, deletions and counter are kept together or not at all.
    const char* const savepoint = "angebot_speichern";
    bool ok = DB_BeginSavepoint(gDB, savepoint);
    if (ok) {
        const DbParams header = {titel,      nummer,      datumISO,    adrID,           projID,
                                 sums.netto, sums.mwst, sums.brutto, sums.positionen, status};
        // Changed or deleted at another workplace since the window loaded it: nothing is written.
        if (!RowGuard_SaveMayWrite(gDB, sStored, angebotID, savepoint, "Das Angebot konnte nicht gespeichert werden!\r",
                                   kGone, sLoadStored))
            return 0;
        if (angebotID > 0) {
            DbParams params = header;
            // Built in place: g++ 12 takes a pushed copy of the variant for uninitialized.
            params.emplace_back(std::in_place_type<int64_t>, angebotID);
            ok = DB_Update(gDB,
                           "UPDATE Angebote SET titel=?, nummer=?, datumISO=?, adrID=?, projID=?, netto=?, mwst=?, "
                           "brutto=?, positionen=?, status=? WHERE ID=?;",
                           params);
            // Deleted elsewhere while the window was open: nothing is written, the window stays.
            if (ok && DB_ChangedRows(gDB) == 0) {
                // The rollback comes before the message, so the transaction does not stay open
                // while the box waits for the user.
                DB_RollbackSavepoint(gDB, savepoint);
                gui::MessageRequester("DB Fehler",
                                      "Das Angebot konnte nicht gespeichert werden!\r\r" + std::string(kGone),
                                      gui::MB_OK | gui::MB_ICONERROR);
                return 0;
            }
        } else {
            ok = DB_Update(gDB,
                           "INSERT INTO Angebote (titel, nummer, datumISO, adrID, projID, netto, mwst, brutto, "
                           "positionen, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                           header);
        }
    }
    if (!ok) {
        // The error text is fetched before the rollback, which is a database call of its own and
        // could replace it.
        const std::string error = DB_ErrorText();
        DB_RollbackSavepoint(gDB, savepoint);
        gui::MessageRequester("DB Fehler", "Das Angebot konnte nicht gespeichert werden!\r\r" + error,
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    // The new quote's ID has to be read here: the position inserts below change what the last
    // insert ID returns.
    const int64_t id = angebotID > 0 ? angebotID : DB_LastInsertID(gDB);
    int errors = 0;
    // Runs parallel to gAngebotPosList and holds the IDs of rows inserted in this save. They go
    // into the list only after the release; set earlier, a rollback would leave positions pointing
    // at rows that do not exist, and the next attempt would update instead of insert.
    std::vector<int64_t> newIDs(gAngebotPosList.size(), 0);
    for (size_t i = 0; i < gAngebotPosList.size(); ++i) {
        AngebotPosData& p = gAngebotPosList[i];
        // Messages of an earlier failed attempt are dropped, since the error box below lists each
        // position that has a text.
        p.fehlerText.clear();
        // Positions of a new quote carry its angebotID of 0 until the save succeeds, so this
        // comparison finds them as well.
        if (p.angebotID != angebotID) continue;
        // The quantity is rounded only for the database, 1.23456 becoming 1.235; the entry in the
        // list keeps its own value. The order must match the columns of both statements below.
        const DbParams values = {p.pos,     p.bezeichnung, p.angebotstext, p.warenID, StoredAnzahl(p.anzahl),
                                 p.epnetto,          p.epmwst,      p.epbrutto,     p.gpnetto, p.gpmwst,
                                 p.gpbrutto,         p.isTitle,     p.inAuftrag};
        bool written;
        if (p.ID > 0) {
            DbParams params = values;
            params.emplace_back(std::in_place_type<int64_t>, p.ID);
            params.emplace_back(std::in_place_type<int64_t>, id);
            written = DB_Update(gDB,
                                "UPDATE Angebote_data SET pos=?, bezeichnung=?, angebotstext=?, warenID=?, anzahl=?, "
                                "epnetto=?, epmwst=?, epbrutto=?, gpnetto=?, gpmwst=?, gpbrutto=?, isTitle=?, "
                                "inAuftrag=? WHERE ID=? AND angebotID=?;",
                                params);
            // A position row that has vanished counts as an error, but the loop goes on, so that
            // the user gets the failures of the other positions in the same message. The error
            // count then prevents the release.
            if (written && DB_ChangedRows(gDB) == 0) {
                p.fehlerText = kGone;
                ++errors;
                continue;
            }
        } else {
            // The quote's ID leads and the 13 position values follow, which fills the 14
            // placeholders in column order.
            DbParams params = {id};
            params.insert(params.end(), values.begin(), values.end());
            written = DB_Update(gDB,
                                "INSERT INTO Angebote_data (angebotID, pos, bezeichnung, angebotstext, warenID, anzahl, "
                                "epnetto, epmwst, epbrutto, gpnetto, gpmwst, gpbrutto, isTitle, inAuftrag) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                                params);
            if (written) newIDs[i] = DB_LastInsertID(gDB);
        }
        if (!written) {
            p.fehlerText = DB_ErrorText();
            ++errors;
        }
    }
    std::string deleteError;
    // After the first failed deletion the rest are skipped, as the save is rolled back anyway and
    // the first error text is the one to show.
    for (int64_t removed : gAngebotPosDeleted)
        if (deleteError.empty() && !DB_Update(gDB, "DELETE FROM Angebote_data WHERE ID=?;", {removed}))
            deleteError = DB_ErrorText();
    bool counterOk = true;
    // The counter moves only for a new quote whose number is still the suggested one. With "A-12"
    // suggested and "A-12b" typed, it stays, and "A-12" is offered again next time.
    if (errors == 0 && deleteError.empty() && angebotID <= 0 && zaehlerID > 0 && nummer == vorschlag) {
        const int64_t before = GetZaehlerWert(zaehlerID);
        IncrementZaehler(zaehlerID);
        // Success is judged by reading the counter again: from 41 it must now be 42. A value of 0
        // or less beforehand gives no basis for this check and is let through.
        counterOk = before <= 0 || GetZaehlerWert(zaehlerID) == before + 1;
    }
    // Read before the transaction ends, so that the window's next save compares with its own.
    RowSnapshot saved;
    const bool reread = RowGuard_Take(gDB, id, kSavedRows, saved) == ROW_UNCHANGED;
    // The release stands last in the chain, so it is tried only when the writes, the counter and
    // the reread have succeeded. If the release itself fails, control falls through to the
    // rollback below.
    if (errors == 0 && deleteError.empty() && counterOk && reread && DB_ReleaseSavepoint(gDB, savepoint)) {
        sStored = std::move(saved);
        for (size_t i = 0; i < gAngebotPosList.size(); ++i) {
            // The same filter as in the write loop. From here on the inserted positions carry
            // their row IDs and the quote's ID, so a further save updates them.
            if (gAngebotPosList[i].angebotID != angebotID) continue;
            if (newIDs[i] > 0) gAngebotPosList[i].ID = newIDs[i];
            gAngebotPosList[i].angebotID = id;
        }
        gAngebotPosDeleted.clear();
        return id;
    }
    const std::string error = DB_ErrorText();
    DB_RollbackSavepoint(gDB, savepoint);
    // Position errors take precedence and are listed one by one. A failed deletion is shown only
    // when there are none.
    if (errors > 0) {
        std::string text = "Beim Speichern der Angebotspositionen sind folgende " + std::to_string(errors) +
                           " Fehler aufgetreten:\r\r";
        for (const AngebotPosData& p : gAngebotPosList)
            if (!p.fehlerText.empty()) text += "Position: " + p.pos + " " + p.fehlerText + "\r";
        gui::MessageRequester("DB Fehler", text, gui::MB_OK | gui::MB_ICONERROR);
    } else if (counterOk) {
        // A failed counter step gets no box here, since the counter reports that itself. The
        // deletion's text was kept when it failed; the text fetched before the rollback serves the
        // other cases.
        gui::MessageRequester("DB Fehler",
                              "Das Angebot konnte nicht gespeichert werden!\r\r" + (deleteError.empty() ? error : deleteError),
                              gui::MB_OK | gui::MB_ICONERROR);
    }
    return 0;
}

// Returns 0 on each path; what happened shows in the reloaded quote list and the opened invoice.
// Any right other than 0 opens the window, while SaveAngebot insists on 1.
int EditAngebot(int64_t angebotID) {
    const int64_t right = CheckRecht(RECHT_ANGEBOTE, 1, 0);
    if (right == 0) return 0;
    const int window = WIN_ANGEBOT;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 760, 570, "Neues Angebot",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, DialogParentWindow()))
        return 0;
    BuildWindow();
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(window);
    AngebotWindowState state;
    state.angebotID = angebotID > 0 ? angebotID : 0;
    if (angebotID >= 1 && gAngebotList.empty()) LoadAngebotList();
    // These lists are shared by successive windows. Leftover positions with angebotID 0 would be
    // saved into the next new quote, and leftover deletions would be carried out by its save.
    gAngebotPosDeleted.clear();
    sStored = RowSnapshot{};
    gAngebotPosList.clear();
    if (state.angebotID == 0) {
        SelectItemByData(GAD_ANG_STATUS, ANGEBOT_OFFEN);
        // Without a counter the number field stays empty and the save leaves the counters alone.
        state.zaehlerID = FindZaehlerFor(ZAEHLER_ANGEBOT);
        if (state.zaehlerID > 0) {
            state.vorschlag = GetZaehlerNextText(state.zaehlerID);
            gui::SetGadgetText(GAD_ANG_NUMMER, state.vorschlag);
            gui::SetGadgetColor(GAD_ANG_NUMMER, gui::COLOR_BACK, kVorschlagColour);
            gui::GadgetToolTip(GAD_ANG_NUMMER,
                               "Die Angebotsnummer wurde automatisch, auf Grund der Zählerdefinition, vergeben.");
        }
    } else {
        gui::SetWindowTitle(window, "Angebot bearbeiten");
        ShowStored(state);
        gui::DisableGadget(GAD_ANG_RECHNUNG, false);
    }
    // For a new quote the baseline includes the suggested number, so the suggestion alone does not
    // count as a change.
    state.savedHeader = HeaderState();
    gui::SetActiveGadget(GAD_ANG_TITEL);
    bool changed = false;
    int64_t savedID = 0, rechnungID = 0;
    {
        bool close = false;
        // One save serves both the Save button and the question on closing. Returning false keeps
        // the window open after a refused or failed save.
        const CloseQuestion question{GAD_ANG_SPEICHERN, "Das Angebot", [&] {
            const int64_t id = SaveFromWindow(state, state.zaehlerID, state.vorschlag);
            if (id <= 0) return false;
            savedID = id;
            changed = true;
            return true;
        }};
        RunEditWindow(window, question, [&](int) {
            const int gadget = gui::EventGadget();
            const int type = gui::EventType();
            switch (gadget) {
            case GAD_ANG_ABBRECHEN: close = true; break;
            case GAD_ANG_SPEICHERN: close = question.save(); break;
            case GAD_ANG_LOESCHEN:
                if (DeleteAngebot(state.angebotID) == 1) changed = close = true;
                break;
            case GAD_ANG_ADRESSE:
            case GAD_ANG_PROJEKT:
                if ((type == gui::ET_LEFT_CLICK || type == gui::ET_RIGHT_CLICK) && SelectGadget_IsButtonHit(gadget))
                    OnSelectField(gadget, type);
                break;
            case GAD_ANG_SCHREIBEN:
                if (state.angebotID >= 1 && SaveChangesFirst(state)) {
                    // Address and project are taken from the window, so a choice the user declined
                    // to save still goes into the letter, while the quote itself is given by its
                    // ID.
                    CreateAngebotSchreiben(state.angebotID, SelectGadget_GetValue(GAD_ANG_ADRESSE),
                                           SelectGadget_GetValue(GAD_ANG_PROJEKT));
                }
                break;
            case GAD_ANG_RECHNUNG:
                if (state.angebotID >= 1 && SaveChangesFirst(state)) {
                    // Works from the stored quote, which is why the changes are offered for saving
                    // first. A refusal returns 0 and leaves the window open.
                    rechnungID = CreateRechnungFromAngebot(state.angebotID);
                    if (rechnungID > 0) close = true;
                }
                break;
            case GAD_ANG_POS_LIST:
                if (type != gui::ET_LEFT_DOUBLE_CLICK) break;
                if (state.locked) {
                    gui::MessageRequester("Hinweis",
                                          "Dieses Angebot hat den Status 'bestätigt'. Aus diesem Grund können die "
                                          "einzelnen Positionen nicht mehr bearbeitet werden!",
                                          gui::MB_OK | gui::MB_ICONINFORMATION);
                    break;
                }
                if (EditAngebotPos(static_cast<int>(gui::GetGadgetState(GAD_ANG_POS_LIST)), state.angebotID) == 1) {
                    // positionsChanged serves the question before a letter or an invoice, the
                    // noted change the window's own change mark. HeaderState sees neither.
                    state.positionsChanged = true;
                    gui::NoteUserChange(window);
                    FillAngebotPosList(GAD_ANG_POS_LIST, state.angebotID);
                }
                break;
            default: break;
            }
            return !close;
        }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    }
    SelectGadget_Free(GAD_ANG_ADRESSE);
    SelectGadget_Free(GAD_ANG_PROJEKT);
    // The window may already be gone when the loop ends, hence the test.
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    sStored = RowSnapshot{};
    // A save before a letter or an invoice did not set changed, but the quote list is out of date
    // just the same, even if the window was then cancelled.
    if (state.saved) changed = true;
    if (changed) {
        LoadAngebotList();
        FillAngebotList(GAD_ANGEBOT_LIST);
        // Only a save that closed the window selects its quote again. The list gadget need not
        // exist at this moment.
        if (savedID > 0 && gui::IsGadget(GAD_ANGEBOT_LIST)) SelectItemByData(GAD_ANGEBOT_LIST, savedID);
    }
    // The invoice opens last, after the quote window is closed and the quote list is refreshed, so
    // the two windows are not open together.
    if (rechnungID > 0) EditRechnung(rechnungID, 0, 0);
    return 0;
}
