// The invoice window and its position dialog, and the save and delete behind their buttons.
// EditRechnung, DeleteRechnung, LoadRechnungPositions and gRechnungPosList are in invoicing.h.
#pragma once

#include <cstdint>
#include <vector>

#include "core/row_guard.h"
#include "invoicing/invoicing.h"

// Refills the positions list of the open invoice window from gRechnungPosList. 0.
int FillRechnungPosList();
// Shows the positions' sum in the Netto field (read-only while positions exist) and the gross. 0.
int SumRechnungPositions();
// The position dialog for a position key (0 new, the ID of a saved one, -tempKey of an unsaved one):
// 1 when a position was applied or taken out of the window.
int EditRechnungPos(int64_t key);
// Writes the dialog's checked fields into the position (appends one for key 0): 1, or 0 after a refusal.
int ApplyRechnungPos(int64_t key);
// Takes the position out of the window's list; the save deletes its stored row. 1, 0 for key 0.
int DeleteRechnungPos(int64_t key);
RechnungPosData* FindRechnungPos(int64_t positionID);
RechnungPosData* FindRechnungPosByKey(int64_t tempKey);
// The key under which the window lists a position.
int64_t RechnungPosKey(const RechnungPosData& position);

// Writes what the invoice window shows, all or nothing: 1 when saved, 0 after a refusal or a
// failure (the window keeps what was typed).
int SaveRechnung(int64_t rechnungID, RechnungData& record);

// What the invoice window's save writes: the invoice row and its positions; and those rows as the
// open window loaded or last saved them (ID 0: none).
const std::vector<GuardedRows>& RechnungSavedRows();
extern RowSnapshot gRechnungStored;
// Loads the stored invoice into the open window again, over what was typed.
void ShowStoredRechnung();
