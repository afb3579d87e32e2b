// Quote positions: loading a quote's positions, the line totals, the positions list of the quote
// window with its totals, and the dialog "Angebotsposition".
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/money.h"
#include "core/numbers/gadgets_quotes.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "invoicing/angebote.h"
#include "invoicing/dialog_helpers.h"
#include "invoicing/invoicing.h"
#include "invoicing/rechnung_services.h"
#include "invoicing/waren.h"
#include "platform/gui/gui.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"

// Holds a quote's positions in memory while they are loaded, priced, summed, listed and edited.
// The dialog changes gAngebotPosList through ApplyAngebotPos or RemovePosition and writes nothing
// to the database itself. Line totals and display texts come from CalcAngebotPosition, which must
// run before SumAngebotPositions or the list display uses them; FillAngebotPosList keeps that
// order. MendAngebotSummen stands apart: it recalculates the stored quote totals once per database
// and uses a position list of its own.
std::vector<AngebotPosData> gAngebotPosList;
// Database IDs of positions taken out of gAngebotPosList. Positions that were never stored are not
// recorded here.
std::vector<int64_t> gAngebotPosDeleted;

namespace {

constexpr int64_t kEinzelpreisColour = gui::RGB(171, 215, 255);
const char* const kKeineWare = "Ware auswählen ...";

// The rate field: digits only, "" counts as 0.
int64_t ReadRate() { return LeadingWholeNumber(gui::GetGadgetText(GAD_AP_EP_MWST)); }

// An ID that FindWare does not find is shown like no choice at all, with value 0. Applying the
// dialog afterwards stores 0 as the position's warenID.
void ShowWare(int64_t wareID) {
    const WareData* ware = wareID > 0 ? FindWare(wareID) : nullptr;
    SelectGadget_SetValue(GAD_AP_WARE, ware ? ware->ID : 0);
    SelectGadget_SetText(GAD_AP_WARE, ware ? ware->bezeichnung : kKeineWare);
}

// The read-only fields receive their contents from UpdateAngebotPosPreise. The preset quantity 1
// and rate 19 are the starting values of a new position, because ShowPosition runs only for an
// existing one.
void BuildDialog() {
    auto label = [](int x, int y, int width, const char* text) { gui::TextGadget(gui::ANY, x, y, width, 15, text); };
    label(10, 8, 60, "Position:");
    gui::StringGadget(GAD_AP_POS, 10, 25, 60, 20, "");
    label(80, 8, 300, "Bezeichnung / Titel:");
    gui::StringGadget(GAD_AP_BEZEICHNUNG, 80, 25, 300, 20, "");
    label(390, 8, 200, "Aus Warenbestand:");
    SelectGadget_Create(GAD_AP_WARE, 390, 25, 200, 20, kKeineWare);
    label(10, 53, 60, "Anzahl:");
    gui::StringGadget(GAD_AP_ANZAHL, 10, 70, 60, 20, "1");
    label(80, 53, 250, "Einzelpreis (Netto / MwSt / Brutto):");
    gui::StringGadget(GAD_AP_EP_NETTO, 80, 70, 85, 20, "");
    gui::StringGadget(GAD_AP_EP_MWST, 175, 70, 60, 20, "19", gui::STR_NUMERIC);
    gui::StringGadget(GAD_AP_EP_BRUTTO, 245, 70, 85, 20, "", gui::STR_READONLY);
    label(340, 53, 250, "Gesamtpreis (Netto / MwSt / Brutto):");
    gui::StringGadget(GAD_AP_GP_NETTO, 340, 70, 85, 20, "", gui::STR_READONLY);
    gui::StringGadget(GAD_AP_GP_MWST, 435, 70, 60, 20, "", gui::STR_READONLY);
    gui::StringGadget(GAD_AP_GP_BRUTTO, 505, 70, 85, 20, "", gui::STR_READONLY);
    label(10, 98, 580, "Beschreibung / Angebotsdetails:");
    gui::EditorGadget(GAD_AP_TEXT, 10, 115, 580, 90, gui::ED_WORDWRAP);
    gui::CheckBoxGadget(GAD_AP_TITEL, 10, 215, 580, 20,
                        "Nur Titel - Positionsbezeichnung ist reine Textform. Es erfolgt keine Berechnung.");
    CreateSeparator(gui::ANY, 10, 245, 580, 1, 0);
    gui::ButtonGadget(GAD_AP_LOESCHEN, 10, 255, 100, 25, "Löschen");
    gui::ButtonGadget(GAD_AP_UEBERNEHMEN, 380, 255, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_AP_ABBRECHEN, 490, 255, 100, 25, "Abbrechen");
}

// Fills in the stored inputs but not the line totals; the caller runs UpdateAngebotPosPreise
// afterwards to work those out from the fields.
void ShowPosition(const AngebotPosData& p) {
    gui::SetGadgetText(GAD_AP_POS, p.pos);
    gui::SetGadgetText(GAD_AP_BEZEICHNUNG, p.bezeichnung);
    gui::SetGadgetText(GAD_AP_ANZAHL, FormatDecimals(p.anzahl, 3));
    ShowWare(p.warenID);
    gui::SetGadgetText(GAD_AP_EP_NETTO, FormatMoney(p.epnetto));
    gui::SetGadgetText(GAD_AP_EP_BRUTTO, FormatMoney(p.epbrutto));
    gui::SetGadgetText(GAD_AP_EP_MWST, std::to_string(p.epmwst));
    gui::SetGadgetText(GAD_AP_TEXT, p.angebotstext);
    gui::SetGadgetState(GAD_AP_TITEL, p.isTitle != 0 ? 1 : 0);
}

void OnWareClick(int type) {
    // A right click removes only the link to the goods; the description and price already in the
    // fields stay.
    if (type == gui::ET_RIGHT_CLICK) {
        ShowWare(0);
        return;
    }
    const int64_t chosen = ChooseWare(SelectGadget_GetValue(GAD_AP_WARE));
    // Without a choice the fields keep what they had.
    if (chosen <= 0) return;
    SelectGadget_SetValue(GAD_AP_WARE, chosen);
    if (const WareData* ware = FindWare(chosen)) {
        SelectGadget_SetText(GAD_AP_WARE, ware->bezeichnung);
        // Name, net price and rate are copied into editable fields, so the position carries its
        // own values and the user may change them. The recalculation comes last because it reads
        // these fields back.
        gui::SetGadgetText(GAD_AP_EP_NETTO, FormatMoney(ware->netto_cent));
        gui::SetGadgetText(GAD_AP_EP_MWST, std::to_string(ware->mwst));
        gui::SetGadgetText(GAD_AP_BEZEICHNUNG, ware->bezeichnung);
        UpdateAngebotPosPreise();
    }
}

// Takes the position out of the window; a stored one is deleted by the next save.
bool RemovePosition(int row) {
    if (row < 0 || row >= static_cast<int>(gAngebotPosList.size())) return false;
    if (CheckRecht(RECHT_ANGEBOTE, 1, 1) != 1) return false;
    // The ID must be noted before the entry is erased. Erasing also moves later positions down by
    // one, so row numbers held from before no longer fit them.
    if (gAngebotPosList[row].ID > 0) gAngebotPosDeleted.push_back(gAngebotPosList[row].ID);
    gAngebotPosList.erase(gAngebotPosList.begin() + row);
    return true;
}

}  // namespace

