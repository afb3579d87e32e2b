/*
 * Defines the shared list of linkable tables and the drag index.
 */
#include "activities/activities.h"

#include "core/db.h"
#include "platform/gui/gui_draw.h"
#include "users/master_types.h"

std::vector<TableLabelData> gVerlaufLinkTables;
int gDashboardDragIndex = -1;

