#include "activities/activities.h"

#include "core/db.h"
#include "platform/gui/gui_draw.h"
#include "users/master_types.h"

std::vector<TableLabelData> gVerlaufLinkTables;
int gDashboardDragIndex = -1;

int LoadVerlaufTypen() {
    for (const VerlaufTypData& typ : gVerlaufTypen)
        if (typ.image && gui::IsImage(typ.image)) gui::FreeImage(typ.image);
    gVerlaufTypen.clear();
    bool failed = !DB_Query(gDB, "SELECT * FROM verlauf_typs ORDER BY bezeichnung ASC;");
    if (!failed) {
        while (DB_NextRow(gDB)) gVerlaufTypen.push_back({DB_GetInt(gDB, 0), DB_GetText(gDB, 1), DB_GetText(gDB, 2), 0});
        failed = DB_QueryFailed(gDB);
        DB_Finish(gDB);
    }
    if (failed) {
        gVerlaufTypen.clear();
        DB_ShowError("Der Verlaufs-Typen konnten nicht geladen werden!\r");
        return 0;
    }
    for (VerlaufTypData& typ : gVerlaufTypen) typ.image = LoadTagIcon(typ.iconFile);
    return 0;
}