// Returns 1 on success and 0 after showing an error. The list is emptied first, so a failure
// leaves it empty; an ID of 0 or less counts as a quote without positions and succeeds.
int LoadAngebotPositions(int64_t angebotID, std::vector<AngebotPosData>& list) {
    list.clear();
    if (angebotID <= 0) return 1;
    // Rows are gathered in a separate list, so that a read failing halfway never hands a partial
    // set of positions to the caller.
    std::vector<AngebotPosData> loaded;
    DbRows rows(gDB, "SELECT * FROM Angebote_data WHERE angebotID=? ORDER BY ID ASC;", {angebotID});
    while (rows.Next()) {
        AngebotPosData p;
        p.ID = rows.Int("ID");
        p.angebotID = rows.Int("angebotID");
        p.pos = rows.Text("pos");
        p.bezeichnung = rows.Text("bezeichnung");
        p.angebotstext = rows.Text("angebotstext");
        p.warenID = rows.Int("warenID");
        p.anzahl = rows.Double("anzahl");
        p.epnetto = rows.Int("epnetto");
        p.epmwst = rows.Int("epmwst");
        p.epbrutto = rows.Int("epbrutto");
        p.gpnetto = rows.Int("gpnetto");
        p.gpmwst = rows.Int("gpmwst");
        p.gpbrutto = rows.Int("gpbrutto");
        p.isTitle = rows.Int("isTitle");
        p.inAuftrag = rows.Int("inAuftrag");
        loaded.push_back(std::move(p));
    }
    if (rows.Failed()) {
        DB_ShowError("Die Angebotspositionen konnten nicht geladen werden!\r");
        return 0;
    }
    list = std::move(loaded);
    return 1;
}

