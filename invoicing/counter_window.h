// The window "Zählerliste" and the counter dialog: listing counters, editing one, assigning it to
// invoices or quotes. Saving, deleting and assigning need the full settings right.
#pragma once

#include <cstdint>

// Refills the counter list from gZaehlerList; any other gadget is only cleared. 0.
int FillZaehlerList(int gadget);
// Assigns the counter to a document kind (ZAEHLER_*): 1 when written; 0 when another counter holds
// the kind ("Hinweis"), the write failed or the user may not change settings.
int SetZaehlerZuordnung(int64_t zaehlerID, int64_t isFor);
// The counter dialog for a counter, 0 for a new one. 0.
int EditZaehler(int64_t zaehlerID);
// Saves the open dialog's fields: 1 when saved.
int SaveZaehler(int64_t zaehlerID);
// Asks and deletes: 1 when the user confirmed.
int DeleteZaehler(int64_t zaehlerID);
// Shows the number the dialog's fields make in its preview field.
void UpdateZaehlerVorschau();
