// Saving and deleting outgoing invoices. Each runs in one transaction: the number check, the archive
// import, the invoice row, cost centre, data fields, positions, stock and counter are kept together
// or not at all, and a failed save leaves the window as typed.
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/row_guard.h"
#include "core/numbers/gadgets_invoicing.h"
#include "core/numbers/gadgets_rechnung.h"
#include "core/numbers/main_window.h"
#include "invoicing/counters.h"
#include "invoicing/invoicing.h"
#include "invoicing/kostenstellen.h"
#include "invoicing/rechnung_services.h"
#include "invoicing/rechnung_window.h"
#include "invoicing/waren.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "users/datenfelder.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"

namespace {

// Writes the invoice window's input and its position list to the database, and removes invoices
// again. SaveRechnung first reads and checks the gadgets, then opens a RechnungTransaction,
// through which each later refusal leaves by Abandon or Refuse. The stock moves by the difference
// between the stored and the held quantities, so the stored ones are read before the positions are
// rewritten. The window's snapshot, the record and the goods list change only after the commit.
// DeleteRechnung asks its questions before its transaction opens; both return 1 on success and 0
// otherwise.
const char* const kNotSaved = "Die Rechnung konnte nicht ordnungsgemäß gespeichert werden!";
const char* const kPosNotSaved = "Beim Speichern der Rechnungsposition ist folgender Fehler aufgetreten:";
const char* const kGone = "Der Datensatz ist nicht mehr vorhanden.";

void ShowError(const std::string& title, const std::string& text) {
    gui::MessageRequester(title, text, gui::MB_OK | gui::MB_ICONERROR);
}

// One write in a transaction. Abandon() undoes it, the archive file of an import included, and shows
// the message with the database's error text as it was at the failure.
class RechnungTransaction {
public:
    // The result is kept, so that after a failed begin there is nothing to roll back.
    bool Begin() { return open_ = DB_Begin(gDB); }
    // From this call until the commit, a rollback also deletes the file at this path, which the
    // database cannot undo by itself.
    void KeepFile(const std::string& path) { file_ = path; }
    // A failed commit leaves the transaction marked as open, so the Abandon that follows or the
    // destructor still rolls it back.
    bool Commit() {
        if (!DB_Commit(gDB)) return false;
        open_ = false;
        file_.clear();
        return true;
    }
    // The error text is fetched first, because the rollback may replace it. An empty text undoes
    // the write without a message. The result is 0, so that a caller can return it directly.
    int Abandon(const std::string& text, bool withDbError = true) {
        const std::string error = DB_ErrorText();
        Rollback();
        if (!text.empty()) ShowError("DB Fehler", withDbError ? text + "\r" + error : text);
        return 0;
    }
    // For broken rules, where the database has no error to report. The rollback comes before the
    // message, so no transaction stays open while the box waits for the user.
    int Refuse(const std::string& title, const std::string& text) {
        Rollback();
        ShowError(title, text);
        return 0;
    }
    // Covers any way out that calls neither Commit nor Abandon; after one of those there is
    // nothing left to undo.
    ~RechnungTransaction() { Rollback(); }

private:
    // May run more than once, since it clears what it has undone. The error code keeps the file
    // removal from throwing, which matters inside the destructor.
    void Rollback() {
        if (open_) DB_Rollback(gDB);
        open_ = false;
        if (!file_.empty()) {
            std::error_code ignored;
            std::filesystem::remove(file_, ignored);
            file_.clear();
        }
    }
    bool open_ = false;
    std::string file_;
};

bool MayWrite(const char* refusal) {
    if (CheckRecht(RECHT_RECHNUNGEN, 0, 0) == RECHTSTUFE_VOLL) return true;
    ShowError("Fehlende Berechtigung", refusal);
    return false;
}

// Appends to the list. The failure is asked before DB_Finish ends the query; on false the list may
// be incomplete.
bool StoredPositionIDs(int64_t rechnungID, std::vector<int64_t>& ids) {
    if (!DB_Query(gDB, "SELECT ID FROM Rechnung_Pos WHERE reID=?;", {rechnungID})) return false;
    while (DB_NextRow(gDB)) ids.push_back(DB_GetInt(gDB, 0));
    const bool failed = DB_QueryFailed(gDB);
    DB_Finish(gDB);
    return !failed;
}

// The quantity as it is stored, with two decimals; the stock is booked from this value, too.
double StoredMenge(double menge) { return std::nearbyint(menge * 100.0) / 100.0; }

// The refusal of a position whose rate is not the invoice's; "" when every position carries it.
std::string OtherRate(int64_t mwst) {
    // The place counts from 0 but the message from 1, so the first entry is called position 1.
    for (size_t place = 0; place < gRechnungPosList.size(); ++place) {
        const RechnungPosData& p = gRechnungPosList[place];
        if (p.mwst == mwst) continue;
        return "Die Position " + std::to_string(place + 1) + " [" + p.bezeichnung + "] trägt einen MwSt-Satz von " +
               std::to_string(p.mwst) + " %, die Rechnung einen von " + std::to_string(mwst) +
               " %.\rAlle Positionen einer Rechnung müssen den MwSt-Satz der Rechnung tragen!";
    }
    return "";
}

// Booking changes the rows in the database only, so the goods in memory and on screen are both
// renewed.
void ReloadWaren() {
    LoadWareList();
    FillWareList(GAD_WARE_LIST);
}

}  // namespace