void CalcAngebotPosition(AngebotPosData& p) {
    p.epnettoText = FormatMoney(p.epnetto);
    p.epbruttoText = FormatMoney(p.epbrutto);
    // With the default rounding mode, exact halves go to the even neighbour: 5 times 0.5 is 2.5
    // and gives 2, while 1999 times 2.5 is 4997.5 and gives 4998.
    p.gpnetto = static_cast<int64_t>(std::nearbyint(static_cast<double>(p.epnetto) * p.anzahl));   // half to even
    p.gpmwst = VatFromNet(p.gpnetto, p.epmwst);
    // The line's gross is its rounded net plus tax, not epbrutto times the quantity, so the three
    // line totals add up.
    p.gpbrutto = p.gpnetto + p.gpmwst;
    p.gpnettoText = FormatMoney(p.gpnetto);
    p.gpmwstText = FormatMoney(p.gpmwst);
    p.gpbruttoText = FormatMoney(p.gpbrutto);
}

int CalcAngebotPositions(std::vector<AngebotPosData>& list) {
    for (AngebotPosData& p : list) CalcAngebotPosition(p);
    return 0;
}

// Reads the gpnetto values as they stand, so CalcAngebotPositions must have run since the last
// change. Title lines and positions of other quotes are left out of the sums and of the count.
AngebotSummen SumAngebotPositions(const std::vector<AngebotPosData>& list, int64_t angebotID) {
    AngebotSummen sums;
    std::map<int64_t, int64_t> nettoByRate;
    for (const AngebotPosData& p : list) {
        if (p.angebotID != angebotID || p.isTitle != 0) continue;
        sums.netto += p.gpnetto;
        nettoByRate[p.epmwst] += p.gpnetto;
        ++sums.positionen;
    }
    // Tax is worked out once on the net sum of each rate, not added up from the lines. Lines of
    // 1000 and 500 at 19 and one of 200 at 7 lead to two calculations, on 1500 and on 200. The
    // result can therefore differ from the sum of the gpmwst values in the list.
    for (const auto& [rate, netto] : nettoByRate) sums.mwst += VatFromNet(netto, rate);
    sums.brutto = sums.netto + sums.mwst;
    return sums;
}

// Brings stored totals into line with SumAngebotPositions. A marker in Settings makes later calls
// skip the work. Updates and marker share one savepoint, so either all of them take effect or
// none, and a failed run is tried again on the next call.
bool MendAngebotSummen() {
    constexpr const char* kMarker = "ANGEBOT_MWST_JE_SATZ";
    constexpr const char* kSavepoint = "angebot_summen";
    struct Stored {
        int64_t ID, netto, mwst, brutto;
    };
    // Stays empty when the marker is found, so the loop below has nothing to do and the savepoint
    // is simply released.
    std::vector<Stored> quotes;
    bool done = false;
    bool ok = DB_BeginSavepoint(gDB, kSavepoint);
    if (ok) {
        DbRows marker(gDB, "SELECT COUNT(*) AS n FROM Settings WHERE set_name=?;", {kMarker});
        done = marker.Next() && marker.Int("n") > 0;
        ok = !marker.Failed();
    }
    if (ok && !done) {
        // The quotes are read completely before any is updated, so no UPDATE runs while this query
        // is still stepping through the same table.
        DbRows rows(gDB, "SELECT ID, netto, mwst, brutto FROM Angebote;");
        while (rows.Next()) quotes.push_back({rows.Int("ID"), rows.Int("netto"), rows.Int("mwst"), rows.Int("brutto")});
        ok = !rows.Failed();
    }
    std::vector<AngebotPosData> positions;
    for (const Stored& quote : quotes) {
        if (!ok) break;
        if (!LoadAngebotPositions(quote.ID, positions)) {
            // LoadAngebotPositions has already shown its own message, so this path rolls back and
            // leaves without a second one.
            DB_RollbackSavepoint(gDB, kSavepoint);
            return false;
        }
        CalcAngebotPositions(positions);
        const AngebotSummen sums = SumAngebotPositions(positions, quote.ID);
        // Only quotes whose totals really differ are written.
        if (sums.netto != quote.netto || sums.mwst != quote.mwst || sums.brutto != quote.brutto)
            ok = DB_Update(gDB, "UPDATE Angebote SET netto=?, mwst=?, brutto=? WHERE ID=?;",
                           {sums.netto, sums.mwst, sums.brutto, quote.ID});
    }
    if (ok && !done)
        ok = DB_Update(gDB, "INSERT INTO Settings (set_name, set_value) VALUES (?, '1');", {kMarker});
    if (ok) ok = DB_ReleaseSavepoint(gDB, kSavepoint);
    if (!ok) {
        // The error text is taken before the rollback, since another database call may replace it.
        const std::string error = DB_ErrorText();
        DB_RollbackSavepoint(gDB, kSavepoint);
        gui::MessageRequester("DB Fehler", "Die Summen der Angebote konnten nicht nachgerechnet werden!\r\r" + error,
                              gui::MB_OK | gui::MB_ICONERROR);
    }
    return ok;
}

