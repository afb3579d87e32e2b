// The invoice made from a saved quote: one invoice row with the quote's priced positions, the goods'
// stock booked as an invoice save books it, and the invoice counter advanced, all in one transaction.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/numbers/main_window.h"
#include "invoicing/angebote.h"
#include "invoicing/counters.h"
#include "invoicing/invoice_period.h"
#include "invoicing/invoicing.h"
#include "invoicing/rechnung_services.h"
#include "platform/gui/gui.h"
#include "users/rights.h"

namespace {

const char* const kSavepoint = "rechnung_aus_angebot";

// The invoice's one rate: that of the priced positions; -1 when they carry different rates. A quote
// whose net is 0 takes the first priced position's rate.
int64_t CommonRate(const std::vector<AngebotPosData>& positions, int64_t quoteNet) {
    int64_t rate = -1;
    for (const AngebotPosData& p : positions) {
        if (p.isTitle != 0) continue;
        if (rate < 0) rate = p.epmwst;
        else if (p.epmwst != rate && quoteNet != 0) return -1;
    }
    return rate < 0 ? 0 : rate;
}

// The quantity as an invoice position stores it: two decimals.
double RechnungMenge(double anzahl) { return std::nearbyint(anzahl * 100.0) / 100.0; }

// The refusal of a priced position whose quantity an invoice position cannot hold; "" when none.
std::string TooPreciseAnzahl(const std::vector<AngebotPosData>& positions) {
    for (const AngebotPosData& p : positions)
        if (p.isTitle == 0 && std::fabs(RechnungMenge(p.anzahl) - p.anzahl) > 1e-9)
            return "Die Anzahl der Position [" + p.bezeichnung + "] hat mehr als zwei Nachkommastellen. Eine "
                   "Rechnungsposition hält höchstens zwei, darum kann das Angebot nicht in eine Rechnung umgewandelt "
                   "werden!";
    return "";
}

int64_t Fail(const std::string& text) {
    const std::string error = DB_ErrorText();
    DB_RollbackSavepoint(gDB, kSavepoint);
    gui::MessageRequester("DB Fehler", text + "\r\r" + error, gui::MB_OK | gui::MB_ICONERROR);
    return 0;
}

}  // namespace

int64_t CreateRechnungFromAngebot(int64_t angebotID) {
    if (angebotID <= 0) return 0;
    if (CheckRecht(RECHT_RECHNUNGEN, 1, 1) != 1) return 0;
    // The stored quote, not what a window still shows or what the list held when it was loaded.
    const std::unique_ptr<AngebotData> angebot = LoadAngebot(angebotID);
    if (angebot->ID != angebotID) {
        gui::MessageRequester("Fehler", "Die Instanz des Angebotes konnte nicht initialisiert werden!",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    std::vector<AngebotPosData> positions;
    if (LoadAngebotPositions(angebotID, positions) != 1) return 0;
    const int64_t rate = CommonRate(positions, angebot->netto);
    if (rate < 0) {
        gui::MessageRequester("Hinweis",
                              "Das Angebot enthält Positionen mit unterschiedlichen Steuersätzen und kann nicht in "
                              "eine Rechnung umgewandelt werden!",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    if (const std::string refusal = TooPreciseAnzahl(positions); !refusal.empty()) {
        gui::MessageRequester("Hinweis", refusal, gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    // As an invoice save: only what the stock has is sold.
    std::vector<WarenMenge> waren;
    for (const AngebotPosData& p : positions)
        if (p.isTitle == 0) waren.push_back({p.warenID, RechnungMenge(p.anzahl)});
    WarenMangel mangel;
    const int bestand = CheckWarenBestand(waren, {}, mangel);
    if (bestand < 0) {
        DB_ShowError("Die Menge der Ware konnte nicht geprüft werden!");
        return 0;
    }
    if (bestand == 0) {
        gui::MessageRequester("Hinweis", WarenMangelText(mangel), gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    const int64_t zaehlerID = FindZaehlerFor(ZAEHLER_RECHNUNG);
    const std::string renr = zaehlerID > 0 ? GetZaehlerNextText(zaehlerID) : "";
    if (!renr.empty() && IsRechnungNrFree(renr, 0) != 1) {
        gui::MessageRequester("Fehler",
                              "Die vom Zähler vorgeschlagene Rechnungsnummer [" + renr + "] ist bereits vergeben!",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    if (!DB_BeginSavepoint(gDB, kSavepoint)) return Fail("Die Daten konnten nicht in die Rechnung übernommen werden!");
    if (!DB_Update(gDB,
                   "INSERT INTO Rechnungen (renr, re_datum, adrID, netto_cent, mwst, positionen, projID, status) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, 0);",
                   {renr, TodayIntDate(), angebot->adrID, angebot->netto, rate, angebot->positionen, angebot->projID}))
        return Fail("Die Daten konnten nicht in die Rechnung übernommen werden!");
    const int64_t rechnungID = DB_LastInsertID(gDB);
    for (const AngebotPosData& p : positions) {
        if (p.isTitle != 0) continue;
        if (!DB_Update(gDB,
                       "INSERT INTO Rechnung_Pos (reID, warenID, bezeichnung, menge, netto_cent, mwst) "
                       "VALUES (?, ?, ?, ?, ?, ?);",
                       {rechnungID, p.warenID, p.bezeichnung, RechnungMenge(p.anzahl), p.gpnetto, p.epmwst}))
            return Fail("Die Angebotsposition [" + p.bezeichnung + "] konnte nicht in die Rechnung übertragen werden!");
    }
    bool booked = false;
    if (!BookWarenBestand(waren, {}, booked)) return Fail("Der Warenbestand konnte nicht gebucht werden!");
    if (zaehlerID > 0) {
        const int64_t before = GetZaehlerWert(zaehlerID);
        IncrementZaehler(zaehlerID);
        if (before > 0 && GetZaehlerWert(zaehlerID) != before + 1) {
            DB_RollbackSavepoint(gDB, kSavepoint);   // the counter reported its failure itself
            return 0;
        }
    }
    if (!DB_ReleaseSavepoint(gDB, kSavepoint)) return Fail("Die Daten konnten nicht in die Rechnung übernommen werden!");
    if (booked) {
        LoadWareList();
        FillWareList(GAD_WARE_LIST);
    }
    LoadRechnungList();
    FillRechnungList();
    return rechnungID;
}
