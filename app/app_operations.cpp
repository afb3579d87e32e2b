/*
 * Expands the operation lists a second time, as initializers for the struct declared from the same
 * lists, so both keep the same order; gDispatch starts as a copy.
 */
#include "app/app_operations.h"

#include "app/gadget_dispatch.h"
#include "app/menu_dispatch.h"
#include "app/page_switching.h"
#include "app/process_watch_questions.h"
#include "app/reload.h"
#include "app/sample_data.h"
#include "app/search_window.h"
#include "app/settings_window.h"
#include "app/toolbar_config.h"

#define ORVANE_DISPATCH_ADDRESSES(LIST) LIST(ORVANE_OPERATION_ADDRESS, ORVANE_NOT_IN_SEAM)
constexpr DispatchOperations kDispatch{ORVANE_DISPATCH_LISTS(ORVANE_DISPATCH_ADDRESSES)};
#undef ORVANE_DISPATCH_ADDRESSES
DispatchOperations gDispatch = kDispatch;