int FillAngebotPosList(int gadget, int64_t angebotID) {
    // Runs even when the gadget does not exist, so the amounts in gAngebotPosList are current
    // after this call either way.
    CalcAngebotPositions(gAngebotPosList);
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    for (const AngebotPosData& p : gAngebotPosList) {
        // Skipped positions take up no row, so a row number equals the index in gAngebotPosList
        // only while all entries belong to this quote.
        if (p.angebotID != angebotID) continue;
        if (p.isTitle != 0) {
            // A title line fills just the first three columns; it has no amounts and does not
            // enter the totals.
            gui::AddGadgetRow(gadget, -1, {"", p.pos, p.bezeichnung});
            continue;
        }
        const int row = gui::AddGadgetRow(gadget, -1,
                                           {"", p.pos, p.bezeichnung, FormatDecimals(p.anzahl, 3), p.epnettoText + " €",
                                            std::to_string(p.epmwst) + " % ", p.epbruttoText + " €",
                                            p.gpnettoText + " €", p.gpmwstText + " €", p.gpbruttoText + " €"});
        // Columns 4 to 6 hold the unit price as net, rate and gross; counting starts at 0 with the
        // empty first column.
        for (int column = 4; column <= 6; ++column)
            gui::SetGadgetItemColor(gadget, row, gui::COLOR_BACK, kEinzelpreisColour, column);
    }
    // The totals fields are checked separately, so the list can also be filled where they do not
    // exist.
    if (gui::IsGadget(GAD_ANG_NETTO)) {
        const AngebotSummen sums = SumAngebotPositions(gAngebotPosList, angebotID);
        gui::SetGadgetText(GAD_ANG_NETTO, FormatMoney(sums.netto) + " €");
        gui::SetGadgetText(GAD_ANG_MWST, FormatMoney(sums.mwst) + " €");
        gui::SetGadgetText(GAD_ANG_BRUTTO, FormatMoney(sums.brutto) + " €");
    }
    return 0;
}

// Recalculates the preview from the fields and writes only to read-only ones, so the text being
// typed is left alone. Input that cannot be parsed counts as 0 here without a message;
// ApplyAngebotPos is the place that rejects it.
int UpdateAngebotPosPreise() {
    int64_t unitNet = 0;
    if (!ParseMoneyChecked(gui::GetGadgetText(GAD_AP_EP_NETTO), unitNet)) unitNet = 0;
    const int64_t rate = ReadRate();
    double anzahl = 0;
    if (!ParseMengeChecked(gui::GetGadgetText(GAD_AP_ANZAHL), anzahl, ANGEBOT_ANZAHL_STELLEN)) anzahl = 0;
    // A temporary position goes through the same calculation as the real ones, so the preview
    // matches the list while gAngebotPosList stays unchanged until the user applies.
    AngebotPosData line;
    line.epnetto = unitNet;
    line.epmwst = rate;
    line.epbrutto = GrossFromNet(unitNet, rate);
    line.anzahl = anzahl;
    CalcAngebotPosition(line);
    gui::SetGadgetText(GAD_AP_EP_BRUTTO, FormatMoney(line.epbrutto));
    gui::SetGadgetText(GAD_AP_GP_NETTO, line.gpnettoText + " €");
    gui::SetGadgetText(GAD_AP_GP_MWST, line.gpmwstText + " €");
    gui::SetGadgetText(GAD_AP_GP_BRUTTO, line.gpbruttoText + " €");
    return 0;
}

