// Invoicing: goods, outgoing and incoming invoices, dunning and quotes with their lists on the main
// window, and the operations that other parts call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/operations.h"

struct DashboardItemData;

extern int64_t gPeriodFrom;   // custom invoice period, yyyymmdd
extern int64_t gPeriodTo;
extern int gRechnungSortColumn;
extern int gWareSortColumn;

// Invoice status values of the column `status`.
constexpr int64_t RECHNUNG_OFFEN = 0;
constexpr int64_t RECHNUNG_BEZAHLT = 1;
constexpr int64_t RECHNUNG_GEMAHNT = -1;

// One dunning letter of an invoice: the columns of `mahnungen` and the list texts.
struct MahnungData {
    int64_t ID = 0;
    int64_t reID = 0;
    std::string bezeichnung;
    std::string gebuehr;          // the fee as stored
    int64_t vorlageID = 0;
    int64_t rank = 0;
    int64_t createDateISO = 0;
    int64_t faelligZumISO = 0;
    int64_t mahnBetrag = 0;       // cents
    int64_t archivID = 0;
    int64_t adrID = 0;
    int64_t projID = 0;
    int64_t docType = 0;
    int64_t dmsZweig = 0;
    std::string betragText;       // money text without currency, "" when mahnBetrag <= 0
    std::string datumText;        // dd.mm.yyyy of createDateISO
    std::string faelligText;      // dd.mm.yyyy of faelligZumISO
};

// One outgoing invoice: the columns of `Rechnungen`, its display texts and its dunning letters.
struct RechnungData {
    int64_t ID = 0;
    std::string renr;
    int64_t re_datum = 0;        // yyyymmdd
    int64_t adrID = 0;
    int64_t netto_cent = 0;
    int64_t mwst = 0;            // VAT rate in percent
    int64_t positionen = 0;
    int64_t projID = 0;
    int64_t status = RECHNUNG_OFFEN;
    int64_t archivID = 0;
    std::string kst;
    int64_t brutto_cent = 0;
    std::string nettoText, bruttoText;   // with " €"
    int64_t hidden = 0;                  // 1 while the search hides it
    std::string adresseName;
    std::string projektName;
    std::string datumText;       // dd.mm.yyyy
    std::string statusText;      // "offen", "bezahlt" or "gemahnt"
    std::string dokumentPfad;    // file to import into the archive on save
    int64_t zaehlerID = 0;       // counter whose proposal the invoice window showed
    std::string zaehlerVorschlag;
    std::vector<MahnungData> mahnungen;   // ascending by ID
};
// The outgoing invoices of the invoice page's period.
extern std::vector<RechnungData> gRechnungList;
// One position of an outgoing invoice: a row of `Rechnung_Pos`.
struct RechnungPosData {
    int64_t ID = 0;             // 0 until saved
    int64_t tempKey = 0;        // key of an unsaved position (from a counter); 0 for loaded ones
    int64_t warenID = 0;        // goods; below 1 free text
    std::string bezeichnung;
    double menge = 0;
    int64_t netto_cent = 0;     // the whole line
    int64_t mwst = 0;           // percent
    int64_t posNr = 0;          // 1-based place when loaded; 0 for positions added in the window
};
// The positions of the invoice being edited (or of the invoice whose table a letter writes).
extern std::vector<RechnungPosData> gRechnungPosList;
// One incoming invoice: the columns of `Rechnungen_In` and the list texts.
// The stored columns of an incoming invoice, in the table's order.
struct EingangsrechnungRow {
    int64_t ID = 0;
    std::string renr;
    int64_t datumISO = 0;        // yyyymmdd
    int64_t adrID = 0;
    std::string bezeichnung;
    int64_t netto = 0;           // cents, as typed
    int64_t mwst = 0;            // percent, as typed
    int64_t brutto = 0;          // cents, as typed
    int64_t projID = 0;
    int64_t archivID = 0;
    int64_t drIntervallMonat = 0;   // 0 = not recurring, else 1 to 12
    int64_t drEndDatumISO = 0;      // 0 = no end
    std::string kst;
    std::string adrNoID;         // free supplier: Firma|Name|Vorname|Anschrift|PLZ|Ort|Land, or ""
};

// An incoming invoice of the page's list: the stored columns and the list's texts.
struct EingangsrechnungData : EingangsrechnungRow {
    std::string dokumentPfad;    // file to import on the next save
    int64_t newFlag = 0;         // 1 once a new invoice was saved
    std::string datumText, nettoText, bruttoText;
    std::string adresseName, projektName;   // "" until the list fills them
    std::string intervallText;   // "-" or "alle N Monate"
};

// Quote status values.
constexpr int64_t ANGEBOT_OFFEN = 0;
constexpr int64_t ANGEBOT_BESTAETIGT = 1;
constexpr int64_t ANGEBOT_ABGELEHNT = -1;

