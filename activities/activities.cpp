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
    DbRows rows(gDB, "SELECT * FROM verlauf_typs ORDER BY bezeichnung ASC;");
    while (rows.Next()) gVerlaufTypen.push_back({rows.Int("ID"), rows.Text("bezeichnung"), rows.Text("iconFile"), 0});
    if (rows.Failed()) {
        gVerlaufTypen.clear();
        DB_ShowError("Der Verlaufs-Typen konnten nicht geladen werden!\r");
        return 0;
    }
    for (VerlaufTypData& typ : gVerlaufTypen) typ.image = LoadTagIcon(typ.iconFile);
    return 0;
}