// Returns 1 once the position is in gAngebotPosList and 0 if the right is missing or an input is
// refused. Every check comes before the list is touched, so a refusal leaves no half-filled entry.
// Title lines must pass the same quantity and price checks.
int ApplyAngebotPos(int row, int64_t angebotID) {
    if (CheckRecht(RECHT_ANGEBOTE, 1, 1) != 1) return 0;
    const std::string pos = TrimSpaces(gui::GetGadgetText(GAD_AP_POS));
    const std::string bezeichnung = TrimSpaces(gui::GetGadgetText(GAD_AP_BEZEICHNUNG));
    const std::string text = TrimSpaces(gui::GetGadgetText(GAD_AP_TEXT));
    if (bezeichnung.empty()) {
        ShowHinweis("Bitte geben Sie mindestens eine Bezeichnung für die Angebotsposition ein!", GAD_AP_BEZEICHNUNG);
        return 0;
    }
    double anzahl = 0;
    if (!ParseMengeChecked(gui::GetGadgetText(GAD_AP_ANZAHL), anzahl, ANGEBOT_ANZAHL_STELLEN)) {
        ShowHinweis("Bitte geben Sie eine gültige Anzahl mit höchstens drei Nachkommastellen ein!", GAD_AP_ANZAHL);
        return 0;
    }
    int64_t unitNet = 0;
    if (!ParseMoneyChecked(gui::GetGadgetText(GAD_AP_EP_NETTO), unitNet)) {
        ShowHinweis("Bitte geben Sie einen gültigen Betrag ein!", GAD_AP_EP_NETTO);
        return 0;
    }
    // A row outside the list means a new position, which is appended.
    if (row < 0 || row >= static_cast<int>(gAngebotPosList.size())) {
        gAngebotPosList.emplace_back();
        row = static_cast<int>(gAngebotPosList.size()) - 1;
    }
    // The reference is taken only after the possible append, because growing the vector can move
    // its elements. The entry's ID is kept, so an edited position still belongs to its database
    // row.
    AngebotPosData& p = gAngebotPosList[row];
    p.angebotID = angebotID;
    p.pos = pos;
    p.bezeichnung = bezeichnung;
    p.warenID = SelectGadget_GetValue(GAD_AP_WARE);
    p.anzahl = anzahl;
    p.epnetto = unitNet;
    p.epmwst = ReadRate();
    // The line totals and texts are not refreshed here; they keep their former values until
    // CalcAngebotPositions runs, for example through FillAngebotPosList.
    p.epbrutto = GrossFromNet(unitNet, p.epmwst);
    p.angebotstext = text;
    p.isTitle = gui::GetGadgetState(GAD_AP_TITEL) != 0 ? 1 : 0;
    return 1;
}

// Returns 1 if a position was saved or removed, and 0 after cancelling or if the window could not
// be opened. The caller has to refresh its list after a 1.
int EditAngebotPos(int row, int64_t angebotID) {
    const int window = WIN_ANGEBOT_POS;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 600, 290, "Angebotsposition",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, DialogParentWindow()))
        return 0;
    BuildDialog();
    const bool existing = row >= 0 && row < static_cast<int>(gAngebotPosList.size());
    if (existing) {
        ShowPosition(gAngebotPosList[row]);
        UpdateAngebotPosPreise();
    } else {
        // Any row that does not exist becomes -1, which makes ApplyAngebotPos append; there is
        // nothing to delete yet, so that button is disabled.
        row = -1;
        gui::DisableGadget(GAD_AP_LOESCHEN, true);
    }
    int result = 0;
    {
        bool close = false;
        // The save step is handed to RunEditWindow and also used by the Übernehmen button, so both
        // take the same route. It returns false when an input was refused, and the dialog then
        // stays open for correction.
        const CloseQuestion question{GAD_AP_UEBERNEHMEN, "Die Position", [&] {
            if (ApplyAngebotPos(row, angebotID) == 1) result = 1;
            return result == 1;
        }};
        RunEditWindow(window, question, [&](int) {
            const int gadget = gui::EventGadget();
            const int type = gui::EventType();
            switch (gadget) {
            case GAD_AP_ANZAHL:
            case GAD_AP_EP_NETTO:
            case GAD_AP_EP_MWST:
                if (type == gui::ET_LOST_FOCUS || type == gui::ET_CHANGE) UpdateAngebotPosPreise();
                break;
            case GAD_AP_WARE:
                // Clicks count only on the button part of the goods field.
                if ((type == gui::ET_LEFT_CLICK || type == gui::ET_RIGHT_CLICK) && SelectGadget_IsButtonHit(gadget))
                    OnWareClick(type);
                break;
            case GAD_AP_UEBERNEHMEN: close = question.save(); break;
            case GAD_AP_LOESCHEN:
                // If the removal is refused, for instance for lack of the right, the dialog stays
                // open and the position stays in the list.
                if (existing && RemovePosition(row)) {
                    result = 1;
                    close = true;
                }
                break;
            case GAD_AP_ABBRECHEN: close = true; break;
            default: break;
            }
            return !close;
        }, gui::MODAL_GADGETS);
    }
    // Released while its window still exists; the window itself may already be gone by then, hence
    // the check before closing it.
    SelectGadget_Free(GAD_AP_WARE);
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    return result;
}