// One quote: the columns of `Angebote` and its display texts.
struct AngebotData {
    int64_t ID = 0;
    std::string titel;
    std::string nummer;
    int64_t datumISO = 0;
    int64_t adrID = 0;
    int64_t projID = 0;
    int64_t netto = 0;           // cents
    int64_t mwst = 0;            // VAT amount in cents
    int64_t brutto = 0;
    int64_t positionen = 0;      // priced positions
    int64_t status = ANGEBOT_OFFEN;
    std::string datumText;       // dd.mm.yyyy
    std::string adresseName, projektName;
    std::string nettoText, mwstText, bruttoText;   // with " €"
    int64_t hidden = 0;          // 1 while the search hides it
};

// One position of a quote: the columns of `Angebote_data` and its money texts (without currency).
struct AngebotPosData {
    int64_t ID = 0;              // 0 until saved
    int64_t angebotID = 0;
    std::string pos, bezeichnung, angebotstext;
    int64_t warenID = 0;
    double anzahl = 0;
    int64_t epnetto = 0, epmwst = 0, epbrutto = 0;   // unit net, rate in percent, unit gross
    int64_t gpnetto = 0, gpmwst = 0, gpbrutto = 0;   // line totals
    int64_t isTitle = 0;
    int64_t inAuftrag = 0;       // carried unchanged
    std::string epnettoText, epbruttoText, gpnettoText, gpmwstText, gpbruttoText;
    std::string fehlerText;      // error of the last failed write
};

// 0 outgoing invoices shown, 1 incoming invoices.
extern int gRechnungListMode;
extern std::vector<EingangsrechnungData> gEingangsrechnungList;

