// Menu events of the main window: an item of a list's popup becomes one operation of the subsystem
// that owns the record, with the record's ID taken from the selected row of that list; letters,
// replies and forwards get their presets here. The calls into other subsystems go through their
// seams (g...Ops), so that tests can see which operation runs with which arguments.
// DispatchMainMenuEvent is in app_operations.h.
#pragma once

#include "app/app_operations.h"



