// The archive page: the tree of branches, addresses and projects, the list of the selected node with
// its access filter, rights, sort and search, and the tree after the branch commands.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "archive/branches.h"
#include "archive/popups.h"
#include "archive_fixture.h"
#include "core/helpers.h"
#include "core/money.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"

namespace {

// The window number is free for the test to choose; the gadget numbers used below are the page's
// own, because the tested code addresses its tree and list by them.
constexpr int WIN_TEST = 901;
const int64_t kPrivat = gui::RGB(103, 85, 255);

// Branches Verträge (1, root) with 2024 (2) and Alt (3), and Waise (4) below a branch that is gone.
// Address 10 Albers and the child-only 11; project 20 Umbau. The user 5 is in the groups 3 and 4.
// A "b.pdf" (address 10, branch 1), B "a.docx" (project 20, branch 2, type 1), C "c.txt" the user's
// own (behind a group row of his), two "x.pdf" each with both of his groups, D "d.pdf" another
// user's own, the template pack and a look-alike name.
class ArchivePage : public ArchiveFixture {
protected:
    // These are tree positions, not IDs, and they hold for the tree SetUp leads to: kAlt is item 3
    // because the root, Verträge and 2024 stand before it. Once a branch is renamed, added or
    // deleted, or a missing right hides nodes, the same number can mean another node.
    enum Node { kRoot, kVertraege, k2024, kAlt, kAdressen, kAlbers, kProjekte, kUmbau };

    void SetUp() override {
        ArchiveFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so without this check the
        // code below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // The copy has to be taken before the lists are overwritten further down; TearDown writes
        // it back so that the next test finds the globals as they were.
        saved_ = {gAdressList, gProjektList, gProjekteLoaded, gDokumentTypMap};
        gui::OpenWindow(WIN_TEST, 0, 0, 1200, 500, "Archiv", gui::WF_TITLEBAR);
        gui::TreeGadget(GAD_DMS_TREE, 5, 5, 200, 490, gui::TREE_ALWAYS_SHOW_SELECTION);
        // This call already creates column 0, narrow and without a title. The six named columns
        // therefore start at 1, and the tests read the name from column 1 and the date from column
        // 6.
        gui::ListIconGadget(GAD_DMS_LIST, 215, 5, 975, 490, "", 26,
                            gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
        int column = 1;
        for (const char* title : {"Datei-Name", "Adresse", "Projekt", "Dokumententyp", "Größe", "Datum"})
            gui::AddGadgetColumn(GAD_DMS_LIST, column++, title, 120);
        BuildPopup(DmsTreePopup());

        // Waise points to parent 99, which has no row. No expected tree contains it, so a branch
        // whose parent is missing has to stay out rather than turn up at the top level.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv_Sub (ID, bezeichnung, parentID) VALUES "
                                   "(1, 'Verträge', 0), (2, '2024', 1), (3, 'Alt', 1), (4, 'Waise', 99);"));
        LoadDokumentZweigList();
        AdresseData albers;
        albers.ID = 10;
        albers.anrede = "Herr";
        albers.name = "Albers";
        albers.vorname = "Jan";
        AdresseData child;
        child.ID = 11;
        child.name = "Kind";
        // The flag is what keeps this address out of the tree: the expected nodes below ADRESSEN
        // are Albers alone.
        child.isChildOnly = 1;
        gAdressList = {albers, child};
        ProjektData umbau;
        umbau.ID = 20;
        umbau.name = "Umbau";
        gProjektList = {umbau};
        gProjekteLoaded = 1;
        gDokumentTypMap = {{"0", "keine Auswahl"}, {"1", "Vertrag"}};

