// The archive page of the main window: the tree of branches, addresses and projects, and the list of
// the documents of the selected node, with its sort and search.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "archive/archive.h"
#include "archive/branches.h"
#include "core/core.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/money.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"
#include "users/master_types.h"
#include "users/rights.h"

namespace {

constexpr int64_t kPrivatColour = gui::RGB(103, 85, 255);

// Item data of the three top nodes; it names the part of the tree a node belongs to.
constexpr int64_t kPartArchiv = 0;
constexpr int64_t kPartAdressen = -1;
constexpr int64_t kPartProjekte = -2;

// Template preview packs are documents of their own that the page never shows.
constexpr const char* kNoPreviewPack =
    "Dok_Archiv.datei_name NOT LIKE 'orvane\\_preview\\_images\\_%.opi' ESCAPE '\\'";

int ImageIfLoaded(int image) { return image > 0 && gui::IsImage(image) ? image : 0; }

std::string Extension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

// ---------------------------------------------------------------- tree nodes

struct TreeNode {
    int item = -1;
    int64_t sublevel = 0;
    int64_t data = 0;
    int64_t part = 0;   // item data of its top node
};

bool NodeAt(int item, TreeNode& node) {
    if (item < 0 || item >= gui::CountGadgetItems(GAD_DMS_TREE)) return false;
    node.item = item;
    node.sublevel = gui::GetGadgetItemAttribute(GAD_DMS_TREE, item, gui::ITEM_ATTR_SUBLEVEL);
    node.data = gui::GetGadgetItemData(GAD_DMS_TREE, item);
    int top = item;
    while (top > 0 && gui::GetGadgetItemAttribute(GAD_DMS_TREE, top, gui::ITEM_ATTR_SUBLEVEL) > 0) --top;
    node.part = gui::GetGadgetItemData(GAD_DMS_TREE, top);
    return true;
}

bool SelectedNode(TreeNode& node) {
    if (!gui::IsGadget(GAD_DMS_TREE)) return false;
    return NodeAt(static_cast<int>(gui::GetGadgetState(GAD_DMS_TREE)), node);
}

int AddNode(int position, const std::string& text, int image, int64_t sublevel, int64_t data) {
    const int item = gui::AddGadgetItem(GAD_DMS_TREE, position, text, ImageIfLoaded(image), static_cast<int>(sublevel));
    gui::SetGadgetItemData(GAD_DMS_TREE, item, data);
    return item;
}

// Each branch below parentID, followed by its own branches, siblings in the list's (name) order.
// Only branches reached from the root are added: one whose parent is gone stays out with its children.
int AddDokumentZweigNodes(int position, int64_t parentID, const std::vector<DokumentZweigData>& list,
                          int64_t sublevel) {
    for (const DokumentZweigData& zweig : list) {
        if (zweig.parentID != parentID) continue;
        AddNode(position, zweig.bezeichnung, IMG_NODE_DMS, sublevel, zweig.ID);
        position = AddDokumentZweigNodes(position + 1, zweig.ID, list, sublevel + 1);
    }
    return position;
}

bool IsTopNodeExpanded(int64_t part) {
    const int count = gui::CountGadgetItems(GAD_DMS_TREE);
    for (int item = 0; item < count; ++item) {
        if (gui::GetGadgetItemAttribute(GAD_DMS_TREE, item, gui::ITEM_ATTR_SUBLEVEL) == 0 &&
            gui::GetGadgetItemData(GAD_DMS_TREE, item) == part)
            return (gui::GetGadgetItemState(GAD_DMS_TREE, item) & gui::ITEM_EXPANDED) != 0;
    }
    return false;
}

void RebuildTree() {
    const int tree = GAD_DMS_TREE;
    if (!gui::IsGadget(tree)) return;
    TreeNode selected;
    const bool hadSelection = SelectedNode(selected);
    const bool adressenOpen = IsTopNodeExpanded(kPartAdressen);
    const bool projekteOpen = IsTopNodeExpanded(kPartProjekte);

    gui::SetGadgetRedraw(tree, false);
    gui::ClearGadgetItems(tree);
    AddNode(-1, kDokumentTreeRootText, IMG_NODE_DMS, 0, kPartArchiv);
    if (CheckRecht(RECHT_ARCHIV_ZWEIGE, 0, 0) != 0 && !gDokumentZweigList.empty())
        AddDokumentZweigNodes(1, 0, gDokumentZweigList, 1);
    const int archivEnd = gui::CountGadgetItems(tree);

    const int adressen = AddNode(-1, "ADRESSEN", IMG_NODE_ADRESSEN, 0, kPartAdressen);
    if (CheckRecht(RECHT_ARCHIV_ADRESSEN, 0, 0) != 0)
        for (const AdresseData& a : gAdressList)
            if (a.isChildOnly == 0) AddNode(-1, a.name, IMG_NODE_ADRESSEN, 1, a.ID);
    const int projekte = AddNode(-1, "PROJEKTE", IMG_NODE_PROJEKTE, 0, kPartProjekte);
    if (CheckRecht(RECHT_ARCHIV_PROJEKTE, 0, 0) != 0)
        for (const ProjektData& p : gProjektList) AddNode(-1, p.name, IMG_NODE_PROJEKTE, 1, p.ID);

    for (int item = 0; item < archivEnd; ++item) gui::SetGadgetItemState(tree, item, gui::ITEM_EXPANDED);
    gui::SetGadgetItemState(tree, adressen, adressenOpen ? gui::ITEM_EXPANDED : gui::ITEM_COLLAPSED);
    gui::SetGadgetItemState(tree, projekte, projekteOpen ? gui::ITEM_EXPANDED : gui::ITEM_COLLAPSED);

    // The same node again, found by its part and ID: a kept index would point elsewhere once a
    // branch was added or removed above it, and the list and the drop presets would disagree.
    int reselect = -1;
    if (hadSelection) {
        const int count = gui::CountGadgetItems(tree);
        TreeNode node;
        for (int item = 0; item < count && reselect < 0; ++item)
            if (NodeAt(item, node) && node.part == selected.part && (node.sublevel == 0) == (selected.sublevel == 0) &&
                node.data == selected.data)
                reselect = item;
    }
    gui::SetGadgetState(tree, reselect);
    gui::SetGadgetRedraw(tree, true);
}

// ---------------------------------------------------------------- list

// Display texts by ID, for the records that have none yet; built only when one is needed.
class DisplayTexts {
public:
    // Made once per address: thousands of documents share one.
    const std::string& Adresse(int64_t id) {
        const auto [entry, isNew] = adressen_.try_emplace(id);
        if (isNew) {
            const AdresseData* a = FindAdresse(id);
            entry->second = a != nullptr ? AdresseRecordText(*a, ADRESSE_TEXT_ANREDE_NAME)
                                         : GetAdresseText(id, ADRESSE_TEXT_ANREDE_NAME);
        }
        return entry->second;
    }
    std::string Projekt(int64_t id) {
        if (!projekteIndexed_) {
            projekteIndexed_ = true;
            if (!gProjekteLoaded) LoadProjekte();
            for (const ProjektData& p : gProjektList) projekte_[p.ID] = &p;   // the last of an ID
        }
        const auto found = projekte_.find(id);
        return found != projekte_.end() ? found->second->name : GetProjektText(id, 0);
    }
    static std::string Typ(int64_t id) {
        const auto found = gDokumentTypMap.find(std::to_string(id));
        return found != gDokumentTypMap.end() ? found->second : std::string();
    }

private:
    bool projekteIndexed_ = false;
    std::unordered_map<int64_t, std::string> adressen_;
    std::unordered_map<int64_t, const ProjektData*> projekte_;
};

void FillDokumentList() {
    const int list = GAD_DMS_LIST;
    if (!gui::IsGadget(list)) return;
    const int selected = static_cast<int>(gui::GetGadgetState(list));
    const int64_t keep = selected >= 0 ? gui::GetGadgetItemData(list, selected) : 0;
    gui::SetGadgetRedraw(list, false);
    gui::ClearGadgetItems(list);
    DisplayTexts texts;
    int reselect = -1;
    int shown = 0;
    gui::ListCells cells(7);   // one row's columns, reused; the first shows no text
    for (DokumentData& d : gDokumentList) {
        if (d.hidden != 0) continue;
        if (d.kundenID > 0 && d.adresseName.empty()) d.adresseName = texts.Adresse(d.kundenID);
        if (d.projID > 0 && d.projektName.empty()) d.projektName = texts.Projekt(d.projID);
        if (d.docTypID > 0 && d.typName.empty()) d.typName = DisplayTexts::Typ(d.docTypID);
        size_t cell = 1;
        for (const std::string* column : {&d.datei_name, &d.adresseName, &d.projektName, &d.typName})
            cells[cell++] = *column;
        cells[cell++] = FormatByteSize(d.datei_size);
        cells[cell] = d.datei_datum;
        const int row = gui::AddGadgetRow(list, -1, cells, ImageIfLoaded(GetExtensionImage(Extension(d.datei_name))));
        gui::SetGadgetItemData(list, row, d.ID);
        gui::SetGadgetItemColor(list, row, gui::COLOR_BACK, gRowColors[shown % 2]);
        if (d.privat == 1) gui::SetGadgetItemColor(list, row, gui::COLOR_FRONT, kPrivatColour);
        if (keep > 0 && reselect < 0 && d.ID == keep) reselect = row;
        ++shown;
    }
    gui::SetGadgetState(list, reselect);
    gui::SetGadgetRedraw(list, true);
}

// "dd.mm.yyyy hh:ii:ss" as "yyyymmdd hh:ii:ss", so that texts sort by time; other texts as they are.
std::string DatumKey(const std::string& datum) {
    if (datum.size() < 10 || datum[2] != '.' || datum[5] != '.') return datum;
    return datum.substr(6, 4) + datum.substr(3, 2) + datum.substr(0, 2) + datum.substr(10);
}

// Sorts by one key per record, the keys side by side with their positions, and then moves each record
// once: the records are large, and a sort that compared or swapped them in place would jump through
// far more memory than the keys take. Equal keys keep their order, both ways.
template <class Key>
void StableSortDokumente(int64_t direction, std::vector<Key> keys) {
    std::vector<std::pair<Key, size_t>> order;
    order.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) order.emplace_back(std::move(keys[i]), i);
    keys.clear();
    if (direction == 1)
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    else
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DokumentData> sorted;
    sorted.reserve(order.size());
    for (const auto& entry : order) sorted.push_back(std::move(gDokumentList[entry.second]));
    gDokumentList.swap(sorted);
}

