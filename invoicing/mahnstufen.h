// Dunning levels: the table `mahnstufen`, the administration window "Mahnstufen bearbeiten" with its
// level dialog, the ranks 1..n and the chooser "Mahnstufe auswählen". OpenMahnstufenWindow and
// ChooseMahnstufe are in the table of invoicing/invoicing.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MahnstufeData {
    int64_t ID = 0;             // 0 when not found
    std::string bezeichnung;
    std::string gebuehr;        // fee rule as typed: "", "5,00 €", "10 %"
    int64_t vorlageID = 0;      // template document, 0 = none
    int64_t rank = 0;
    std::string vorlageName;    // filled by LoadMahnstufeList only
};

// ID 0 when no such level (a failed query shows "DB Fehler").
std::unique_ptr<MahnstufeData> LoadMahnstufe(int64_t mahnstufeID);
// Appends every level by rank; false (after "DB Fehler") when the query failed.
bool LoadMahnstufeList(std::vector<MahnstufeData>& list);
int FillMahnstufeList(int gadget, const std::vector<MahnstufeData>& list);
// Highest rank, 0 when there is none.
int64_t GetMahnstufeMaxRank();
// The level dialog: 1 when the level was saved or deleted.
int EditMahnstufe(int64_t mahnstufeID);
// Reads the dialog; 1 saved. A new level and its rank are written together.
int SaveMahnstufe(int64_t mahnstufeID);
// 1 when deleted and the others renumbered 1..n, all in one; 0 when refused or failed (nothing changed).
int DeleteMahnstufe(int64_t mahnstufeID);
// Moves row from onto row to (0-based) and writes the ranks 1..n of the whole list in one; 1 when
// done, 0 when nothing was to do or the write failed (then the stored ranks are unchanged).
int MoveMahnstufe(std::vector<MahnstufeData>& list, int from, int to);
// The owner of a dialog of the dunning and report windows: the active window, else the main window.
int DunningDialogParent();