        Document(1, "b.pdf", "15.12.2020 10:00:00", 10240, 10, 0, 1);
        Document(2, "a.docx", "02.01.2021 09:00:00", 900, 0, 20, 2, 1);
        // From here on the documents have no address, project or branch, so they can be listed at
        // the root but under no other node. Their equal date and size also make them ties for the
        // sort test.
        Document(3, "c.txt", "01.03.2022 08:00:00", 5);
        Document(4, "x.pdf", "01.03.2022 08:00:00", 5);
        Document(5, "x.pdf", "01.03.2022 08:00:00", 5);
        Document(6, "d.pdf", "01.03.2022 08:00:00", 5);
        Document(7, "orvane_preview_images_5.opi", "01.03.2022 08:00:00", 5);
        Document(8, "orvane-preview-images-5.opi", "01.03.2022 08:00:00", 5);
        // The group row is written before the user's own row. The document must still count as
        // private, so looking at the first access row alone would not be enough.
        Restrict(3, 3, 0);
        Restrict(3, 0, 5);
        // Both rows of each document match the user, who is in groups 3 and 4. A plain join would
        // list each document twice; kAll expects x.pdf exactly two times, once for each ID.
        for (int64_t doc : {4, 5}) {
            Restrict(doc, 3, 0);
            Restrict(doc, 4, 0);
        }
        Restrict(6, 0, 6);
        // Group 3 would let the user see this document, so its absence from kAll comes from its
        // name. Document 8 has hyphens where this one has underscores and must stay listed: in an
        // SQL LIKE pattern an underscore matches any character and would hide both.
        Restrict(7, 3, 0);
        LogIn(5, "3, 4");
    }
    void TearDown() override {
        if (gui::IsWindow(WIN_TEST)) gui::CloseWindow(WIN_TEST);
        gui::FreeMenu(POPUP_DMS_TREE);
        gDokumentZweigList.clear();
        gAdressList = saved_.adressen;
        gProjektList = saved_.projekte;
        gProjekteLoaded = saved_.projekteLoaded;
        gDokumentTypMap = saved_.typen;
        ArchiveFixture::TearDown();
    }
    // A zero for address, project, branch or type means no link. The stored name has eight digits
    // as long as the ID has one digit, and the fixed import date is what the search test looks
    // for. The function returns void because ASSERT_TRUE needs that.
    static void Document(int64_t id, const std::string& name, const std::string& datum, int64_t size,
                         int64_t kundenID = 0, int64_t projID = 0, int64_t zweigID = 0, int64_t typID = 0) {
        ASSERT_TRUE(DB_Update(gDB,
                              "INSERT INTO Dok_Archiv (ID, datei_name, archiv_name, datei_datum, import_datum, "
                              "datei_size, kundenID, projID, projAktenID, kundenAktenID, subArchivID, docTypID) "
                              "VALUES (?, ?, ?, ?, '07.07.2023 12:00:00', ?, ?, ?, 0, 0, ?, ?);",
                              {id, name, "0000000" + std::to_string(id) + ".x", datum, size, kundenID, projID,
                               zweigID, typID}));
    }
    // Modules count from 1 and the characters of the rights string from 0, hence the minus one.
    // The change lasts until the rights are set again, so a test that tries several modules logs
    // in anew before each.
    static void Without(int64_t module) {
        gNutzerRechte[module - 1] = '-';
    }
    // Each node as its text, indented by one blank per level.
    static std::vector<std::string> Tree() {
        std::vector<std::string> nodes;
        for (int item = 0; item < gui::CountGadgetItems(GAD_DMS_TREE); ++item) {
            const auto level = gui::GetGadgetItemAttribute(GAD_DMS_TREE, item, gui::ITEM_ATTR_SUBLEVEL);
            nodes.push_back(std::string(level, ' ') + gui::GetGadgetItemText(GAD_DMS_TREE, item));
        }
        return nodes;
    }
    // The state is -1 when no node is selected, which gives an empty text here instead of a read
    // at a negative item.
    static std::string SelectedNodeText() {
        const auto item = gui::GetGadgetState(GAD_DMS_TREE);
        return item < 0 ? "" : gui::GetGadgetItemText(GAD_DMS_TREE, static_cast<int>(item));
    }
    // The names come in the order of the rows, so comparing them checks the sort order as well as
    // the content.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int row = 0; row < gui::CountGadgetItems(GAD_DMS_LIST); ++row)
            names.push_back(gui::GetGadgetItemText(GAD_DMS_LIST, row, 1));
        return names;
    }
    // Looks a row up by the document ID kept as item data, since names are not unique: documents 4
    // and 5 are both x.pdf. Returns -1 if the document is not listed.
    static int RowOf(int64_t docID) {
        for (int row = 0; row < gui::CountGadgetItems(GAD_DMS_LIST); ++row)
            if (gui::GetGadgetItemData(GAD_DMS_LIST, row) == docID) return row;
        return -1;
    }
    // Setting the state moves the selection, and the page's handler is then called directly in
    // place of the click event. The node is a position in the current tree.
    static std::vector<std::string> ClickNode(int node) {
        gui::SetGadgetState(GAD_DMS_TREE, node);
        ApplyDokumentTreeSelection();
        return Names();
    }
    // Three zeros load without narrowing to an address, project or branch. The records have to be
    // loaded first, because the refresh fills the list from them.
    static void OpenPage() {
        LoadDokumentList(0, 0, 0);
        RefreshDokumentView(0);
    }
    using Names_ = std::vector<std::string>;
    // What user 5 sees with full rights, by name: six of the eight documents. Document 6 belongs
    // to user 6 and document 7 is the template pack.
    const Names_ kAll{"a.docx", "b.pdf", "c.txt", "orvane-preview-images-5.opi", "x.pdf", "x.pdf"};

    struct {
        std::vector<AdresseData> adressen;
        std::vector<ProjektData> projekte;
        int projekteLoaded = 0;
        std::map<std::string, std::string> typen;
    } saved_;
};

