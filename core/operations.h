// Each subsystem lists the operations that other parts call in one table (an X-macro of return type,
// name and parameters) in its header, which declares them as plain functions. Code below app calls
// them directly. The entries marked OP are those the main window's loop, menus, gadgets and named
// actions call: app gathers them into its one dispatch table (app/app_operations.h), which its tests
// fill with recorders. Those marked FN are not in that table.
#pragma once

#define ORVANE_DECLARE_OPERATION(ret, name, params) ret name params;
#define ORVANE_OPERATION_FIELD(ret, name, params) ret(*name) params;
#define ORVANE_OPERATION_ADDRESS(ret, name, params) &::name,
#define ORVANE_NOT_IN_SEAM(ret, name, params)

// In the header: the declarations of every operation in the list.
#define ORVANE_DECLARE_FUNCTIONS(LIST) LIST(ORVANE_DECLARE_OPERATION, ORVANE_DECLARE_OPERATION)
