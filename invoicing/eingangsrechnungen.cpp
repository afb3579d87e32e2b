// Incoming invoices: loading those of the invoice page's period, the list, the switch between the
// outgoing and incoming list, and the delete.
#include <algorithm>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/int_date.h"
#include "core/money.h"
#include "core/numbers/main_window.h"
#include "core/numbers/resources.h"
#include "invoicing/eingangsrechnungen.h"
#include "invoicing/invoice_period.h"
#include "invoicing/invoicing.h"
#include "invoicing/name_cache.h"
#include "platform/gui/gui.h"
#include "users/rights.h"

// Pointers from FindEingangsrechnung point into this vector and become invalid when it is reloaded
// or an invoice is appended.
std::vector<EingangsrechnungData> gEingangsrechnungList;

// Reads by column name, so the order of columns behind SELECT * does not matter. ReadRow builds on
// it and adds the texts for the list.
void ReadEingangsrechnungRow(DbRows& rows, EingangsrechnungRow& row) {
    row.ID = rows.Int("ID");
    rows.TextInto("renr", row.renr);
    row.datumISO = rows.Int("datumISO");
    row.adrID = rows.Int("adrID");
    rows.TextInto("bezeichnung", row.bezeichnung);
    row.netto = rows.Int("netto");
    row.mwst = rows.Int("mwst");
    row.brutto = rows.Int("brutto");
    row.projID = rows.Int("projID");
    row.archivID = rows.Int("archivID");
    row.drIntervallMonat = rows.Int("drIntervallMonat");
    row.drEndDatumISO = rows.Int("drEndDatumISO");
    rows.TextInto("kst", row.kst);
    rows.TextInto("adrNoID", row.adrNoID);
}

namespace {

// Turns a row into a list entry with its display texts. An interval of 3 becomes "alle 3 Monate",
// 0 or less becomes "-".
void ReadRow(DbRows& rows, EingangsrechnungData& e) {
    ReadEingangsrechnungRow(rows, e);
    // Cleared so that loading this record again refreshes it and does not append it a second time.
    e.newFlag = 0;
    e.datumText = mIntDate_ToText(e.datumISO);
    e.nettoText = FormatMoney(e.netto);
    e.bruttoText = FormatMoney(e.brutto);
    e.intervallText = e.drIntervallMonat <= 0 ? "-" : "alle " + std::to_string(e.drIntervallMonat) + " Monate";
    // Emptied because the IDs may have changed; FillEingangsrechnungList looks up only names that
    // are empty.
    e.adresseName.clear();
    e.projektName.clear();
}

void ShowLoadError() { DB_ShowError("Die Eingangsrechnungen konnten nicht geladen werden!\r"); }

// The cells stand in the order of the list's columns, so moving one here means moving its column
// too.
gui::ListCells RowCells(const EingangsrechnungData& e) {
    return {"", e.renr, e.datumText, e.bezeichnung, e.nettoText + " €", std::to_string(e.mwst) + " %",
            e.bruttoText + " €", e.adresseName, e.projektName, e.intervallText};
}

}  // namespace

// Keeps all six bars even around empty fields, so that positions survive: with only the first
// field "A" and the sixth "Ulm" the result is "A|||||Ulm|". When every field is blank it is "",
// which callers test as no typed address.
std::string JoinLieferantFelder(const std::string (&fields)[7]) {
    std::string joined;
    bool any = false;
    for (int i = 0; i < 7; ++i) {
        const std::string field = TrimSpaces(fields[i]);
        if (!field.empty()) any = true;
        joined += (i == 0 ? "" : "|") + field;
    }
    return any ? joined : "";
}