TEST_F(ArchivePage, TreeHoldsBranchesDepthFirstThenAddressesAndProjects) {
    OpenPage();
    EXPECT_EQ(Tree(), (Names_{"ABLAGE / DMS", " Verträge", "  2024", "  Alt", "ADRESSEN", " Albers", "PROJEKTE",
                              " Umbau"}));
    // The item data is the ID from the table the node stands for. Branches, addresses and projects
    // are numbered separately, so the number alone does not tell which kind of node it is.
    EXPECT_EQ(gui::GetGadgetItemData(GAD_DMS_TREE, kAlt), 3);
    EXPECT_EQ(gui::GetGadgetItemData(GAD_DMS_TREE, kAlbers), 10);
    EXPECT_EQ(gui::GetGadgetItemData(GAD_DMS_TREE, kUmbau), 20);
    // The state is a set of bits, and others such as the selection may be set too, so the expanded
    // bit is masked out instead of comparing the whole value.
    EXPECT_TRUE(gui::GetGadgetItemState(GAD_DMS_TREE, kRoot) & gui::ITEM_EXPANDED);
    EXPECT_TRUE(gui::GetGadgetItemState(GAD_DMS_TREE, kVertraege) & gui::ITEM_EXPANDED);
    EXPECT_FALSE(gui::GetGadgetItemState(GAD_DMS_TREE, kAdressen) & gui::ITEM_EXPANDED);
    EXPECT_FALSE(gui::GetGadgetItemState(GAD_DMS_TREE, kProjekte) & gui::ITEM_EXPANDED);

    // The user's opening of "ADRESSEN" survives a rebuild, as does the selected node.
    gui::SetGadgetItemState(GAD_DMS_TREE, kAdressen, gui::ITEM_EXPANDED);
    gui::SetGadgetState(GAD_DMS_TREE, kAlbers);
    RefreshDokumentView(0);
    EXPECT_TRUE(gui::GetGadgetItemState(GAD_DMS_TREE, kAdressen) & gui::ITEM_EXPANDED);
    EXPECT_FALSE(gui::GetGadgetItemState(GAD_DMS_TREE, kProjekte) & gui::ITEM_EXPANDED);
    EXPECT_EQ(SelectedNodeText(), "Albers");
}