// The text with only A to Z folded: compared bytewise, these keys order as LessText(a, b, true) does.
std::string FoldedKey(const std::string& text) {
    std::string key = text;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

void SortByText(int64_t direction, std::string DokumentData::*field) {
    std::vector<std::string> keys;
    keys.reserve(gDokumentList.size());
    for (const DokumentData& d : gDokumentList) keys.push_back(FoldedKey(d.*field));
    StableSortDokumente(direction, std::move(keys));
}

bool Contains(const std::string& field, const std::string& text) {
    return LowerText(field).find(text) != std::string::npos;
}

bool MatchesSearch(const DokumentData& d, const std::string& text) {
    for (const std::string* field :
         {&d.archiv_name, &d.datei_datum, &d.datei_name, &d.import_datum, &d.adresseName, &d.projektName, &d.typName})
        if (Contains(*field, text)) return true;
    return false;
}

}  // namespace

bool QueryArchivDokumente(int64_t kundenID, int64_t projID, int64_t subArchivID, std::vector<DokumentData>& documents) {
    // A later case replaces an earlier one: a branch wins over a project, a project over an address.
    std::string condition;
    DbParams params;
    if (kundenID < 0) condition = "Dok_Archiv.kundenID<>0 AND ", params = {};
    if (kundenID > 0) condition = "Dok_Archiv.kundenID=? AND ", params = {kundenID};
    if (projID < 0) condition = "Dok_Archiv.projID<>0 AND ", params = {};
    if (projID > 0) condition = "Dok_Archiv.projID=? AND ", params = {projID};
    if (subArchivID > 0) condition = "Dok_Archiv.subArchivID=? AND ", params = {subArchivID};
    // Documents filed with an address, a project or a branch the user has no right for stay out.
    if (CheckRecht(RECHT_ARCHIV_ADRESSEN, 0, 0) == 0) condition += "Dok_Archiv.kundenID=0 AND ";
    if (CheckRecht(RECHT_ARCHIV_PROJEKTE, 0, 0) == 0) condition += "Dok_Archiv.projID=0 AND ";
    if (CheckRecht(RECHT_ARCHIV_ZWEIGE, 0, 0) == 0) condition += "Dok_Archiv.subArchivID=0 AND ";
    condition += kNoPreviewPack;

    // Same-named documents by ID, so that the access rows of one document stay together. Private: an
    // owner row is among the rows that let the user see the document.
    return QueryDokumenteMitPrivat(condition + " ORDER BY Dok_Archiv.datei_name ASC, Dok_Archiv.ID ASC;", params,
                                   documents);
}