// Reverses JoinLieferantFelder. Text with fewer bars leaves the remaining fields empty ("A|B"
// fills two), and whatever follows a seventh bar is dropped.
void SplitLieferantAdresse(const std::string& adrNoID, std::string (&fields)[7]) {
    for (std::string& field : fields) field.clear();
    size_t start = 0;
    for (int i = 0; i < 7; ++i) {
        const size_t bar = adrNoID.find('|', start);
        fields[i] = adrNoID.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
}

std::string LieferantListText(const std::string& adrNoID) {
    std::string f[7];
    SplitLieferantAdresse(adrNoID, f);
    // The first name (2) goes before the surname (1), and the country (6) is left out: "A|N|V|S
    // 1|12345|Ulm|D" becomes "A, V N, S 1, 12345 Ulm".
    return f[0] + ", " + f[2] + " " + f[1] + ", " + f[3] + ", " + f[4] + " " + f[5];
}

// Has two uses. With a record it reads that one row again, appending it to the list when newFlag
// is 1 and otherwise refreshing the record in place. With nullptr it reloads the whole list for
// the current period. The result is 0 in either case, so a failure shows only as a message.
int LoadEingangsrechnungen(EingangsrechnungData* record) {
    if (record) {
        DbRows rows(gDB, "SELECT * FROM Rechnungen_In WHERE ID=?;", {record->ID});
        while (rows.Next()) {
            if (record->newFlag == 1) {
                EingangsrechnungData loaded;
                ReadRow(rows, loaded);
                // Goes to the end whatever its date or the chosen period; the next full load sorts
                // and filters it.
                gEingangsrechnungList.push_back(std::move(loaded));
            } else {
                ReadRow(rows, *record);
            }
        }
        if (rows.Failed()) ShowLoadError();
        return 0;
    }
    // Emptied before the query, so after a failed load the list is empty and does not show another
    // period's invoices.
    gEingangsrechnungList.clear();
    const InvoicePeriod period = CurrentInvoicePeriod();
    std::string where;
    DbParams params;
    // Both limits 0 means all invoices. With only an end set, the condition is datumISO>=0 AND
    // datumISO<=to, and the parameters are added in that same order.
    if (period.from != 0 || period.to != 0) {
        where += " WHERE datumISO>=?";
        params.emplace_back(period.from);
        if (period.to != 0) {
            where += " AND datumISO<=?";
            params.emplace_back(period.to);
        }
    }
    // Sized up front: growing a list of tens of thousands of records moves all of them again and again.
    std::vector<EingangsrechnungData> list;
    {
        DbRows count(gDB, "SELECT COUNT(*) FROM Rechnungen_In" + where + ";", params);
        // The count is only a hint for the reservation; if it fails, the list simply grows while
        // it is read.
        if (count.Next()) list.reserve(static_cast<size_t>(std::max<int64_t>(0, count.Int("COUNT(*)"))));
    }
    DbRows rows(gDB, "SELECT * FROM Rechnungen_In" + where + " ORDER BY datumISO DESC;", params);
    while (rows.Next()) ReadRow(rows, list.emplace_back());
    // Reading may also break off midway; the rows collected so far are then dropped with the local
    // list.
    if (rows.Failed()) {
        ShowLoadError();
        return 0;
    }
    gEingangsrechnungList = std::move(list);
    return 0;
}

// Gives nullptr for an invoice outside the loaded period, so callers need a fallback. Use the
// pointer at once and do not keep it across a reload.
EingangsrechnungData* FindEingangsrechnung(int64_t eingangsrechnungID) {
    EingangsrechnungData* found = nullptr;
    for (EingangsrechnungData& record : gEingangsrechnungList)
        if (record.ID == eingangsrechnungID) found = &record;
    return found;
}

int FillEingangsrechnungList(int gadget, std::vector<EingangsrechnungData>& list) {
    if (!gui::IsGadget(gadget)) return 0;
    // Drawing is off while the rows are added and has to be switched on again at the end.
    gui::SetGadgetRedraw(gadget, false);
    gui::ClearGadgetItems(gadget);
    if (gadget == GAD_EINGANGSRECHNUNG_LIST) {
        NameCache names;
        const int archiveIcon = gui::IsImage(IMG_FILE) ? IMG_FILE : 0;
        int colour = 0;
        for (EingangsrechnungData& e : list) {
            // Names are looked up here and not while loading, and are kept in the record, which is
            // why the list is not const. The cache spares repeated lookups when invoices share an
            // address or project.
            if (e.adresseName.empty() && e.adrID != 0) e.adresseName = names.Adresse(e.adrID);
            if (e.projektName.empty() && e.projID != 0) e.projektName = names.Projekt(e.projID);
            if (e.adrID == 0 && !e.adrNoID.empty() && e.adresseName.empty()) e.adresseName = LieferantListText(e.adrNoID);
            const int row = gui::AddGadgetRow(gadget, -1, RowCells(e), e.archivID != 0 ? archiveIcon : 0);
            // The row carries the invoice's ID, so a selected row can be traced back to its
            // record.
            gui::SetGadgetItemData(gadget, row, e.ID);
            gui::SetGadgetItemColor(gadget, row, gui::COLOR_BACK, gRowColors[colour]);
            colour = 1 - colour;
        }
    }
    gui::SetGadgetRedraw(gadget, true);
    return 0;
}

// Shows the list that gRechnungListMode already names, 0 for outgoing and 1 for incoming invoices;
// the caller sets the mode first. Other values change nothing.
int ToggleRechnungLists() {
    if (gRechnungListMode == 0) {
        if (gui::IsGadget(GAD_EINGANGSRECHNUNG_LIST)) gui::HideGadget(GAD_EINGANGSRECHNUNG_LIST, true);
        if (gui::IsGadget(GAD_RECHNUNG_LIST)) gui::HideGadget(GAD_RECHNUNG_LIST, false);
    } else if (gRechnungListMode == 1) {
        if (gui::IsGadget(GAD_RECHNUNG_LIST)) gui::HideGadget(GAD_RECHNUNG_LIST, true);
        if (gui::IsGadget(GAD_EINGANGSRECHNUNG_LIST)) gui::HideGadget(GAD_EINGANGSRECHNUNG_LIST, false);
        FillEingangsrechnungList(GAD_EINGANGSRECHNUNG_LIST, gEingangsrechnungList);
    }
    return 0;
}

// Asks before deleting and gives 0 when the record is null, the right is missing or the user does
// not confirm. The entry stays in gEingangsrechnungList, so the caller has to reload the list
// afterwards.
int DeleteEingangsrechnung(EingangsrechnungData* record) {
    if (!record) return 0;
    if (CheckRecht(RECHT_RECHNUNGEN, 1, 1) != 1) return 0;
    if (gui::MessageRequester("Löschen?", "Soll diese Eingangsrechnung endgültig gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    if (DB_Update(gDB, "DELETE FROM Rechnungen_In WHERE ID=?;", {record->ID})) {
        // The document is offered for deletion only once the invoice's row is gone, so a failed
        // delete leaves its document untouched.
        const int64_t archivID = record->archivID;
        if (archivID != 0 &&
            gui::MessageRequester("Dokument löschen",
                                  "Zu dieser Eingangsrechnung ist Dokument im Archiv hinterlegt. Soll dieses auch "
                                  "gelöscht werden?",
                                  gui::MB_YESNO) == gui::ID_YES)
            DeleteDokument(archivID);
    } else {
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!\r");
    }
    return 1;
}