// A branch lists its own documents and not those of its sub-branches: Verträge gives b.pdf, while
// a.docx shows under 2024. The two headings ADRESSEN and PROJEKTE list the documents that have any
// address or any project.
TEST_F(ArchivePage, EachNodeListsItsDocumentsThroughTheAccessFilter) {
    OpenPage();
    EXPECT_EQ(Names(), kAll);
    const struct {
        Node node;
        Names_ names;
    } cases[] = {{kRoot, kAll},           {kVertraege, {"b.pdf"}}, {k2024, {"a.docx"}}, {kAlt, {}},
                 {kAdressen, {"b.pdf"}},  {kAlbers, {"b.pdf"}},    {kProjekte, {"a.docx"}},
                 {kUmbau, {"a.docx"}}};
    for (const auto& c : cases) EXPECT_EQ(ClickNode(c.node), c.names) << c.node;

    // A branch wins over a project, a project over an address.
    const struct {
        // In the first case address 10 alone would give b.pdf, but project 20 is set too and gives
        // a.docx. In the last one -1 asks for any address and any project, and again the project
        // decides.
        int64_t kunde, projekt, zweig;
        Names_ names;
    } loads[] = {{10, 20, 0, {"a.docx"}}, {10, 0, 2, {"a.docx"}}, {0, 20, 1, {"b.pdf"}}, {-1, -1, 0, {"a.docx"}}};
    for (const auto& l : loads) {
        LoadDokumentList(l.kunde, l.projekt, l.zweig);
        RefreshDokumentView(1);
        EXPECT_EQ(Names(), l.names) << l.kunde << " " << l.projekt << " " << l.zweig;
    }
}

TEST_F(ArchivePage, RowsShowTheirTextsZebraAndTheUsersOwnInColour) {
    OpenPage();
    const int b = RowOf(1), a = RowOf(2);
    ASSERT_GE(b, 0);
    ASSERT_GE(a, 0);
    EXPECT_EQ(gui::GetGadgetItemText(GAD_DMS_LIST, b, 2), "Herr Albers, Jan");
    EXPECT_EQ(gui::GetGadgetItemText(GAD_DMS_LIST, b, 5), FormatByteSize(10240));
    EXPECT_EQ(gui::GetGadgetItemText(GAD_DMS_LIST, b, 6), "15.12.2020 10:00:00");
    EXPECT_EQ(gui::GetGadgetItemText(GAD_DMS_LIST, a, 3), "Umbau");
    EXPECT_EQ(gui::GetGadgetItemText(GAD_DMS_LIST, a, 4), "Vertrag");
    for (int row = 0; row < gui::CountGadgetItems(GAD_DMS_LIST); ++row) {
        // The stripes follow the position in the list, not the document, so they must be right for
        // whatever order is shown.
        EXPECT_EQ(gui::GetGadgetItemColor(GAD_DMS_LIST, row, gui::COLOR_BACK), gRowColors[row % 2]) << row;
        const bool own = gui::GetGadgetItemData(GAD_DMS_LIST, row) == 3;
        // Comparing two truth values checks both directions: document 3 must have the private
        // colour, and no other row may have it.
        EXPECT_EQ(gui::GetGadgetItemColor(GAD_DMS_LIST, row, gui::COLOR_FRONT) == kPrivat, own) << row;
    }
    // The texts stay in the records: a later refresh needs no address list.
    gAdressList.clear();
    RefreshDokumentView(1);
    EXPECT_EQ(gui::GetGadgetItemText(GAD_DMS_LIST, RowOf(1), 2), "Herr Albers, Jan");
    EXPECT_EQ(FindDokument(3)->privat, 1);
    EXPECT_EQ(FindDokument(4)->privat, 0);
}

// A load fills the records of the one before: nothing of the document that held a record before
// shows with the next.
TEST_F(ArchivePage, ALoadKeepsNothingOfThePreviousRecords) {
    OpenPage();
    // These two checks make the test meaningful: the first row starts with a project text, so
    // anything left over would be visible once b.pdf takes that row.
    ASSERT_EQ(gui::GetGadgetItemText(GAD_DMS_LIST, 0, 1), "a.docx");
    ASSERT_EQ(gui::GetGadgetItemText(GAD_DMS_LIST, 0, 3), "Umbau");
    LoadDokumentList(0, 0, 1);
    RefreshDokumentView(1);
    ASSERT_EQ(gui::CountGadgetItems(GAD_DMS_LIST), 1);
    // The project and type columns are empty because document 1 has 0 for both. Type 0 is shown as
    // an empty text, not as the entry "keine Auswahl" that the type map holds for it.
    const std::vector<std::string> row = {"b.pdf", "Herr Albers, Jan", "", "", FormatByteSize(10240),
                                          "15.12.2020 10:00:00"};
    for (int column = 1; column <= 6; ++column)
        EXPECT_EQ(gui::GetGadgetItemText(GAD_DMS_LIST, 0, column), row[column - 1]) << column;
    EXPECT_EQ(FindDokument(1)->privat, 0);
    LoadDokumentList(0, 0, 0);
    EXPECT_EQ(FindDokument(3)->privat, 1);
    // No refresh follows this load. The project name is filled in by the refresh, so after the
    // load alone it has to be empty, although the first OpenPage had shown "Umbau" for this
    // document.
    EXPECT_EQ(FindDokument(2)->projektName, "");
}