// Everything but FindEingangsrechnung is filled in when the invoicing modules land.
#define INVOICING_OPERATIONS(OP, FN)                                                                \
    FN(int, LoadWareList, ())                                                                       \
    OP(int, LoadRechnungList, ())                                                                   \
    FN(int, FillWareList, (int gadget))                                                             \
    OP(int, FillRechnungList, ())                                                                   \
    /* Header sort callbacks. */                                                                    \
    FN(void, SortWareList, (int64_t gadget, int64_t column, int64_t direction))                     \
    FN(void, SortRechnungList, (int64_t gadget, int64_t column, int64_t direction))                 \
    FN(void, SortAngebotList, (int64_t gadget, int64_t column, int64_t direction))                  \
    /* Painter of the dashboard tile "Rechnungen". */                                               \
    FN(int, PaintRechnungTile, (DashboardItemData& tile))                                           \
    OP(int, EditWare, (int64_t wareID))                                                             \
    OP(int, DeleteWare, (int64_t wareID))                                                           \
    /* 1 when saved or deleted; rechnungID 0 = new, preset with adrID and projID. */                \
    OP(int, EditRechnung, (int64_t rechnungID, int64_t adrID, int64_t projID))                      \
    OP(int, DeleteRechnung, (int64_t rechnungID))                                                   \
    /* The invoice of gRechnungList, else one loaded and kept until the next LoadRechnungList;      \
       nullptr when no row has the ID. */                                                           \
    OP(RechnungData*, FindRechnung, (int64_t rechnungID))                                           \
    /* An owned record with its letters; ID 0 when no row has the ID. */                            \
    OP(std::unique_ptr<RechnungData>, LoadRechnung, (int64_t rechnungID))                           \
    /* Replaces gRechnungPosList by the invoice's positions in ID order (none for an ID below 1). */ \
    OP(int, LoadRechnungPositions, (int64_t rechnungID))                                            \
    /* The invoice and position placeholders of a letter's invoice table filled in; a null record  \
       leaves the text unchanged. */                                                                \
    FN(std::string, ReplaceRechnungPlatzhalter, (const std::string& text, const RechnungData* rechnung)) \
    FN(std::string, ReplaceRechnungPosPlatzhalter, (const std::string& text, const RechnungPosData* position)) \
    /* "renr | date[ | gross] | address" (mode 1 with the gross); "Datensatz nicht gefunden!". */     \
    FN(std::string, GetRechnungCaption, (int64_t rechnungID, int mode))                             \
    /* The pick list "Rechnung auswählen": the chosen ID, preselectedID when cancelled. */           \
    OP(int64_t, ChooseRechnung, (int64_t preselectedID))                                            \
    /* 1 when saved or deleted: (invoice, level, 0) new, (0, 0, mahnungID) existing. */             \
    OP(int, EditMahnung, (int64_t rechnungID, int64_t mahnstufeID, int64_t mahnungID))              \
    /* A record whose ID is 0 when no such letter exists. */                                        \
    OP(std::unique_ptr<MahnungData>, LoadMahnung, (int64_t mahnungID))                              \
    /* The chosen dunning level, preselectedID when cancelled. */                                   \
    OP(int64_t, ChooseMahnstufe, (int64_t preselectedID))                                           \
    OP(int, OpenMahnstufenWindow, ())                                                               \
    OP(int, EditEingangsrechnung, (int64_t eingangsrechnungID))                                     \
    /* 1 when confirmed; a null record does nothing. */                                             \
    OP(int, DeleteEingangsrechnung, (EingangsrechnungData* record))                                 \
    /* The record in gEingangsrechnungList, nullptr when it is not there. */                        \
    OP(EingangsrechnungData*, FindEingangsrechnung, (int64_t eingangsrechnungID))                   \
    /* nullptr reloads the whole list of the chosen period. */                                      \
    OP(int, LoadEingangsrechnungen, (EingangsrechnungData* record))                                 \
    OP(int, FillEingangsrechnungList, (int gadget, std::vector<EingangsrechnungData>& list))        \
    OP(int, ToggleRechnungLists, ())                                                                \
    OP(int, OpenEuerDialog, ())                                                                     \
    /* The chosen dunning letter of the invoice, preselectedID when cancelled. */                    \
    OP(int64_t, ChooseMahnung, (int64_t preselectedID, int64_t rechnungID))                         \
    /* name, or name + " | " + amount; "Datensatz nicht gefunden" for a missing letter. */        \
    FN(std::string, GetMahnungCaption, (int64_t mahnungID, int nameOnly))                           \
    OP(int, OpenZaehlerListWindow, ())                                                              \
    /* Counters: the number made from a pattern, a value text and a width (today from the clock). */ \
    FN(std::string, FormatZaehler, (const std::string& pattern, const std::string& valueText, int64_t preZeros)) \
    /* The number the counter would issue now; "" for an ID below 1 or a missing counter. */      \
    FN(std::string, GetZaehlerNextText, (int64_t zaehlerID))                                        \
    /* Raises the stored value by one where it is above 0. */                                      \
    FN(void, IncrementZaehler, (int64_t zaehlerID))                                                 \
    /* The counter assigned to ZAEHLER_RECHNUNG or ZAEHLER_ANGEBOT; 0 when none. */                \
    FN(int64_t, FindZaehlerFor, (int64_t isFor))                                                    \
    /* The counter of that (trimmed) name, the last row when several; 0 when none. */             \
    FN(int64_t, FindZaehlerByName, (const std::string& name))                                       \
    /* The dunning letter's placeholders in the text replaced; other texts unchanged. */           \
    FN(std::string, ReplaceMahnungPlatzhalter, (const std::string& text, const MahnungData& mahnung)) \
    /* The quote's caption (mode 1: for a dashboard tile). */                                     \
    OP(std::string, GetAngebotCaption, (int64_t angebotID, int mode))                               \
    OP(int, EditAngebot, (int64_t angebotID))                                                       \
    /* 1 when deleted. */                                                                           \
    OP(int, DeleteAngebot, (int64_t angebotID))                                                     \
    /* The quote, nullptr when it does not exist. */                                                \
    OP(AngebotData*, FindAngebot, (int64_t angebotID))                                              \
    OP(int, LoadAngebotList, ())                                                                    \
    OP(int, FillAngebotList, (int gadget))                                                          \
    OP(int, CreateAngebotSchreiben, (int64_t angebotID, int64_t adrID, int64_t projID))             \
    /* An owned record; ID 0 when no row has the ID. */                                            \
    FN(std::unique_ptr<AngebotData>, LoadAngebot, (int64_t angebotID))                              \
    /* The chooser "Angebot auswählen": the chosen ID, preselectedID when nothing was chosen. */    \
    OP(int64_t, ChooseAngebot, (int64_t preselectedID))                                             \
    /* Replaces list by the quote's stored positions (ID below 1: empties it); 1 loaded, 0 failed. */ \
    FN(int, LoadAngebotPositions, (int64_t angebotID, std::vector<AngebotPosData>& list))           \
    /* Line totals and money texts of every position. */                                            \
    FN(int, CalcAngebotPositions, (std::vector<AngebotPosData>& list))                              \
    /* Once per database, in one transaction: quotes stored before their VAT was taken per rate get  \
       the totals their window shows. false when that failed (after a message; tried again next start). */ \
    FN(bool, MendAngebotSummen, ())                                                                 \
    /* The quote's / position's placeholders replaced; null leaves the text unchanged. */            \
    FN(std::string, ReplaceAngebotPlatzhalter, (const std::string& text, const AngebotData* angebot)) \
    FN(std::string, ReplaceAngebotPosPlatzhalter, (const std::string& text, const AngebotPosData* position)) \
    /* The new invoice's ID, 0 when none was made. */                                               \
    FN(int64_t, CreateRechnungFromAngebot, (int64_t angebotID))                                     \
    /* text already in lower case; 1 when it was empty. */                                          \
    FN(int, FilterWareList, (const std::string& text))                                              \
    FN(int, FilterRechnungList, (const std::string& text))                                          \
    FN(int, FilterAngebotList, (const std::string& text))

ORVANE_DECLARE_FUNCTIONS(INVOICING_OPERATIONS)