// An ID of 0 or less adds a new invoice, any other changes that one. The positions come from
// gRechnungPosList and the other values from the gadgets; record supplies the document and the
// counter, and only its archivID is changed, after the commit.
int SaveRechnung(int64_t rechnungID, RechnungData& record) {
    if (!MayWrite("Sie haben kein Berechtigung, Daten in diesem Modul zu speichern!")) return 0;
    if (gui::RefuseTypedDate(GAD_RECHNUNG_DATUM, "Rechnungs-Datum")) return 0;
    const bool isNew = rechnungID <= 0;
    const std::string renr = TrimSpaces(gui::GetGadgetText(GAD_RECHNUNG_NR));
    if (renr.empty()) {
        RefuseInput("Bitte geben Sie eine Rechnungsnummer ein!", GAD_RECHNUNG_NR);
        return 0;
    }
    int64_t mwst = 0;
    if (!ReadMwstGadget(GAD_RECHNUNG_MWST, mwst)) return 0;
    // The date is stored as a yyyymmdd number, such as 20240315.
    const int64_t reDatum = TextToInt(clk::FormatDate("%yyyy%mm%dd", gui::GetGadgetState(GAD_RECHNUNG_DATUM)));
    const int64_t adrID = SelectGadget_GetValue(GAD_RECHNUNG_ADRESSE);
    const int64_t projID = SelectGadget_GetValue(GAD_RECHNUNG_PROJEKT);
    const int statusItem = static_cast<int>(gui::GetGadgetState(GAD_RECHNUNG_STATUS));
    // Without a selected entry the invoice counts as open.
    const int64_t status = statusItem >= 0 ? gui::GetGadgetItemData(GAD_RECHNUNG_STATUS, statusItem) : RECHNUNG_OFFEN;
    const std::string kst = TrimSpaces(gui::GetGadgetText(GAD_RECHNUNG_KST));
    int64_t netto = 0;
    std::vector<WarenMenge> held;
    for (const RechnungPosData& p : gRechnungPosList) {
        netto += p.netto_cent;
        // Rounded as it will be stored, so that stock and row agree: 1.999 is stored as 2.00 and
        // books two units, where the unrounded value would book one.
        held.push_back({p.warenID, StoredMenge(p.menge)});
    }
    // The total must fit a signed 32-bit number, which ends at 21,474,836.47 in cents. It is
    // summed in 64 bits, so the test sees the true value.
    if (netto < INT32_MIN || netto > INT32_MAX) {
        ShowError("Hinweis", "Die Summe der Positionen ist zu groß!");
        return 0;
    }

    // Every return from here to the commit undoes all that was written.
    RechnungTransaction write;
    if (!write.Begin()) return write.Abandon(kNotSaved);
    // Changed or deleted at another workplace since the window loaded it: nothing is written.
    if (!isNew && gRechnungStored.id == rechnungID) {
        const RowGuardResult guard = RowGuard_Check(gDB, gRechnungStored);
        if (guard != ROW_UNCHANGED) {
            // Ends the transaction without a message, so that RowGuard_Refused and the reloading
            // of the window run outside it.
            write.Abandon("");
            if (RowGuard_Refused(guard, kNotSaved, kGone)) ShowStoredRechnung();
            return 0;
        }
    }
    // The invoice's own row is left out, or else saving it under an unchanged number would be
    // refused. For a new invoice 0 leaves out none.
    const int numberState = RechnungNrState(renr, isNew ? 0 : rechnungID);
    if (numberState < 0) return write.Abandon("Die Rechnungsnummer konnte nicht geprüft werden!");
    if (numberState == 0)
        return write.Refuse("Hinweis", "Es ist bereits eine Rechnung mit der angegebenen Rechnungsnummer hinterlegt. "
                                       "Bitte vergeben Sie eine einmalig Rechnungsnummer!");
    if (gRechnungPosList.empty()) return write.Refuse("Hinweis", "Es befinden sich keine Positionen in dieser Rechnung!");
    // The invoice's gross is its net at its one rate, so a position at another rate would not add up.
    if (const std::string refusal = OtherRate(mwst); !refusal.empty()) return write.Refuse("Hinweis", refusal);

    int64_t archivID = record.archivID;
    // A chosen file is imported only for a new record or one without a document; otherwise the
    // present archive ID is written back unchanged.
    if (!record.dokumentPfad.empty() && (record.ID == 0 || record.archivID == 0)) {
        archivID = ImportDokument(record.dokumentPfad, adrID, projID, 0, 0, 0, 0);
        if (archivID == 0) return write.Refuse("Fehler", "Die gewählte Datei konnte nicht ins DMS übertragen werden!");
        write.KeepFile(GetDokumentPath(archivID, 1));
    }

    int64_t id = rechnungID;
    if (isNew) {
        if (!DB_Update(gDB,
                       "INSERT INTO Rechnungen (renr, re_datum, adrID, netto_cent, mwst, positionen, projID, status, "
                       "archivID, kst) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                       {renr, reDatum, adrID, netto, mwst, static_cast<int64_t>(gRechnungPosList.size()), projID,
                        status, archivID, kst}))
            return write.Abandon(kNotSaved);
        // Read at once, because the steps below may insert rows of their own. Data fields and
        // positions are tied to this ID.
        id = DB_LastInsertID(gDB);
        if (id < 1) return write.Abandon(kNotSaved);
    } else {
        if (!DB_Update(gDB,
                       "UPDATE Rechnungen SET renr=?, re_datum=?, adrID=?, netto_cent=?, mwst=?, positionen=?, "
                       "projID=?, status=?, archivID=?, kst=? WHERE ID=?;",
                       {renr, reDatum, adrID, netto, mwst, static_cast<int64_t>(gRechnungPosList.size()), projID,
                        status, archivID, kst, rechnungID}))
            return write.Abandon(kNotSaved);
        // An UPDATE that finds no row is no database error, so the count shows that the invoice is
        // gone, and the error text is left out of the message.
        if (DB_ChangedRows(gDB) == 0) return write.Abandon(std::string(kNotSaved) + "\r" + kGone, false);
    }
    if (!RegisterKostenstelle(kst)) return write.Abandon("");
    if (gDatenfeldRefUsed[DFREF_RECHNUNGEN] == 1 && !SaveDatenfeldPanel(DFREF_RECHNUNGEN, id)) return write.Abandon("");

    // Positions: rows taken out in the window go now, the stock follows the difference.
    std::vector<WarenMenge> stored;
    // Both lists must be read before the deletes and updates below change the rows. For a new
    // invoice they stay empty, so the full held quantity is booked.
    std::vector<int64_t> storedIDs;
    if (!isNew && (!LoadRechnungWarenMengen(id, stored) || !StoredPositionIDs(id, storedIDs)))
        return write.Abandon(kPosNotSaved);
    // If 4, 5 and 6 are stored and the window holds 4, 6 and one without an ID, then 5 is deleted,
    // 4 and 6 are updated and the last is inserted.
    std::set<int64_t> kept;
    for (const RechnungPosData& p : gRechnungPosList)
        if (p.ID > 0) kept.insert(p.ID);
    for (int64_t storedID : storedIDs)
        if (!kept.count(storedID) && !DB_Update(gDB, "DELETE FROM Rechnung_Pos WHERE ID=?;", {storedID}))
            return write.Abandon("Der Eintrag konnte nicht aus der Datenbank gelöscht werden!");
    // Only what the stock has is sold, so that a reversal gives back exactly what was taken.
    WarenMangel mangel;
    // Only the increase has to be in stock: with 3 units stored and 5 held, 2 more are needed.
    const int bestand = CheckWarenBestand(held, stored, mangel);
    if (bestand < 0) return write.Abandon("Die Menge der Ware konnte nicht geprüft werden!");
    if (bestand == 0) return write.Refuse("Hinweis", WarenMangelText(mangel));
    bool booked = false;
    if (!BookWarenBestand(held, stored, booked)) return write.Abandon("Die Menge der Ware konnte nicht geändert werden!");
    for (const RechnungPosData& p : gRechnungPosList) {
        const double menge = StoredMenge(p.menge);
        if (p.ID > 0) {
            if (!DB_Update(gDB,
                           "UPDATE Rechnung_Pos SET warenID=?, bezeichnung=?, menge=?, netto_cent=?, mwst=? "
                           "WHERE ID=? AND reID=?;",
                           {p.warenID, p.bezeichnung, menge, p.netto_cent, p.mwst, p.ID, id}))
                return write.Abandon(kPosNotSaved);
            // The update also asks for the invoice's ID, so no row of another invoice can be
            // changed. No changed row means that the position is gone, and the whole save is
            // undone.
            if (DB_ChangedRows(gDB) == 0) return write.Abandon(std::string(kPosNotSaved) + "\r" + kGone, false);
        } else if (!DB_Update(gDB,
                              "INSERT INTO Rechnung_Pos (reID, warenID, bezeichnung, menge, netto_cent, mwst) "
                              "VALUES (?, ?, ?, ?, ?, ?);",
                              {id, p.warenID, p.bezeichnung, menge, p.netto_cent, p.mwst})) {
            return write.Abandon(kPosNotSaved);
        }
    }
    // The counter moves on only if a new invoice kept the suggested number; a number typed by hand
    // leaves it alone. Inside the transaction, a failed save uses up no number.
    if (isNew && record.zaehlerID > 0 && renr == record.zaehlerVorschlag && !AdvanceZaehler(record.zaehlerID))
        return write.Abandon("Der Wert des Zählers konnte nicht automatisch erhöht werden!");
    // Read before the transaction ends, so that the window's next save compares with its own.
    RowSnapshot saved;
    if (RowGuard_Take(gDB, id, RechnungSavedRows(), saved) != ROW_UNCHANGED) return write.Abandon(kNotSaved);
    if (!write.Commit()) return write.Abandon(kNotSaved);
    // Taken over only after the commit; otherwise a failed one would leave the window comparing
    // with rows that were rolled back.
    gRechnungStored = std::move(saved);

    record.archivID = archivID;
    if (booked) ReloadWaren();
    return 1;
}