// A missing right also hides documents that could be reached another way: b.pdf lies in branch 1,
// yet without the address right it is gone from the root list as well. The headings ADRESSEN and
// PROJEKTE stay and merely lose their children.
TEST_F(ArchivePage, MissingRightsHideNodesAndDocumentsWithoutAMessage) {
    const struct {
        int64_t module;
        Names_ tree;
        Names_ root;
    } cases[] = {
        {RECHT_ARCHIV_ADRESSEN,
         {"ABLAGE / DMS", " Verträge", "  2024", "  Alt", "ADRESSEN", "PROJEKTE", " Umbau"},
         {"a.docx", "c.txt", "orvane-preview-images-5.opi", "x.pdf", "x.pdf"}},
        {RECHT_ARCHIV_PROJEKTE,
         {"ABLAGE / DMS", " Verträge", "  2024", "  Alt", "ADRESSEN", " Albers", "PROJEKTE"},
         {"b.pdf", "c.txt", "orvane-preview-images-5.opi", "x.pdf", "x.pdf"}},
        {RECHT_ARCHIV_ZWEIGE,
         {"ABLAGE / DMS", "ADRESSEN", " Albers", "PROJEKTE", " Umbau"},
         {"c.txt", "orvane-preview-images-5.opi", "x.pdf", "x.pdf"}},
    };
    for (const auto& c : cases) {
        // Logging in again gives back the right the previous case took away; otherwise the losses
        // would add up.
        LogIn(5, "3, 4");
        Without(c.module);
        // A refresh keeps the selected node, so the selection is cleared to keep one case from
        // reaching into the next.
        gui::SetGadgetState(GAD_DMS_TREE, -1);
        OpenPage();
        EXPECT_EQ(Tree(), c.tree) << c.module;
        EXPECT_EQ(Names(), c.root) << c.module;
    }
    // Without the address right the address part lists nothing.
    LogIn(5, "3, 4");
    Without(RECHT_ARCHIV_ADRESSEN);
    OpenPage();
    EXPECT_EQ(ClickNode(kAdressen), (Names_{}));
}

TEST_F(ArchivePage, WithoutTheArchiveRightTheViewStaysAsItWas) {
    OpenPage();
    Without(RECHT_ARCHIV);
    // With the records emptied, a refresh that went ahead would clear the list. The old names
    // still standing there prove that it stopped at the rights check.
    gDokumentList.clear();
    ScriptedResponder responder;
    responder.ExpectMessage("Fehlende Berechtigung", "Sie haben kein Berechtigung, dieses Modul zu nutzen!", gui::ID_OK);
    RefreshDokumentView(0);
    EXPECT_EQ(Names(), kAll);
    EXPECT_EQ(Tree().size(), 8u);
}

TEST_F(ArchivePage, AFailingLoadSaysSoAndLeavesTheListEmpty) {
    OpenPage();
    // The access filter reads this table, so the next load fails in the database. The old rows
    // must not stay on screen as if they belonged to the clicked node.
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE user_archive_link;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die DMS-Daten konnten nicht geladen werden!\rno such table", gui::ID_OK,
                            gui::MB_ICONERROR);
    EXPECT_EQ(ClickNode(kRoot), (Names_{}));
    EXPECT_TRUE(gDokumentList.empty());
    EXPECT_EQ(Tree().size(), 8u);
}

