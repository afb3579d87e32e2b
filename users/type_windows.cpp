/*
 * Runs one window for editing any of the seven type tables, plus the chooser for icon files. A
 * kind number selects the layout, the SQL table and the loader, so the window code itself hardly
 * knows which table it shows. ShowTypeWindow hands SaveTyp and DeleteTyp to the row editor; both
 * write to the database, then reload the in-memory copy and refill the list from it. The lists
 * therefore show what was stored, not what was typed. FillMarkierungList and FillMarkierungCombo
 * also serve gadgets outside this window.
 */
#include "core/helpers.h"
#include "users/type_windows.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "core/db.h"
#include "core/help.h"
#include "core/record_kinds.h"
#include "core/numbers/gadgets_types.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/gui/gui_modal.h"
#include "users/master_types.h"
#include "users/rights.h"
#include "widgets/row_edit.h"

namespace {

struct TypeColumn {
    const char* title;
    int width;
};

// One entry per kind. The delete statement in followUp takes a single parameter, the ID of the
// deleted type.
struct TypeWindowLayout {
    const char* title;
    int width;                         // of the window; the list is 10 px narrower
    int list;
    std::vector<TypeColumn> columns;   // after the untitled icon column
    const char* followUp;              // run with the deleted ID in the delete's transaction; nullptr: none
    bool reloadAll;                    // a delete reloads all data
    bool help;                         // the window's gadgets carry help pages
};

// Indexed by kind without a check, so callers test ValidKind first. The entries must keep the
// order of TypeTables and of the loaders in ReloadKind. The reference stays valid for the whole
// run, as the array is static.
const TypeWindowLayout& Layout(int kind) {
    static const std::array<TypeWindowLayout, TYPE_KIND_COUNT> layouts = {{
        {"Adress-Typen", 310, GAD_ADRESS_TYP_LIST, {{"Adress-Typ", 220}},
         "UPDATE Kunden SET kundentypID=0 WHERE kundentypID=?;", true, true},
        {"Adressen Markierungs-Felder", 410, GAD_MARKIERUNG_LIST, {{"Bezeichnung", 180}, {"Datei", 180}},
         "UPDATE Kunden SET kundentagID=0 WHERE kundentagID=?;", true, true},
        // Documents, history entries and action assignments keep the IDs of deleted types.
        {"Dokumenten-Typen", 410, GAD_DOKUMENT_TYP_LIST, {{"Bezeichnung", 300}}, nullptr, false, false},
        {"Projekt-Typen", 310, GAD_PROJEKT_TYP_LIST, {{"Projekt-Typ", 220}},
         "UPDATE Projekte SET proj_typ=0 WHERE proj_typ=?;", true, false},
        {"Adress-Verknüpfungen - Typen", 310, GAD_ADRLINK_TYP_LIST, {{"Adress-Verknüpfung", 220}},
         "DELETE FROM LinkTbl_AdrLink WHERE adrLinkID=?;", true, true},
        // Appointments keep theirs: for them the column is the done flag.
        {"Aufgaben - Status", 310, GAD_AUFGABE_STATUS_LIST, {{"Aufgaben-Status", 220}},
         "UPDATE Termine SET aufgabeStatus=0 WHERE aufgabeStatus=? AND isAufgabe=1;", true, false},
        {"Aktivitäten - Typen", 410, GAD_VERLAUF_TYP_LIST, {{"Bezeichnung", 180}, {"Icon-Datei", 180}}, nullptr,
         false, false},
    }};
    return layouts[kind];
}

bool ValidKind(int kind) { return kind >= 0 && kind < TYPE_KIND_COUNT; }

const TypeTableInfo& Table(int kind) { return TypeTables()[kind]; }

// Runs the loader of this one kind, which replaces its map or vector. Pointers and image numbers
// taken from the old content are void afterwards.
void ReloadKind(int kind) {
    static const std::array<int (*)(), TYPE_KIND_COUNT> loaders = {
        LoadAdressTypen, LoadMarkierungen, LoadDokumentTypMap, LoadProjektTypen,
        LoadAdrLinkTypen, LoadAufgabeStatus, LoadVerlaufTypen};
    loaders[kind]();
}

int64_t RowColour(int row) { return gRowColors[row % 2]; }

// A number whose image has been freed in the meantime becomes 0, so the row appears without an
// icon.
int ImageIfLoaded(int image) { return image && gui::IsImage(image) ? image : 0; }

// The record ID travels as item data, so a row can be traced to its record whatever its place in
// the list. The row number serves only the alternating background colour.
void AddRow(int list, int row, const gui::ListCells& cells, int image, int64_t id, bool coloured) {
    const int item = gui::AddGadgetRow(list, -1, cells, image);
    gui::SetGadgetItemData(list, item, id);
    if (coloured) gui::SetGadgetItemColor(list, item, gui::COLOR_BACK, RowColour(row));
}

// Marks and history types have no plain name map and give nullptr; FillTypeList deals with both
// before it dereferences the result.
const std::map<std::string, std::string>* NameMap(int kind) {
    switch (kind) {
    case TYPE_ADRESS_TYP: return &gAdressTypen;
    case TYPE_DOKUMENT_TYP: return &gDokumentTypMap;
    case TYPE_PROJEKT_TYP: return &gProjektTypen;
    case TYPE_ADRLINK_TYP: return &gAdrLinkTypen;
    case TYPE_AUFGABE_STATUS: return &gAufgabeStatus;
    default: return nullptr;
    }
}

// Only ".png" files, in any letter case; by name with A to Z folded, as the lists sort.
bool ReadIconFolder(const std::string& folder, std::vector<std::string>& files) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // Only a folder that cannot be opened counts as unreadable. An error further on ends the
    // listing, and the files found up to then are still offered.
    if (error) return false;
    auto fold = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        if (!it->is_regular_file(error)) continue;
        const std::string name = it->path().filename().string();
        // The length test excludes a file called just .png, which has no name before the ending.
        if (name.size() > 4 && fold(name.substr(name.size() - 4)) == ".png") files.push_back(name);
    }
    std::sort(files.begin(), files.end(), [&](const std::string& a, const std::string& b) {
        const std::string fa = fold(a), fb = fold(b);
        // Names that differ only in case fall back to byte order, so A.png always comes before
        // a.png and the order does not depend on the file system.
        return fa != fb ? fa < fb : a < b;
    });
    return true;
}

}  // namespace