// Only a paid invoice with goods leads to the question about the stock; in the other cases restock
// stays empty and nothing is booked. gRechnungList is not renewed here.
int DeleteRechnung(int64_t rechnungID) {
    if (!MayWrite("Sie haben kein Berechtigung, Daten in diesem Modul zu löschen!")) return 0;
    if (rechnungID <= 0) return 0;
    // No and Cancel both end it; only Yes goes on.
    if (gui::MessageRequester("Löschen bestätigen", "Soll die gewählte Rechnung endgültig gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    const char* const notDeleted = "Die gewählte Rechnung konnte nicht gelöscht werden!";
    const RechnungData* record = FindRechnung(rechnungID);
    if (record == nullptr) {
        ShowError("DB Fehler", std::string(notDeleted) + "\r" + kGone);
        return 0;
    }
    // The question comes first, so that the stock and the rows go together.
    std::vector<WarenMenge> restock;
    if (record->status == RECHNUNG_BEZAHLT) {
        std::vector<WarenMenge> goods;
        if (!LoadRechnungWarenMengen(rechnungID, goods)) {
            DB_ShowError(notDeleted);
            return 0;
        }
        if (!goods.empty() &&
            gui::MessageRequester("Waren gefunden",
                                  "In der gelöschten Rechnung wurden Verweise auf erfasste Warenbestände gefunden.\r\r"
                                  "Sollen diese Waren in das 'Lager' zurückgebucht werden?",
                                  gui::MB_YESNO | gui::MB_ICONQUESTION) == gui::ID_YES)
            restock = std::move(goods);
    }
    RechnungTransaction write;
    if (!write.Begin()) return write.Abandon(notDeleted);
    bool booked = false;
    // Nothing is held now and restock is what was held before, so the change is negative: 3 units
    // give -3, and taking -3 raises the stock by 3. An empty restock books nothing and succeeds.
    if (!BookWarenBestand({}, restock, booked)) return write.Abandon("Die Menge der Ware konnte nicht geändert werden!");
    if (!DB_Update(gDB, "DELETE FROM Rechnungen WHERE ID=?;", {rechnungID})) return write.Abandon(notDeleted);
    // If the invoice has vanished in the meantime, the rollback also takes back the stock just
    // booked, so goods are not returned twice.
    if (DB_ChangedRows(gDB) == 0) return write.Abandon(std::string(notDeleted) + "\r" + kGone, false);
    if (!DB_Update(gDB, "DELETE FROM Rechnung_Pos WHERE reID=?;", {rechnungID}))
        return write.Abandon("Fehler beim Löschen der Rechnungs-Positionen!");
    if (!write.Commit()) return write.Abandon(notDeleted);
    if (booked) ReloadWaren();
    return 1;
}
