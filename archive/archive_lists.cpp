// The document lists of an address or project window, and the document-type combos.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/db.h"
#include "platform/gui/gui_gadgets.h"
#include "users/master_types.h"

namespace {

// Fills gRecordDokumentList with the documents of one address or project, highest ID first, and
// offers the document types in a combo. Both loaders share that one list, so a call replaces what
// the one before it loaded, and an ID of zero or less leaves it empty.
void LoadRecordDokumente(const std::string& column, int64_t id) {
    gRecordDokumentList.clear();
    if (id <= 0) return;
    if (!QueryDokumente("Dok_Archiv." + column + "=? ORDER BY Dok_Archiv.ID DESC;", {id}, gRecordDokumentList))
        DB_ShowError("Die DMS-Daten konnten nicht geladen werden!");
}

}  // namespace

int LoadAdresseDokumente(int64_t adrID) {
    LoadRecordDokumente("kundenID", adrID);
    return 0;
}

int LoadProjektDokumente(int64_t projID) {
    LoadRecordDokumente("projID", projID);
    return 0;
}

void FillDokumentTypCombo(int gadget) {
    if (!gui::IsGadget(gadget)) return;
    gui::ClearGadgetItems(gadget);
    gui::AddGadgetItem(gadget, -1, "keine Auswahl");
    // Type ID 0 stands for no choice; the row is preselected below.
    gui::SetGadgetItemData(gadget, 0, 0);
    for (const auto& [typID, name] : TypeEntriesByName(gDokumentTypMap)) {
        const int row = gui::AddGadgetItem(gadget, -1, name);
        gui::SetGadgetItemData(gadget, row, typID);
    }
    gui::SetGadgetState(gadget, 0);
}