// Serves two gadgets: the editing list in name order with file names and row colours, and the
// chooser in ID order. For another gadget number the list is only emptied. withNone matters to the
// chooser alone.
int FillMarkierungList(int gadget, int withNone) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    int row = 0;
    if (gadget == GAD_MARKIERUNG_LIST) {
        for (const MarkierungData* mark : MarkierungenByName())
            AddRow(gadget, row++, {"", mark->name, mark->tag_file}, ImageIfLoaded(mark->image), mark->ID, true);
    } else if (gadget == GAD_MARKIERUNG_CHOOSER_LIST) {
        // The extra row carries ID 0, the same value that records without a mark hold after
        // DeleteTyp.
        if (withNone == 1) AddRow(gadget, row++, {"", "keine Auswahl"}, 0, 0, false);
        for (const MarkierungData* mark : MarkierungenById())
            AddRow(gadget, row++, {"", mark->name}, ImageIfLoaded(mark->image), mark->ID, false);
    }
    return 0;
}

int FillMarkierungCombo(int gadget) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    int item = gui::AddGadgetItem(gadget, -1, "keine Auswahl");
    // Callers read the choice from the item data, not from the item index, so this entry needs its
    // 0 as well.
    gui::SetGadgetItemData(gadget, item, 0);
    for (const MarkierungData* mark : MarkierungenByName()) {
        item = gui::AddGadgetItem(gadget, -1, mark->name, ImageIfLoaded(mark->image));
        gui::SetGadgetItemData(gadget, item, mark->ID);
    }
    return 0;
}

int FillTypeList(int kind) {
    if (!ValidKind(kind)) return 0;
    const int list = Layout(kind).list;
    if (kind == TYPE_MARKIERUNG) return FillMarkierungList(list, 0);
    // The list exists only while its window is open; without it there is nothing to fill.
    if (!gui::IsGadget(list)) return 0;
    gui::ClearGadgetItems(list);
    int row = 0;
    if (kind == TYPE_VERLAUF_TYP) {
        // The loader already delivers these in name order, unlike the maps below, which are
        // ordered by the ID as text.
        for (const VerlaufTypData& typ : gVerlaufTypen)
            AddRow(list, row++, {"", typ.bezeichnung, typ.iconFile}, ImageIfLoaded(typ.image), typ.ID, true);
        return 0;
    }
    for (const auto& [id, name] : TypeEntriesByName(*NameMap(kind))) AddRow(list, row++, {"", name}, 0, id, true);
    return 0;
}

