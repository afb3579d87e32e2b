#include "app/app_operations.h"

#include "app/gadget_dispatch.h"
#include "app/menu_dispatch.h"
#include "app/page_switching.h"
#include "app/process_watch_questions.h"
#include "app/reload.h"
#include "app/search_window.h"
#include "app/settings_window.h"
#include "app/toolbar_config.h"

ORVANE_DEFINE_OPERATIONS(AppOperations, gAppOps, kAppOperations, APP_OPERATIONS)