int LoadDokumentList(int64_t kundenID, int64_t projID, int64_t subArchivID) {
    if (!QueryArchivDokumente(kundenID, projID, subArchivID, gDokumentList))
        DB_ShowError("Die DMS-Daten konnten nicht geladen werden!");
    return 0;
}

int RefreshDokumentView(int listOnly) {
    if (CheckRecht(RECHT_ARCHIV, 1, 0) == 0) return 0;
    if (listOnly == 0) RebuildTree();
    FillDokumentList();
    return 0;
}

void SortDokumentList(int64_t gadget, int64_t column, int64_t direction) {
    if (gadget != GAD_DMS_LIST) return;
    switch (column) {
    case 1: SortByText(direction, &DokumentData::datei_name); break;
    case 2: SortByText(direction, &DokumentData::adresseName); break;
    case 3: SortByText(direction, &DokumentData::projektName); break;
    case 4: SortByText(direction, &DokumentData::typName); break;
    case 5: {
        std::vector<int64_t> sizes;
        sizes.reserve(gDokumentList.size());
        for (const DokumentData& d : gDokumentList) sizes.push_back(d.datei_size);
        StableSortDokumente(direction, std::move(sizes));
        break;
    }
    case 6: {
        std::vector<std::string> keys;
        keys.reserve(gDokumentList.size());
        for (const DokumentData& d : gDokumentList) keys.push_back(DatumKey(d.datei_datum));
        StableSortDokumente(direction, std::move(keys));
        break;
    }
    default: return;
    }
    RefreshDokumentView(1);
}