TEST_F(ArchivePage, HeaderSortsByDateTimeAndSizeKeepingTheSelectedRow) {
    OpenPage();
    // Document 5 shares its name with document 4, so the selection is checked by ID; by name, a
    // jump to the other x.pdf would go unnoticed.
    gui::SetGadgetState(GAD_DMS_LIST, RowOf(5));
    const struct {
        int column, direction;
        Names_ names;
    } cases[] = {
        {6, 0, {"b.pdf", "a.docx", "c.txt", "orvane-preview-images-5.opi", "x.pdf", "x.pdf"}},
        {5, 0, {"c.txt", "orvane-preview-images-5.opi", "x.pdf", "x.pdf", "a.docx", "b.pdf"}},
        {5, 1, {"b.pdf", "a.docx", "c.txt", "orvane-preview-images-5.opi", "x.pdf", "x.pdf"}},
        {1, 1, {"x.pdf", "x.pdf", "orvane-preview-images-5.opi", "c.txt", "b.pdf", "a.docx"}},
        {2, 0, {"x.pdf", "x.pdf", "orvane-preview-images-5.opi", "c.txt", "a.docx", "b.pdf"}},
    };
    for (const auto& c : cases) {
        SortDokumentList(GAD_DMS_LIST, c.column, c.direction);
        EXPECT_EQ(Names(), c.names) << c.column << " " << c.direction;
        EXPECT_EQ(gui::GetGadgetItemData(GAD_DMS_LIST, static_cast<int>(gui::GetGadgetState(GAD_DMS_LIST))), 5)
            << c.column;
    }
    // Another list's header, or a column without a key, leaves the order alone.
    const Names_ before = Names();
    SortDokumentList(GAD_DMS_LIST + 1, 1, 0);
    SortDokumentList(GAD_DMS_LIST, 0, 0);
    EXPECT_EQ(Names(), before);
}

// Case does not matter: "albers" finds "Herr Albers, Jan". The search also covers two texts
// without a column of their own, the stored name ("00000003") and the import date ("07.07.2023").
// The result is 1 for an empty text and 0 for a search, even one without a hit.
TEST_F(ArchivePage, SearchMatchesTheShownTextsAndAnEmptyTextShowsAll) {
    OpenPage();
    const struct {
        const char* text;
        int result;
        Names_ names;
    } cases[] = {{"albers", 0, {"b.pdf"}},          {"umbau", 0, {"a.docx"}},  {"vertrag", 0, {"a.docx"}},
                 {"02.01.2021", 0, {"a.docx"}},     {"00000003", 0, {"c.txt"}}, {"07.07.2023", 0, kAll},
                 {"nirgends", 0, {}},               {"", 1, kAll}};
    for (const auto& c : cases) {
        EXPECT_EQ(FilterDokumentList(c.text), c.result) << c.text;
        EXPECT_EQ(Names(), c.names) << c.text;
    }
}

TEST_F(ArchivePage, TreeSelectionGivesTheDropPresets) {
    OpenPage();
    // The result is 1 on the root and on a heading, and 0 on a single entry but also when nothing
    // is selected. With 0, the three IDs tell these apart: they are all zero if there is no
    // selection.
    const struct {
        int node;
        int result;
        int64_t kunde, projekt, zweig;
    } cases[] = {{-1, 0, 0, 0, 0},       {kRoot, 1, 0, 0, 0},    {kAdressen, 1, 0, 0, 0}, {kAlbers, 0, 10, 0, 0},
                 {kUmbau, 0, 0, 20, 0}, {kVertraege, 0, 0, 0, 1}, {k2024, 0, 0, 0, 2}};
    for (const auto& c : cases) {
        gui::SetGadgetState(GAD_DMS_TREE, c.node);
        // The start value -9 occurs in no expected result, so an output the function forgets to
        // set shows up as a failure.
        int64_t kunde = -9, projekt = -9, zweig = -9;
        EXPECT_EQ(GetDokumentTreeSelection(kunde, projekt, zweig), c.result) << c.node;
        EXPECT_EQ(kunde, c.kunde) << c.node;
        EXPECT_EQ(projekt, c.projekt) << c.node;
        EXPECT_EQ(zweig, c.zweig) << c.node;
    }
}