// Called by the row editor while its fields still hold the input. ID 0 adds a record, another ID
// changes that one. The result 1 means stored.
int SaveTyp(int kind, int64_t id) {
    if (!ValidKind(kind)) return 0;
    // The comparison with the full level is needed because read only is -1, which would pass as
    // true in a plain test.
    if (CheckRecht(RECHT_EINSTELLUNGEN, 1, 1) != RECHTSTUFE_VOLL) return 0;
    const TypeTableInfo& table = Table(kind);
    const int list = Layout(kind).list;
    // As typed: names are not trimmed.
    DbParams params{RowEdit_GetFieldText(list, 1)};
    std::string columns = table.nameColumn;
    // Field numbers equal the list columns: 1 is the name, 2 the icon file. The values are bound
    // in the order of the placeholders, with the ID last.
    if (table.iconColumn) {
        params.emplace_back(RowEdit_GetFieldText(list, 2));
        columns += std::string(", ") + table.iconColumn;
    }
    std::string sql;
    if (id == 0) {
        // For a mark this gives INSERT INTO Kunden_Tags (bezeichnung, tag_file) VALUES (?, ?); and
        // the update below sets the same two columns. Only names from the fixed table list enter
        // the text, while input is bound as parameters.
        sql = std::string("INSERT INTO ") + table.table + " (" + columns + ") VALUES (" + (table.iconColumn ? "?, ?" : "?") + ");";
    } else {
        sql = std::string("UPDATE ") + table.table + " SET " + table.nameColumn + "=?" +
              (table.iconColumn ? std::string(", ") + table.iconColumn + "=?" : "") + " WHERE ID=?;";
        params.emplace_back(id);
    }
    if (!DB_Update(gDB, sql, params)) {
        // The dialog stays open with the input, so nothing typed is lost.
        DB_ShowError("Der Eintrag konnte nicht gespeichert werden!");
        return 0;
    }
    // Reload before refilling: the list is built from the memory copy, which still holds the old
    // names at this point.
    ReloadKind(kind);
    FillTypeList(kind);
    return 1;
}