int FilterDokumentList(const std::string& text) {
    for (DokumentData& d : gDokumentList) d.hidden = text.empty() || MatchesSearch(d, text) ? 0 : 1;
    RefreshDokumentView(1);
    return text.empty() ? 1 : 0;
}

int ApplyDokumentTreeSelection() {
    if (!gui::IsGadget(GAD_DMS_TREE)) return 0;
    TreeNode node;
    // The tree may show no node as selected (a rebuild without one, the top node merely current):
    // the list then holds all documents, as when the page opens, and must be read again all the same.
    if (!SelectedNode(node)) {
        LoadDokumentList(0, 0, 0);
    } else if (node.sublevel == 0) {
        if (node.data == kPartArchiv) LoadDokumentList(0, 0, 0);
        else if (node.data == kPartAdressen) LoadDokumentList(-1, 0, 0);
        else if (node.data == kPartProjekte) LoadDokumentList(0, -1, 0);
        else return 0;
    } else if (node.part == kPartAdressen) {
        LoadDokumentList(node.data, 0, 0);
    } else if (node.part == kPartProjekte) {
        LoadDokumentList(0, node.data, 0);
    } else {
        LoadDokumentList(0, 0, node.data);
    }
    RefreshDokumentView(1);
    return 0;
}

int ReloadDokumentView() {
    if (!gui::IsGadget(GAD_DMS_TREE) || gui::CountGadgetItems(GAD_DMS_TREE) == 0) return 0;
    RefreshDokumentView(0);
    return ApplyDokumentTreeSelection();
}

int UpdateDokumentZweigCommands() {
    TreeNode node;
    if (!SelectedNode(node) || node.part != kPartArchiv) return 0;
    const bool root = node.sublevel == 0;
    gui::DisableMenuItem(POPUP_DMS_TREE, MENU_DMS_ZWEIG_NEU, false);
    gui::DisableMenuItem(POPUP_DMS_TREE, MENU_DMS_ZWEIG_BEARBEITEN, root);
    gui::DisableMenuItem(POPUP_DMS_TREE, MENU_DMS_ZWEIG_LOESCHEN, root);
    gui::DisplayPopupMenu(POPUP_DMS_TREE, WIN_MAIN);
    return 0;
}

int GetDokumentTreeSelection(int64_t& kundenID, int64_t& projID, int64_t& subArchivID) {
    kundenID = projID = subArchivID = 0;
    TreeNode node;
    if (!SelectedNode(node)) return 0;
    if (node.sublevel == 0) return 1;
    if (node.part == kPartAdressen) kundenID = node.data;
    else if (node.part == kPartProjekte) projID = node.data;
    else subArchivID = node.data;
    return 0;
}