TEST_F(ArchivePage, BranchPopupOnlyOnTheRootAndItsBranches) {
    OpenPage();
    // Disabled by hand first: on an address node the command state must stay untouched, and the
    // item still being disabled afterwards shows that.
    gui::DisableMenuItem(POPUP_DMS_TREE, MENU_DMS_ZWEIG_BEARBEITEN, true);
    gui::SetGadgetState(GAD_DMS_TREE, kAlbers);
    UpdateDokumentZweigCommands();
    EXPECT_TRUE(gui::IsMenuItemDisabled(POPUP_DMS_TREE, MENU_DMS_ZWEIG_BEARBEITEN));

    gui::SetGadgetState(GAD_DMS_TREE, kAlt);
    UpdateDokumentZweigCommands();
    EXPECT_EQ(gui::LastDisplayedMenu(), POPUP_DMS_TREE);
    EXPECT_FALSE(gui::IsMenuItemDisabled(POPUP_DMS_TREE, MENU_DMS_ZWEIG_BEARBEITEN));
    EXPECT_FALSE(gui::IsMenuItemDisabled(POPUP_DMS_TREE, MENU_DMS_ZWEIG_LOESCHEN));

    // The root is no branch itself, so there is nothing to rename or delete, but a new branch can
    // be created below it.
    gui::SetGadgetState(GAD_DMS_TREE, kRoot);
    UpdateDokumentZweigCommands();
    EXPECT_FALSE(gui::IsMenuItemDisabled(POPUP_DMS_TREE, MENU_DMS_ZWEIG_NEU));
    EXPECT_TRUE(gui::IsMenuItemDisabled(POPUP_DMS_TREE, MENU_DMS_ZWEIG_BEARBEITEN));
    EXPECT_TRUE(gui::IsMenuItemDisabled(POPUP_DMS_TREE, MENU_DMS_ZWEIG_LOESCHEN));
}

TEST_F(ArchivePage, BranchCommandsRebuildTheTreeAndKeepTheSelectedNode) {
    OpenPage();
    // Renamed "1999", Alt moves above 2024 and stays selected.
    gui::SetGadgetState(GAD_DMS_TREE, kAlt);
    {
        ScriptedResponder responder;
        responder.ExpectInput("Neuer Namen", "1999");
        ASSERT_EQ(RenameDokumentZweig(), 1);
    }
    LoadDokumentZweigList();
    RefreshDokumentView(0);
    // The branches are ordered by name and not by ID: Alt has ID 3 and 2024 has ID 2, yet "1999"
    // comes first.
    EXPECT_EQ(Tree(), (Names_{"ABLAGE / DMS", " Verträge", "  1999", "  2024", "ADRESSEN", " Albers", "PROJEKTE",
                              " Umbau"}));
    EXPECT_EQ(SelectedNodeText(), "1999");

    // A new branch below it: the tree is rebuilt at once, the selection stays.
    {
        ScriptedResponder responder;
        responder.ExpectInput("Neuer Unterordner", "Q1");
        ASSERT_EQ(NewDokumentZweig(), 1);
    }
    // Item 3 follows the root, Verträge and 1999. The three blanks stand for level 3, one below
    // the renamed branch.
    EXPECT_EQ(Tree()[3], "   Q1");
    EXPECT_EQ(SelectedNodeText(), "1999");

    // Deleting Verträge lifts its branches to the top level and its document to the root; the
    // deleted node leaves no selection behind.
    gui::SetGadgetState(GAD_DMS_TREE, kVertraege);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Löschen bestätigen", "[Verträge]", gui::ID_YES);
        ASSERT_EQ(DeleteDokumentZweig(), 1);
    }
    LoadDokumentZweigList();
    RefreshDokumentView(0);
    EXPECT_EQ(Tree(), (Names_{"ABLAGE / DMS", " 1999", "  Q1", " 2024", "ADRESSEN", " Albers", "PROJEKTE", " Umbau"}));
    EXPECT_EQ(gui::GetGadgetState(GAD_DMS_TREE), -1);
    // Item 3 is now 2024, after the root, 1999 and Q1, so the Node constants no longer fit here.
    // Its document has stayed with it.
    EXPECT_EQ(ClickNode(3), (Names_{"a.docx"}));
    // The click before left just the documents of 2024 in the records, so everything is loaded
    // again before document 1 can be found.
    LoadDokumentList(0, 0, 0);
    EXPECT_EQ(FindDokument(1)->subArchivID, 0);
}

}  // namespace
