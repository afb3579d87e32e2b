// Goods and stock: the goods list of the goods page with its sorts, groups and search, the goods
// dialog, the guarded delete, the chooser "Ware auswählen", the goods combo and the stored stock.
// LoadWareList, FillWareList, SortWareList, FilterWareList, EditWare and DeleteWare are in invoicing.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WareData {
    int64_t ID = 0;
    std::string bezeichnung;
    int64_t netto_cent = 0;
    int64_t mwst = 0;          // percent
    int64_t menge = 0;         // stock; below 0: no stock kept
    std::string beschreibung;
    int64_t ImgArchivID = 0;
    int64_t brutto_cent = 0;
    std::string nettoText;     // with " €"
    std::string bruttoText;
    int64_t hidden = 0;        // 1 while the search hides it
};

// Every goods item in name order (or the order of the last sort).
extern std::vector<WareData> gWareList;

// The live element of gWareList, nullptr when none has the ID.
WareData* FindWare(int64_t wareID);
// Fills a combo with every goods item of gWareList, hidden ones too: name as text, ID as item data.
void FillWareCombo(int gadget);
// Saves the goods dialog's fields: 1 when saved; 0 after a refusal or a failure.
int SaveWare(int64_t wareID);
// Shows the gross of the dialog's net and rate fields.
void UpdateWareBrutto();
// The chooser "Ware auswählen": the chosen ID, preselectedID when nothing was chosen.
int64_t ChooseWare(int64_t preselectedID);
// The stored stock; -1 for an ID below 1, unknown goods and a failed query.
double GetWareMenge(int64_t wareID);
// Writes the stock rounded half to even: 1 when written, 0 for an ID below 1 or a failure.
int SetWareMenge(int64_t wareID, double menge);