int DeleteTyp(int kind, int64_t id) {
    if (!ValidKind(kind)) return 0;
    if (CheckRecht(RECHT_EINSTELLUNGEN, 1, 1) != RECHTSTUFE_VOLL) return 0;
    // Rows without a stored record have no ID above 0, so there is nothing to delete and no
    // question is asked.
    if (id < 1) return 0;
    if (gui::MessageRequester("Löschen bestätigen", "Soll dieser Eintrag endgültig gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    // Deleting address type 5 removes that row and then sets kundentypID from 5 to 0 in Kunden, so
    // no address points to a missing type. For address links the second statement removes the link
    // rows instead.
    const TypeWindowLayout& layout = Layout(kind);
    // The type and the references to it go together or not at all.
    const bool done = DB_Begin(gDB) &&
                      DB_Update(gDB, std::string("DELETE FROM ") + Table(kind).table + " WHERE ID=?;", {id}) &&
                      (!layout.followUp || DB_Update(gDB, layout.followUp, {id})) && DB_Commit(gDB);
    // The chain stops at the first step that fails, so one rollback covers them all.
    if (!done) {
        DB_Rollback(gDB);
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!");
        return 0;
    }
    ReloadKind(kind);
    FillTypeList(kind);
    // The follow-up statement has changed records of other tables, whose copies in memory are now
    // outdated. Kinds without such a statement skip this costly step.
    if (layout.reloadAll) RunReloadAllData();
    return 1;
}

// Returns the bare file name, as the tables store it, or nullopt when the window was cancelled,
// closed or could not be opened. The caption is the present file name and serves to preselect its
// row.
std::optional<std::string> ChooseTagIcon(const std::string& caption) {
    const std::string folder = TagIconFolder();
    const int parent = DialogOwnerWindow();
    const int window = gui::OpenWindow(gui::ANY, gui::IGNORE, gui::IGNORE, 400, 405, "Grafikdatei auswählen",
                                       gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_TOOL | gui::WF_SCREEN_CENTERED,
                                       parent);
    if (window <= 0) return std::nullopt;
    // Modal from its first showing: a message over it may come before its loop.
    const gui::ModalLoop modal(window);
    gui::TextGadget(gui::ANY, 5, 5, 390, 15, folder);
    const int list = gui::ListIconGadget(gui::ANY, 5, 20, 390, 350, "", 26,
                                         gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(list, 1, "Datei", 335);
    const int take = gui::ButtonGadget(gui::ANY, 190, 375, 100, 25, "Übernehmen");
    const int cancel = gui::ButtonGadget(gui::ANY, 295, 375, 100, 25, "Abbrechen");

    std::vector<std::string> files;
    const bool readable = ReadIconFolder(folder, files);
    // The rows keep only the image numbers, so the icons live as long as the window.
    std::vector<int> images;
    int selected = -1;
    for (const std::string& file : files) {
        // These images are separate from those of the loaded marks and history types, so freeing
        // them at the end does not touch the lists behind this window. A file that cannot be
        // loaded still gets a row, only without a picture.
        const int image = gui::LoadImage(gui::ANY, folder + file);
        if (image > 0) images.push_back(image);
        const int row = gui::AddGadgetRow(list, -1, {"", file}, image > 0 ? image : 0);
        if (selected < 0 && file == caption) selected = row;
    }
    if (selected >= 0) gui::SetGadgetState(list, selected);
    if (!readable)
        gui::MessageRequester("Fehler",
                              "Das Verzeichnis " + folder +
                                  " konnte nicht ausgelesen werden!\r\rBitte stellen Sie sicher, dass dieses "
                                  "Verzeichnis existiert und kopieren Sie in dieses die Grafik-Dateien, die Sie in "
                                  "OrVaNe nutzen wollen!",
                              gui::MB_OK | gui::MB_ICONERROR);

    std::optional<std::string> choice;
    {
        bool done = false;
        // The handler returns true to keep the window open and false to end the loop. A button
        // press or double click without a selected row is ignored.
        gui::RunModalWindow(window, [&](int) {
            const int gadget = gui::EventGadget();
            if (gadget == cancel) return false;
            if (gadget == take || (gadget == list && gui::EventType() == gui::ET_LEFT_DOUBLE_CLICK)) {
                const int row = static_cast<int>(gui::GetGadgetState(list));
                if (row < 0) return true;
                const std::string file = gui::GetGadgetItemText(list, row, 1);
                if (file.empty()) return true;
                choice = file;
                done = true;
            }
            return !done;
        }, gui::MODAL_GADGETS | gui::MODAL_KEEP_PENDING);
    }
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    // Freed only after the window is gone, because its rows refer to the images until then.
    for (int image : images) gui::FreeImage(image);
    return choice;
}

// Every kind uses the same window number, so only one of these windows can be open at a time. The
// order matters: the list must exist before the row editor is registered, and it is unregistered
// before the window closes.
int ShowTypeWindow(int kind) {
    if (!ValidKind(kind)) return 0;
    const TypeWindowLayout& layout = Layout(kind);
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_SETTINGS_DIALOG, gui::IGNORE, gui::IGNORE, layout.width, 310, layout.title,
                    gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_TOOL | gui::WF_SCREEN_CENTERED, parent);
    gui::ListIconGadget(layout.list, 5, 5, layout.width - 10, 300, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    // Column 0 is the untitled one for the icon, so titled columns start at 1; SaveTyp relies on
    // the same numbers.
    int position = 1;
    for (const TypeColumn& column : layout.columns) gui::AddGadgetColumn(layout.list, position++, column.title, column.width);

    const bool withIcon = Table(kind).iconColumn != nullptr;
    // The text names the editable columns. The callbacks copy kind, so they do not depend on a
    // local variable of this function.
    RowEdit_Register(layout.list, withIcon ? "|1|2|" : "|1|", [kind](int64_t id) { return SaveTyp(kind, id); },
                     [kind](int64_t id) { return DeleteTyp(kind, id); });
    if (withIcon) {
        // The icon file is picked through a button in the row editor instead of being typed. What
        // ChooseTagIcon returns goes back to the editor; the record itself is written only by
        // SaveTyp.
        RowEdit_SetFieldType(layout.list, 2, ROWEDIT_FIELD_BUTTON);
        RowEdit_SetButtonCallback(layout.list, 2, [](int, int64_t, const std::string& caption) {
            return ChooseTagIcon(caption);
        });
    }
    FillTypeList(kind);
    if (layout.help) Help_MarkWindow(WIN_SETTINGS_DIALOG);

    gui::RunModalWindow(WIN_SETTINGS_DIALOG, [&](int) {
        // The dialog's procedures refill the list themselves.
        if (gui::EventGadget() == layout.list && gui::EventType() == gui::ET_LEFT_DOUBLE_CLICK)
            RowEdit_ShowDialog(layout.list);
        return true;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING, [&](int event) {
        // Help is checked in the general event handler, since the one above is concerned with
        // gadget events.
        if (layout.help) Help_CheckF1(event);
        return true;
    });
    RowEdit_Unregister(layout.list);
    // The window may already be gone when the loop ends, so it is closed only if it still exists.
    if (gui::IsWindow(WIN_SETTINGS_DIALOG)) gui::CloseWindow(WIN_SETTINGS_DIALOG);
    return 0;
}
