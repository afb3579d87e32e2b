// Gadget events of the main window: a click in the module bar, on a list or on a page's gadgets
// becomes one operation of the subsystem that owns the record, with the record's ID taken from the
// selected list row. The calls into other subsystems go through their seams (g...Ops), so that tests
// can see which operation runs with which arguments. DispatchMainGadgetEvent is in app_operations.h.
#pragma once

#include <cstdint>

#include "app/app_operations.h"



inline constexpr const char* VENDOR_WEB_ADDRESS = "https://www.orvane.de";
inline constexpr const char* VENDOR_CONTACT_MAILTO = "mailto:info@orvane.de";


// The selected row's item data, 0 when no row is selected.
int64_t SelectedRowID(int list);
// The item data of the chosen entry of GAD_MAIL_ACCOUNT, 0 when none is chosen.
int64_t ChosenMailAccount();
