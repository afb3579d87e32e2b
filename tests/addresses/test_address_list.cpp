// The main address list: its rows (own, child, remark and letter group rows), its sorts, its search
// and the column filter's hidden flags, read back from the list gadget.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <algorithm>
#include <functional>
#include <QTableView>
#include <ostream>
#include <string>
#include <vector>

#include "address_fixture.h"
#include "addresses/address_choosers.h"
#include "addresses/address_list.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/numbers/main_window.h"
#include "core/settings.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "users/datenfelder.h"

namespace {

// Each test changes rows with SQL, reloads the global lists with the matching load function, lets
// the list be filled, searched or sorted, and compares what the gadget then shows with the
// expected rows. A database change reaches the screen only after both steps, the load and the
// fill, and many tests check what happens between or across them. The fixture owns the window, the
// row colours and the data-field globals, sets them up before a test and puts them back
// afterwards. The last two tests need no window: they work on the record vectors directly, one of
// them on the global list, which it saves and restores.
constexpr int WIN_ADDRESSES = 960;
constexpr int64_t BLACK = gui::RGB(0, 0, 0);
// WHITE and LILAC are the alternating row backgrounds. SetUp writes them into gRowColors, so the
// expected rows do not depend on the colours in force before the test.
constexpr int64_t WHITE = gui::RGB(255, 255, 255);
constexpr int64_t LILAC = gui::RGB(245, 245, 255);
// GROUP is a background, and its rows have no text colour of their own. CHILD and REMARK are text
// colours on whichever alternating background the row gets.
constexpr int64_t GROUP = gui::RGB(220, 220, 250);
constexpr int64_t CHILD = gui::RGB(100, 100, 200);
constexpr int64_t REMARK = gui::RGB(0, 0, 200);

// One row as the user sees it: column 1, item data, background and text colour.
struct Row {
    // Compared with the four leading spaces and the bracketed link type or mark that child and
    // remark rows carry.
    std::string name;
    // The address ID stored as item data: 0 on a letter group row, the child's own ID on a child
    // row, and the marked address's ID on its remark row.
    int64_t id;
    int64_t back;
    int64_t front;
    // EXPECT_EQ on two vectors of rows compares them element by element through this operator, so
    // one wrong colour fails the whole list.
    bool operator==(const Row& o) const { return name == o.name && id == o.id && back == o.back && front == o.front; }
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Row. Without it a failing comparison would print the raw bytes of the struct. Colours come out
// as plain decimal numbers.
void PrintTo(const Row& r, std::ostream* os) { *os << "{\"" << r.name << "\", " << r.id << ", " << r.back << ", " << r.front << "}"; }

// Adds a window with the list gadget to the records of the base fixture. Gadget and columns are
// built anew for each test, but records, links and settings live in globals, so a test must load
// after changing the database.
class AddressListTest : public AddressBook {
protected:
    // The colours are saved before anything can fail. GoogleTest calls TearDown even after a
    // failed SetUp, and it would otherwise write zeros into gRowColors.
    void SetUp() override {
        savedColors_[0] = gRowColors[0];
        savedColors_[1] = gRowColors[1];
        gRowColors[0] = WHITE;
        gRowColors[1] = LILAC;
        AddressBook::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be asked for here before a window is built on a half-made fixture.
        if (HasFatalFailure()) return;
        ASSERT_EQ(gui::OpenWindow(WIN_ADDRESSES, 0, 0, 900, 600, "Adressen", gui::WF_TITLEBAR), WIN_ADDRESSES);
        MakeList();
    }
    // Undoes SetUp in reverse: the data-field lists and the chooser state go first, then the
    // window, then the base fixture, and the row colours last.
    void TearDown() override {
        gDatenfeldListList.clear();
        gDatenfeldDefList.clear();
        gDatenfeldWertList.clear();
        gDatenfeldRefUsed.fill(0);
        // The chooser test points this at a gadget inside the window closed below. Left as it was,
        // a later test's sort could take a gadget of its own for the chooser's list.
        gAdressPickListGadget = -1;
        gAdressPickList.clear();
        // SetUp may have returned before the window was opened, so its existence is checked first.
        if (gui::IsWindow(WIN_ADDRESSES)) gui::CloseWindow(WIN_ADDRESSES);
        gui::FlushWindowEvents();
        AddressBook::TearDown();
        gRowColors[0] = savedColors_[0];
        gRowColors[1] = savedColors_[1];
    }
    // The list as the main window builds it, with the data-field columns of the loaded definitions.
    void MakeList() {
        // Data-field columns are fixed when the gadget is built. A test that defines fields, or
        // changes their type, therefore calls this again after LoadDatenfelder, reusing the same
        // gadget number.
        gui::UseGadgetList(WIN_ADDRESSES);
        // Column 0 has no title and a width of 26. It holds the mark's icon, which HasIcon looks
        // for.
        gui::ListIconGadget(GAD_ADRESSE_LIST, 0, 0, 880, 580, "", 26,
                            gui::LI_GRID_LINES | gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
        int column = 1;
        // The fixed columns take numbers 1 to 4, so the first data field stands in column 5 and
        // the second in column 6. The tests read the cells by these numbers.
        for (const char* title : {"Name", "Anschrift", "Typ", "E-Mail"}) gui::AddGadgetColumn(GAD_ADRESSE_LIST, column++, title, 100);
        AddDatenfeldColumns(GAD_ADRESSE_LIST, DFREF_ADRESSEN);
    }
    // Reads the rows back from the gadget instead of from gAdressList, so grouping, hiding and
    // colouring are checked as they arrive on screen.
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        for (int r = 0; r < gui::CountGadgetItems(GAD_ADRESSE_LIST); ++r)
            rows.push_back({Cell(r, 1), gui::GetGadgetItemData(GAD_ADRESSE_LIST, r),
                            gui::GetGadgetItemColor(GAD_ADRESSE_LIST, r, gui::COLOR_BACK),
                            gui::GetGadgetItemColor(GAD_ADRESSE_LIST, r, gui::COLOR_FRONT)});
        return rows;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int r = 0; r < gui::CountGadgetItems(GAD_ADRESSE_LIST); ++r) names.push_back(Cell(r, 1));
        return names;
    }
    // The order of the records themselves, which differs from Names(): it includes hidden and
    // child-only addresses, has no group, child or remark rows, and gives the name without the
    // first name.
    std::vector<std::string> LoadedNames() {
        std::vector<std::string> names;
        for (const AdresseData& a : gAdressList) names.push_back(a.name);
        return names;
    }
    std::string Cell(int row, int column) { return gui::GetGadgetItemText(GAD_ADRESSE_LIST, row, column); }
    // Asks the Qt model behind the gadget for the decoration of column 0. A cell without an icon
    // returns an invalid QVariant, and a widget that is no table view also gives false.
    bool HasIcon(int row) {
        auto* view = dynamic_cast<QTableView*>(gui::QtWidgetOfGadget(GAD_ADRESSE_LIST));
        return view && view->model()->data(view->model()->index(row, 0), Qt::DecorationRole).isValid();
    }
    // The first row whose column 1 equals the whole text, indent included, or -1. Tests also use
    // the -1 to show that a row is absent.
    int RowOf(const std::string& name) {
        for (int r = 0; r < gui::CountGadgetItems(GAD_ADRESSE_LIST); ++r)
            if (Cell(r, 1) == name) return r;
        return -1;
    }
    // 0 stands for no selection. A selected letter group row gives 0 as well, since its item data
    // is 0.
    int64_t SelectedID() {
        const int64_t row = gui::GetGadgetState(GAD_ADRESSE_LIST);
        return row < 0 ? 0 : gui::GetGadgetItemData(GAD_ADRESSE_LIST, (int)row);
    }
    // The ASSERT ends only this helper. After a failing statement the test is marked as failed
    // with the SQL text but runs on.
    void Sql(const std::string& sql, const DbParams& params = {}) { ASSERT_TRUE(DB_Update(gDB, sql, params)) << sql; }
    int64_t savedColors_[2] = {0, 0};
};

// Arndt is child-only and so appears just below Albers, taking that row's background without using
// up a colour turn. The own rows count Albers white, Bauer lilac, Zander white, Öztürk lilac.
// Öztürk comes after Zander because names are ordered by bytes, and Ö starts with a byte above the
// ASCII letters.
TEST_F(AddressListTest, OwnChildAndRemarkRowsWithTheirTextsAndColours) {
    FillAdressList();
    EXPECT_EQ(Rows(), (std::vector<Row>{
                          {"Albers, Anna", 1, WHITE, BLACK},
                          {"    [Ansprechpartner] Arndt, Ben", 3, WHITE, CHILD},
                          {"Bauer", 2, LILAC, BLACK},
                          {"Zander", 4, WHITE, BLACK},
                          {"    [VIP] O'Neil's Ruf", 4, WHITE, REMARK},
                          {"Öztürk", 5, LILAC, BLACK},
                      }));
    EXPECT_EQ(Cell(0, 2), "Hauptstr. 1, 10115 Berlin");
    EXPECT_EQ(Cell(0, 3), "Kunde");
    // Bauer has neither street, postcode nor town. The separators stay: comma and space after the
    // street, then the space between postcode and town, which makes a comma and two spaces.
    EXPECT_EQ(Cell(2, 2), ",  ");
    EXPECT_EQ(Cell(4, 2), "");
    EXPECT_TRUE(HasIcon(3)) << "Zander carries the VIP icon";
    for (int row : {0, 1, 2, 4, 5}) EXPECT_FALSE(HasIcon(row)) << "row " << row;
    // A fill with nothing selected before it must not select a row by itself.
    EXPECT_EQ(gui::GetGadgetState(GAD_ADRESSE_LIST), -1);
}

// The remark row needs two things at once, a mark whose image can be shown and the setting
// switched on. Switching the setting off takes away the row but leaves the icon, while a mark
// without an image gives neither.
TEST_F(AddressListTest, RemarkRowOnlyForAShownIconAndWithTheSettingOn) {
    Sql("INSERT INTO Kunden_Tags (bezeichnung, tag_file) VALUES ('Ohne Bild', 'fehlt.png');");
    struct Case {
        const char* label;
        int64_t mark;
        int64_t showRemarks;
        bool icon;
        bool remarkRow;
    };
    for (const Case& c : {Case{"VIP, shown", 1, 1, true, true}, Case{"VIP, setting off", 1, 0, true, false},
                          Case{"mark without an image", 2, 1, false, false}}) {
        SCOPED_TRACE(c.label);
        Sql("UPDATE Kunden SET kundentagID = ? WHERE ID = 4;", {c.mark});
        gShowMarkedComment4Adr = c.showRemarks;
        // The new mark and the changed record are only in the database so far, so the lists are
        // read again before the fill.
        LoadAll();
        FillAdressList();
        const int zander = RowOf("Zander");
        ASSERT_GE(zander, 0);
        EXPECT_EQ(HasIcon(zander), c.icon);
        // RowOf gives -1 when there is no remark row, so the comparison turns presence into a
        // bool.
        EXPECT_EQ(RowOf("    [VIP] O'Neil's Ruf") >= 0, c.remarkRow);
        // The colours keep alternating by address, whatever rows an address brings.
        EXPECT_EQ(gui::GetGadgetItemColor(GAD_ADRESSE_LIST, RowOf("Öztürk"), gui::COLOR_BACK), LILAC);
    }
}

// A group row is put in wherever the first character of the sorted column changes. That character
// is a whole one: Ö takes two bytes in UTF-8, and cutting after one byte would give a broken text.
// Group rows use up no colour turn, so Albers stays white and Bauer lilac.
TEST_F(AddressListTest, LetterGroupRowsOnWholeCharactersOfTheSortedColumn) {
    gMarkListWCapital = 1;
    FillAdressList();
    EXPECT_EQ(Rows(), (std::vector<Row>{
                          {"A", 0, GROUP, gui::NO_COLOR},
                          {"Albers, Anna", 1, WHITE, BLACK},
                          {"    [Ansprechpartner] Arndt, Ben", 3, WHITE, CHILD},
                          {"B", 0, GROUP, gui::NO_COLOR},
                          {"Bauer", 2, LILAC, BLACK},
                          {"Z", 0, GROUP, gui::NO_COLOR},
                          {"Zander", 4, WHITE, BLACK},
                          {"    [VIP] O'Neil's Ruf", 4, WHITE, REMARK},
                          {"Ö", 0, GROUP, gui::NO_COLOR},
                          {"Öztürk", 5, LILAC, BLACK},
                      }));
    // The letter stands just in the column the list is sorted by, here column 1. The other fixed
    // cells of the group row are blank.
    for (int column : {0, 2, 3, 4}) EXPECT_EQ(Cell(0, column), "") << "column " << column;

    // A child row whose name starts with another letter gets a group row of its own before it.
    Sql("INSERT INTO LinkTbl_AdrLink (parentAdrID, childAdrID, adrLinkID) VALUES (2, 3, 1);");
    // LoadAdressen is enough to bring in the new link as well, as the extra child row below Bauer
    // shows.
    LoadAdressen();
    FillAdressList();
    // The child's letter comes from its name, not from the indent or the bracket. Arndt below
    // Albers continues the A group, but below Bauer it interrupts B, so a second A row appears
    // before it.
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "Albers, Anna", "    [Ansprechpartner] Arndt, Ben", "B", "Bauer",
                                                 "A", "    [Ansprechpartner] Arndt, Ben", "Z", "Zander",
                                                 "    [VIP] O'Neil's Ruf", "Ö", "Öztürk"}));

    // Grouped by the type column: the group text stands in that column.
    SortAdressList(GAD_ADRESSE_LIST, 3, 1);
    // The fill takes the column for the group text from this variable, so the checks below mean
    // nothing unless the sort has set it.
    ASSERT_EQ(gAdresseSortColumn, 3);
    // Sorted downwards by type, Albers with "Kunde" comes first and its K opens the list.
    EXPECT_EQ(Cell(0, 3), "K");
    EXPECT_EQ(Cell(0, 1), "");
    EXPECT_EQ(gui::GetGadgetItemData(GAD_ADRESSE_LIST, 0), 0);
    EXPECT_EQ(Cell(1, 1), "Albers, Anna");
}

// Two links between the same pair give two rows, in link order and each with its own link type.
// The link to 99 gives no row because no such address exists. Arndt's own link to Öztürk adds
// nothing below Arndt, since children are followed for one level only, and Öztürk keeps its normal
// row.
TEST_F(AddressListTest, ChildRowsFollowEveryLinkInLinkOrderOneLevelDeep) {
    Sql("INSERT INTO AdrLink_Typ (bezeichnung) VALUES ('Kollege');");
    Sql("INSERT INTO LinkTbl_AdrLink (parentAdrID, childAdrID, adrLinkID) VALUES (1, 3, 2), (2, 3, 1), (2, 99, 1), "
        "(3, 5, 1), (4, 3, 1);");
    LoadAll();
    FillAdressList();
    EXPECT_EQ(Rows(), (std::vector<Row>{
                          {"Albers, Anna", 1, WHITE, BLACK},
                          {"    [Ansprechpartner] Arndt, Ben", 3, WHITE, CHILD},
                          {"    [Kollege] Arndt, Ben", 3, WHITE, CHILD},
                          {"Bauer", 2, LILAC, BLACK},
                          {"    [Ansprechpartner] Arndt, Ben", 3, LILAC, CHILD},
                          {"Zander", 4, WHITE, BLACK},
                          {"    [VIP] O'Neil's Ruf", 4, WHITE, REMARK},
                          // after a remark row the children take the other colour
                          {"    [Ansprechpartner] Arndt, Ben", 3, LILAC, CHILD},
                          {"Öztürk", 5, LILAC, BLACK},
                      }));
}

// A child-only address loses its own row only if some parent with a row of its own shows it.
// Öztürk therefore appears twice, below Arndt and as an own row. With Arndt counted there are five
// own rows, so the alternation ends on white for Öztürk.
TEST_F(AddressListTest, ChildOnlyAddressWithoutAParentOfItsOwnGetsAnOwnRow) {
    // Arndt was linked by Albers only; Öztürk is child-only below Arndt, itself child-only.
    Sql("DELETE FROM LinkTbl_AdrLink;");
    Sql("UPDATE Kunden SET isChildOnly = 1 WHERE ID = 5;");
    Sql("INSERT INTO LinkTbl_AdrLink (parentAdrID, childAdrID, adrLinkID) VALUES (3, 5, 1);");
    LoadAdressen();
    FillAdressList();
    EXPECT_EQ(Rows(), (std::vector<Row>{
                          {"Albers, Anna", 1, WHITE, BLACK},
                          {"Arndt, Ben", 3, LILAC, BLACK},
                          {"    [Ansprechpartner] Öztürk", 5, LILAC, CHILD},
                          {"Bauer", 2, WHITE, BLACK},
                          {"Zander", 4, LILAC, BLACK},
                          {"    [VIP] O'Neil's Ruf", 4, LILAC, REMARK},
                          {"Öztürk", 5, WHITE, BLACK},
                      }));
}

// A matching parent brings all its children, a matching child brings its parent but not its
// siblings. "berlin" matches Albers and shows Arndt and Xaver, whereas "arndt" shows Albers with
// Arndt alone.
TEST_F(AddressListTest, SearchShowsMatchesAndTheParentsOfMatchingChildren) {
    // A second child-only contact below Albers that matches none of the searches.
    AddAddress(6, "Xaver", "", "", "", "", 0, 1);
    Sql("INSERT INTO LinkTbl_AdrLink (parentAdrID, childAdrID, adrLinkID) VALUES (1, 6, 1);");
    LoadAll();
    const std::vector<std::string> albersWithBoth = {"Albers, Anna", "    [Ansprechpartner] Arndt, Ben",
                                                     "    [Ansprechpartner] Xaver"};
    struct Case {
        std::string text;
        // The return value of FilterAdressList tells whether the list is unfiltered: 1 for an
        // empty text, 0 for any of the search texts, even when nothing is found.
        int result;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"berlin", 0, albersWithBoth},
        {"kunde", 0, albersWithBoth},   // the type name
        {"anna", 0, albersWithBoth},
        {"arndt", 0, {"Albers, Anna", "    [Ansprechpartner] Arndt, Ben"}},
        {"öztürk", 0, {"Öztürk"}},
        {"zz", 0, {}},
        {"", 1, {"Albers, Anna", "    [Ansprechpartner] Arndt, Ben", "    [Ansprechpartner] Xaver", "Bauer", "Zander",
                 "    [VIP] O'Neil's Ruf", "Öztürk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("search \"" + c.text + "\"");
        EXPECT_EQ(FilterAdressList(c.text), c.result);
        EXPECT_EQ(Names(), c.names);
    }

    // The column filter only sets the hidden flags and refills: the same rule holds.
    for (AdresseData& a : gAdressList) a.hidden = a.ID == 6 ? 0 : 1;
    FillAdressList();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Albers, Anna", "    [Ansprechpartner] Xaver"}));
}

// The search texts are lower case while the stored ones are upper or mixed case, umlauts included.
// The value of a data field counts as part of the address that its fID names, here Bauer with ID
// 2.
TEST_F(AddressListTest, SearchFindsUpperCaseAndUmlautsAndDataFieldValues) {
    AddAddress(7, "MÜLLER GMBH", "", "", "", "KÖLN");
    Sql("INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) VALUES ('Branche', 1, 1, 1, '');");
    Sql("INSERT INTO datenfelder_data (dfID, fID, dfValue) VALUES (1, 2, 'Großhandel');");
    DefineDatenfeldRefs();
    LoadDatenfelder(0);
    // Values are searched only while this flag is set, so the test makes sure of it before relying
    // on the "großhandel" case.
    ASSERT_EQ(gDatenfeldRefUsed[DFREF_ADRESSEN], 1);
    LoadAll();
    for (const auto& [text, names] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"müller", {"MÜLLER GMBH"}}, {"köln", {"MÜLLER GMBH"}}, {"großhandel", {"Bauer"}}}) {
        SCOPED_TRACE(text);
        FilterAdressList(text);
        EXPECT_EQ(Names(), names);
    }
    // The value itself stays loaded. Only the flag is cleared, which is enough to keep the search
    // away from it.
    gDatenfeldRefUsed[DFREF_ADRESSEN] = 0;
    FilterAdressList("großhandel");
    EXPECT_EQ(Names(), std::vector<std::string>{}) << "values are searched only while the kind has fields";
}

TEST_F(AddressListTest, SearchFoldsCaseAsTheSystemsLowerCaseDoes) {
    AddAddress(20, "ŁÓDŹ Handel");                // beyond Latin-1: lower-cased as a whole
    AddAddress(21, "ÄRZTEHAUS", "", "Maß×Zahl");    // × (U+00D7) has no lower case
    AddAddress(22, "Weiß", "", "", "", "STRASSE");
    LoadAll();
    // In Latin-1 most capitals lie 32 below their small letters, and × (215) lies 32 below ÷ (247)
    // in the same way. Folding by that distance alone would turn × into ÷, so "÷" must find
    // nothing. ß is not expanded to ss, which is why "weiss" misses Weiß. The last case shows that
    // the search compares bytes, so part of a character can match.
    for (const auto& [text, names] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"łódź", {"ŁÓDŹ Handel"}},
             {"ärzte", {"ÄRZTEHAUS"}},
             {"×", {"ÄRZTEHAUS"}},
             {"÷", {}},
             {"ß×z", {"ÄRZTEHAUS"}},
             {"strasse", {"Weiß"}},
             {"weiss", {}},
             {"\xBC", {"Öztürk"}},   // the second byte of ü alone
         }) {
        SCOPED_TRACE(text);
        FilterAdressList(text);
        EXPECT_EQ(Names(), names);
    }
}

TEST_F(AddressListTest, ChildRowsFollowTheLinksAndRecordsAsTheyAreNow) {
    FillAdressList();
    ASSERT_EQ(Names(), (std::vector<std::string>{"Albers, Anna", "    [Ansprechpartner] Arndt, Ben", "Bauer", "Zander",
                                                 "    [VIP] O'Neil's Ruf", "Öztürk"}));
    // The records trade places in the same storage: the children still follow their parent.
    std::swap(gAdressList[0], gAdressList[2]);
    FillAdressList();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bauer", "Albers, Anna", "    [Ansprechpartner] Arndt, Ben", "Zander",
                                                 "    [VIP] O'Neil's Ruf", "Öztürk"}));
    // The link moves to another parent, the list of links keeping its size.
    Sql("UPDATE LinkTbl_AdrLink SET parentAdrID = 2 WHERE childAdrID = 3;");
    // Only the links are read again, the records keep their swapped order. The number of links is
    // the same as before, so their count cannot serve as a sign of change.
    LoadAdrLinks();
    FillAdressList();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bauer", "    [Ansprechpartner] Arndt, Ben", "Albers, Anna", "Zander",
                                                 "    [VIP] O'Neil's Ruf", "Öztürk"}));
}

// The reload must clear what the previous load and search left in the records: the hidden flags,
// the first name and the type name of an address that no longer has either.
TEST_F(AddressListTest, ReloadGivesFreshRecordsWhateverTheLastLoadHeld) {
    FilterAdressList("zz");
    // Makes sure that there are set flags for the reload to clear.
    for (const AdresseData& a : gAdressList) ASSERT_EQ(a.hidden, 1);
    Sql("DELETE FROM Kunden WHERE ID = 2;");
    Sql("UPDATE Kunden SET name = 'Albrecht', vorname = '', kundentypID = 0 WHERE ID = 1;");
    LoadAdressen();
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Albrecht", "Arndt", "Zander", "Öztürk"}));
    // A reference into the vector, valid only because nothing loads or resizes the list before the
    // last use. Albrecht is first, as "Alb" sorts before "Arn".
    const AdresseData& albrecht = gAdressList.front();
    EXPECT_EQ(albrecht.vorname, "");
    EXPECT_EQ(albrecht.kundentypID, 0);
    EXPECT_EQ(albrecht.typeName, "");
    EXPECT_EQ(albrecht.anschrift, "Hauptstr. 1");
    for (const AdresseData& a : gAdressList) EXPECT_EQ(a.hidden, 0) << a.name;
}

// The list asks for a row's cells when it shows them: records loaded again before the next fill must
// not lend their texts to rows of other addresses.
TEST_F(AddressListTest, RowsNeverShowAnotherAddressAfterTheRecordsWereLoadedAgain) {
    FillAdressList();
    Sql("DELETE FROM Kunden WHERE ID = 2;");
    LoadAdressen();
    // Without Bauer, Zander moves from index 2 + 1 to 2 and Öztürk from 4 to 3. Their rows turn
    // blank and colourless until the next fill although both are still loaded, while Albers and
    // Arndt kept their places and their texts. The item data still holds the old IDs.
    EXPECT_EQ(Rows(), (std::vector<Row>{
                          {"Albers, Anna", 1, WHITE, BLACK},
                          {"    [Ansprechpartner] Arndt, Ben", 3, WHITE, CHILD},
                          {"", 2, gui::NO_COLOR, gui::NO_COLOR},
                          {"", 4, gui::NO_COLOR, gui::NO_COLOR},
                          {"", 4, gui::NO_COLOR, gui::NO_COLOR},
                          {"", 5, gui::NO_COLOR, gui::NO_COLOR},
                      }));
    // The next fill ties the rows to the new records, and Zander and Öztürk show their texts
    // again.
    FillAdressList();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Albers, Anna", "    [Ansprechpartner] Arndt, Ben", "Zander",
                                                 "    [VIP] O'Neil's Ruf", "Öztürk"}));
}

TEST_F(AddressListTest, SearchFollowsTheRecordsAfterTheyMoveOrAreLoadedAgain) {
    FilterAdressList("bauer");
    EXPECT_EQ(Names(), std::vector<std::string>{"Bauer"});
    // The records trade places in the same storage.
    std::swap(gAdressList[0], gAdressList[2]);
    FilterAdressList("bauer");
    EXPECT_EQ(Names(), std::vector<std::string>{"Bauer"});
    FilterAdressList("albers");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Albers, Anna", "    [Ansprechpartner] Arndt, Ben"}));
    // The same rows loaded again into the same storage, in the same order, one name changed.
    LoadAdressen();
    // Searching once before the rename gives any remembered search text the chance to go stale.
    // Baumann sorts to the same place as Bauer, so neither position nor count gives the change
    // away.
    FilterAdressList("bauer");
    Sql("UPDATE Kunden SET name = 'Baumann' WHERE name = 'Bauer';");
    LoadAdressen();
    FilterAdressList("baumann");
    EXPECT_EQ(Names(), std::vector<std::string>{"Baumann"});
    // The old name must be gone from the search as well, not just the new one added.
    FilterAdressList("bauer");
    EXPECT_EQ(Names(), std::vector<std::string>{});
}

// A field of type 3 is stored as year, month, day without separators and shown as day.month.year:
// "20240131" becomes "31.01.2024". The search looks at the shown form, so "31.01." finds it.
TEST_F(AddressListTest, DateFieldCellsAndSearchFollowTheValuesAndTheFieldsType) {
    Sql("INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) VALUES ('Seit', 1, 3, 1, '');");
    Sql("INSERT INTO datenfelder_data (dfID, fID, dfValue) VALUES (1, 2, '20240131');");
    DefineDatenfeldRefs();
    LoadDatenfelder(0);
    MakeList();
    FillAdressList();
    EXPECT_EQ(Cell(RowOf("Bauer"), 5), "31.01.2024");
    FilterAdressList("31.01.");
    EXPECT_EQ(Names(), std::vector<std::string>{"Bauer"});

    Sql("UPDATE datenfelder_data SET dfValue = '20250228';");
    // Only a value has changed, and passing 2 is enough to refresh the values. After a change to
    // the definitions below, 1 is passed instead.
    LoadDatenfelder(2);
    FilterAdressList("");
    EXPECT_EQ(Cell(RowOf("Bauer"), 5), "28.02.2025");
    FilterAdressList("31.01.");
    EXPECT_EQ(Names(), std::vector<std::string>{});

    // The same value as a text field: shown and searched as stored.
    Sql("UPDATE datenfelder_def SET dfTyp = 1;");
    LoadDatenfelder(1);
    // The field changed from date to text, so the columns are built again before the list is
    // filled.
    MakeList();
    FilterAdressList("");
    EXPECT_EQ(Cell(RowOf("Bauer"), 5), "20250228");
    FilterAdressList("2025022");
    EXPECT_EQ(Names(), std::vector<std::string>{"Bauer"});
}

// Only A to Z are folded, and names equal after folding are ordered by bytes: "Müller" comes
// before "müller". A header sort leaves equal names as they stood, downwards too, so that pair is
// not turned round.
TEST_F(AddressListTest, LoadOrderAndHeaderSortsAreStableAndFoldOnlyAToZ) {
    Sql("DELETE FROM Kunden;");
    Sql("DELETE FROM LinkTbl_AdrLink;");
    AddAddress(10, "müller");
    AddAddress(11, "Müller");
    AddAddress(12, "Zander");
    AddAddress(13, "Öztürk");
    // Set to a column other than 1 to show that loading neither resets it nor sorts by it: the
    // records still come in name order.
    gAdresseSortColumn = 4;
    LoadAdressen();
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Müller", "müller", "Zander", "Öztürk"}));
    EXPECT_EQ(gAdresseSortColumn, 4) << "a reload keeps the remembered column";

    struct Case {
        int column;
        int direction;
        std::vector<std::string> names;
    };
    // The cases build on one another. The last one, column 0, leaves the order of the downward
    // sort before it untouched, and the remembered column is 1 all the same.
    for (const Case& c : {Case{1, 0, {"Müller", "müller", "Zander", "Öztürk"}}, Case{1, 1, {"Öztürk", "Zander", "Müller", "müller"}},
                          Case{0, 0, {"Öztürk", "Zander", "Müller", "müller"}}}) {
        SCOPED_TRACE("column " + std::to_string(c.column) + " direction " + std::to_string(c.direction));
        SortAdressList(GAD_ADRESSE_LIST, c.column, c.direction);
        EXPECT_EQ(LoadedNames(), c.names);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(gAdresseSortColumn, 1);
    }
}

TEST_F(AddressListTest, DataFieldCellsAndRuleColoursOfEveryRowFollowTheValues) {
    constexpr int64_t RED = gui::RGB(200, 0, 0), PINK = gui::RGB(255, 220, 220);
    constexpr int64_t GREEN = gui::RGB(0, 120, 0), MINT = gui::RGB(220, 255, 220);
    // A rule consists of an operator, a value to compare with, the text colour and the background.
    // ">>" means strictly greater, so 101 meets the first rule and 100 does not. "==" ignores case
    // here: "BAU" matches the stored "Bau".
    Sql("INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) VALUES ('Mitarbeiter', 1, 2, 1, ?), "
        "('Branche', 1, 1, 2, ?);",
        {">>|100|" + std::to_string(RED) + "|" + std::to_string(PINK),
         "==|BAU|" + std::to_string(GREEN) + "|" + std::to_string(MINT)});
    Sql("INSERT INTO datenfelder_data (dfID, fID, dfValue) VALUES (1, 1, '101'), (1, 2, '150'), (2, 2, 'Bau'), "
        "(1, 3, '300'), (1, 4, '50'), (2, 4, 'Handel');");
    DefineDatenfeldRefs();
    LoadDatenfelder(0);
    MakeList();
    // A met rule replaces the normal colours, also the child colour of Arndt with 300. Zander with
    // 50 and "Handel" meets neither rule, so its remark row keeps its own text colour.
    FillAdressList();
    // Bauer meets both rules: the later column's colours win.
    EXPECT_EQ(Rows(), (std::vector<Row>{
                          {"Albers, Anna", 1, PINK, RED},
                          {"    [Ansprechpartner] Arndt, Ben", 3, PINK, RED},
                          {"Bauer", 2, MINT, GREEN},
                          {"Zander", 4, WHITE, BLACK},
                          {"    [VIP] O'Neil's Ruf", 4, WHITE, REMARK},
                          {"Öztürk", 5, LILAC, BLACK},
                      }));
    EXPECT_EQ(Cell(2, 5), "150");
    EXPECT_EQ(Cell(2, 6), "Bau");
    EXPECT_EQ(Cell(4, 5), "50") << "the remark row carries the cells too";
    EXPECT_EQ(Cell(4, 6), "Handel");
    EXPECT_EQ(Cell(5, 5), "");
    EXPECT_EQ(Cell(5, 6), "");

    Sql("UPDATE datenfelder_data SET dfValue = '100' WHERE fID = 1;");
    Sql("UPDATE datenfelder_data SET dfValue = 'Handel' WHERE fID = 2 AND dfID = 2;");
    Sql("UPDATE datenfelder_data SET dfValue = '200' WHERE fID = 4 AND dfID = 1;");
    // After the new values Albers has exactly 100 and falls back to plain colours. Bauer meets
    // just the first rule with 150, and Zander meets it with 200.
    LoadDatenfelder(2);
    FillAdressList();
    // A rule colours the remark row of its record too.
    EXPECT_EQ(Rows(), (std::vector<Row>{
                          {"Albers, Anna", 1, WHITE, BLACK},
                          {"    [Ansprechpartner] Arndt, Ben", 3, PINK, RED},
                          {"Bauer", 2, PINK, RED},
                          {"Zander", 4, PINK, RED},
                          {"    [VIP] O'Neil's Ruf", 4, PINK, RED},
                          {"Öztürk", 5, LILAC, BLACK},
                      }));
    EXPECT_EQ(Cell(0, 5), "100");
    EXPECT_EQ(Cell(2, 6), "Handel");
}

// The expected order is asked of the database itself and not written down, so the loader may sort
// in its own way as long as the result is the same. The names cover case pairs, common beginnings,
// punctuation, digits, umlauts, an empty name and a true duplicate that only the ID can separate.
TEST_F(AddressListTest, LoadOrderIsTheDatabasesNameOrderForEveryKindOfName) {
    Sql("DELETE FROM Kunden;");
    Sql("DELETE FROM LinkTbl_AdrLink;");
    int64_t id = 40;
    // Inserted out of order, IDs falling, so that neither table nor ID order gives the result.
    for (const char* name : {"Zander", "zander", "", "Ärger", "ärger", "_unten", "Zebra", "a", "A", "B", "b",
                             "Schmidt-Rottluff Berta", "schmidt-rottluff anna", "Schmidt-Rottluff Anna",
                             "Schmidt-Rottluff", "Schmidt-Rottluf", "Schmidt-Rottluff!", "Müller 10", "müller 1",
                             "Müller 1", "Müller 1", "9 Kunde", "~Tilde"})
        AddAddress(id--, name);
    // Two NULL names compare as equal, so their order rests on the ID, though they are inserted
    // the other way round.
    Sql("INSERT INTO Kunden (ID, name) VALUES (3, NULL), (2, NULL);");
    // Texts with a NUL byte, which the database compares only up to it (case folded).
    Sql("INSERT INTO Kunden (ID, name) VALUES (5, CAST(X'610062' AS TEXT)), (6, CAST(X'410063' AS TEXT)), "
        "(7, CAST(X'61006161' AS TEXT));");
    auto expectDatabaseOrder = [](size_t rowCount) {
        std::vector<int64_t> expected;
        {
            DbRows rows(gDB, "SELECT ID FROM Kunden ORDER BY name COLLATE NOCASE ASC, name ASC, ID ASC;");
            while (rows.Next()) expected.push_back(rows.Int("ID"));
        }
        // Guards against a false match: if an insert had failed, both sides would simply lack the
        // same rows. The 28 are 23 names from the loop, two NULLs and three texts with a NUL byte.
        ASSERT_EQ(expected.size(), rowCount);
        LoadAdressen();
        std::vector<int64_t> loaded;
        for (const AdresseData& a : gAdressList) loaded.push_back(a.ID);
        EXPECT_EQ(loaded, expected);
    };
    expectDatabaseOrder(28);
    // A name stored as a blob, which sorts after every text.
    Sql("INSERT INTO Kunden (ID, name) VALUES (8, X'41'), (9, X'00');");
    expectDatabaseOrder(30);
}

// Equal keys keep their previous order in both directions. With e-mail upwards, 2 and 4 share a
// key and stand as 2, 4 at the end. Downwards they come first but still as 2, 4. By address,
// Albers is the only one with a value and goes last, the other four keeping their name order.
TEST_F(AddressListTest, EachColumnSortsItsFieldWithEqualKeysInTheirPreviousOrder) {
    Sql("UPDATE Kunden SET email = 'b@x.de' WHERE ID IN (2, 4);");
    Sql("UPDATE Kunden SET email = 'A@x.de' WHERE ID = 5;");
    LoadAdressen();   // name order: Albers, Arndt, Bauer, Zander, Öztürk
    struct Case {
        int column;
        int direction;
        std::vector<int64_t> ids;
    };
    for (const Case& c : {Case{2, 0, {3, 2, 4, 5, 1}}, Case{3, 1, {1, 3, 2, 4, 5}}, Case{4, 0, {1, 3, 5, 2, 4}},
                          Case{4, 1, {2, 4, 5, 1, 3}}}) {
        SCOPED_TRACE("column " + std::to_string(c.column) + " direction " + std::to_string(c.direction));
        // Each case starts again from name order, since the place of equal keys depends on the
        // order before the sort.
        LoadAdressen();
        SortAdressRecords(gAdressList, c.column, c.direction);
        std::vector<int64_t> ids;
        for (const AdresseData& a : gAdressList) ids.push_back(a.ID);
        EXPECT_EQ(ids, c.ids);
    }
}

// While no value exists the sort is refused as a whole: remembered column, records and rows stay
// as they are. Once there are values, they order the addresses that have one, Agentur, Bau, Recht,
// and those without follow in their previous order.
TEST_F(AddressListTest, DataFieldColumnSortsOnlyWhenAShownAddressHasAValue) {
    Sql("INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) VALUES ('Branche', 1, 1, 1, '');");
    DefineDatenfeldRefs();
    LoadDatenfelder(0);
    MakeList();
    ASSERT_EQ(gui::GetColumnTitle(GAD_ADRESSE_LIST, 5), "Branche");
    FillAdressList();
    const std::vector<Row> before = Rows();

    SortAdressList(GAD_ADRESSE_LIST, 5, 0);
    EXPECT_EQ(gAdresseSortColumn, 1);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Albers", "Arndt", "Bauer", "Zander", "Öztürk"}));

    // With values: those with one first, in value order; the cells show on child rows too.
    Sql("INSERT INTO datenfelder_data (dfID, fID, dfValue) VALUES (1, 5, 'Bau'), (1, 2, 'Agentur'), (1, 3, 'Recht');");
    LoadDatenfelder(2);
    FillAdressList();
    EXPECT_EQ(Cell(RowOf("    [Ansprechpartner] Arndt, Ben"), 5), "Recht");
    SortAdressList(GAD_ADRESSE_LIST, 5, 0);
    EXPECT_EQ(gAdresseSortColumn, 5);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Bauer", "Öztürk", "Arndt", "Albers", "Zander"}));
    // Arndt is third among the records but child-only, so it makes no row there and shows up below
    // Albers.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bauer", "Öztürk", "Albers, Anna", "    [Ansprechpartner] Arndt, Ben",
                                                 "Zander", "    [VIP] O'Neil's Ruf"}));
}

// The selection is found again by address and not by row number, since a search moves the rows. If
// the address is no longer shown, nothing is selected.
TEST_F(AddressListTest, SelectedAddressStaysSelectedWhileItIsShown) {
    FillAdressList();
    struct Case {
        const char* label;
        std::string select;   // the row selected before the refill
        std::string search;
        int64_t selectedAfter;
    };
    for (const Case& c : {Case{"own row", "Zander", "", 4}, Case{"child row", "    [Ansprechpartner] Arndt, Ben", "", 3},
                          Case{"still found", "Zander", "zan", 4}, Case{"hidden by the search", "Bauer", "zan", 0}}) {
        SCOPED_TRACE(c.label);
        // Brings back the full list after the previous case's search, so that the row to select is
        // there.
        FilterAdressList("");
        const int row = RowOf(c.select);
        ASSERT_GE(row, 0);
        gui::SetGadgetState(GAD_ADRESSE_LIST, row);
        FilterAdressList(c.search);
        EXPECT_EQ(SelectedID(), c.selectedAfter);
        if (c.selectedAfter != 0) {
            // Zander's own row and its remark row carry the same ID 4, so the ID alone would not
            // show that the selection returned to the right one of the two.
            EXPECT_EQ(Cell((int)gui::GetGadgetState(GAD_ADRESSE_LIST), 1), c.select);
        }
    }

    // A selected letter group row leaves the list without a selection.
    gMarkListWCapital = 1;
    FilterAdressList("");
    ASSERT_EQ(Cell(0, 1), "A");
    gui::SetGadgetState(GAD_ADRESSE_LIST, 0);
    // Item data 0 names no address, so the refill has nothing to select again.
    FillAdressList();
    EXPECT_EQ(gui::GetGadgetState(GAD_ADRESSE_LIST), -1);
}

TEST_F(AddressListTest, EmptyTableGivesAnEmptyList) {
    FillAdressList();
    // A row is selected while there still are some, so the fill of the empty list also has to cope
    // with a selection that cannot be restored.
    gui::SetGadgetState(GAD_ADRESSE_LIST, 0);
    Sql("DELETE FROM Kunden;");
    LoadAdressen();
    FillAdressList();
    EXPECT_EQ(gui::CountGadgetItems(GAD_ADRESSE_LIST), 0);
    EXPECT_EQ(gui::GetGadgetState(GAD_ADRESSE_LIST), -1);
    EXPECT_EQ(FilterAdressList(""), 1);
    EXPECT_EQ(gui::CountGadgetItems(GAD_ADRESSE_LIST), 0);
}

TEST_F(AddressListTest, ChooserListSortsItsOwnCopyOnly) {
    // Assigning the vector copies the records. The gadget number passed to SortAdressList then
    // decides which list is sorted: the chooser's gadget sorts the copy and leaves gAdressList and
    // the remembered column alone.
    gAdressPickList = gAdressList;
    gAdressPickListGadget = gui::ListIconGadget(gui::ANY, 0, 0, 300, 200, "", 26);
    SortAdressList(gAdressPickListGadget, 1, 1);
    std::vector<std::string> picked;
    for (const AdresseData& a : gAdressPickList) picked.push_back(a.name);
    EXPECT_EQ(picked, (std::vector<std::string>{"Öztürk", "Zander", "Bauer", "Arndt", "Albers"}));
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Albers", "Arndt", "Bauer", "Zander", "Öztürk"}));
    EXPECT_EQ(gAdresseSortColumn, 1);
}

// FindAdresse goes through an index of the list; whatever happens to the list in place, it finds
// what a search record by record finds: the first record of the ID.
TEST(FindAdresse, FindsTheFirstRecordOfAnIdAfterEveryKindOfChangeToTheList) {
    const std::vector<AdresseData> saved = gAdressList;
    // The plain search that serves as the yardstick: it walks the list from the front and returns
    // the first record with the ID, or nullptr.
    auto scanned = [](int64_t id) -> const AdresseData* {
        for (const AdresseData& a : gAdressList)
            if (a.ID == id) return &a;
        return nullptr;
    };
    auto expectAsScanned = [&](const std::vector<int64_t>& ids) {
        for (int64_t id : ids) {
            SCOPED_TRACE("ID " + std::to_string(id));
            // Compares pointers, so a later record with the same ID, or an equal copy elsewhere,
            // does not pass.
            EXPECT_EQ(FindAdresse(id), scanned(id));
        }
    };
    // A mix of IDs that are present and absent in the various states, with zero, a negative one
    // and one too large for 32 bits.
    const std::vector<int64_t> asked = {-1, 0, 1, 2, 3, 5, 7, 8, 99, 1000000000000};
    struct Change {
        const char* what;
        std::function<void(std::vector<AdresseData>&)> apply;
    };
    auto load = [](std::vector<AdresseData>& list, std::vector<int64_t> ids) {
        list.assign(ids.size(), AdresseData{});
        for (size_t i = 0; i < ids.size(); ++i) {
            list[i].ID = ids[i];
            list[i].name = "N" + std::to_string(i);   // tells records of the same ID apart
        }
        // Marks a fresh load. The in-place changes below leave the counter alone on purpose, so
        // FindAdresse has to notice them without its help.
        ++gAdressListLoads;
    };
    // The changes run one after another on the same list. After the load with a double ID the list
    // is 1, 2, 3, 4, 5, 4 and the first 4 is at index 3. Swapping the ends makes it 4, 2, 3, 4, 5,
    // 1, and the record at index 0 is now the right answer.
    const Change changes[] = {
        {"loaded", [&](std::vector<AdresseData>& list) { load(list, {1, 2, 3, 4, 5, 6}); }},
        {"reversed in place", [](std::vector<AdresseData>& list) { std::reverse(list.begin(), list.end()); }},
        {"an ID changed in place", [](std::vector<AdresseData>& list) { list[1].ID = 99; }},
        {"loaded with an ID twice", [&](std::vector<AdresseData>& list) { load(list, {1, 2, 3, 4, 5, 4}); }},
        {"the later twin sorted first", [](std::vector<AdresseData>& list) { std::swap(list[0], list[5]); }},
        {"loaded with far IDs", [&](std::vector<AdresseData>& list) { load(list, {1000000000000, 3, 8}); }},
        {"one added", [](std::vector<AdresseData>& list) { list.emplace_back().ID = 7; }},
        {"sorted in place", [](std::vector<AdresseData>& list) {
             std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.ID < b.ID; });
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply(gAdressList);
        expectAsScanned(asked);
        // Also looks up what the list really holds, which covers IDs such as 4, the double one,
        // that are not among those asked above.
        for (const AdresseData& a : gAdressList) EXPECT_EQ(FindAdresse(a.ID), scanned(a.ID));
    }
    gAdressList = saved;
    // The saved records return by assignment, so the counter is raised to mark them as a new load
    // for the tests that follow.
    ++gAdressListLoads;
}

// The value is given as text although the member is a number, and an empty text means no
// condition, so every record is copied. Only the record with ID 2 is child-only: "0" gives 1, 3, 4
// and "1" gives 2.
TEST(CopyListWhere, CopiesMatchingRecordsInOrderAndAppends) {
    std::vector<AdresseData> source(4);
    for (int i = 0; i < 4; ++i) {
        source[i].ID = i + 1;
        source[i].name = "N" + std::to_string(i + 1);
        source[i].isChildOnly = i == 1 ? 1 : 0;
    }
    struct Case {
        std::string value;
        std::vector<int64_t> ids;
    };
    for (const Case& c : {Case{"0", {9, 1, 3, 4}}, Case{"1", {9, 2}}, Case{"", {9, 1, 2, 3, 4}}}) {
        SCOPED_TRACE("value \"" + c.value + "\"");
        std::vector<AdresseData> target(1);
        // A record already in the target must survive at the front, which shows that the function
        // appends and does not replace.
        target[0].ID = 9;
        EXPECT_EQ(CopyListWhere(source, target, &AdresseData::isChildOnly, c.value), 0);
        std::vector<int64_t> ids;
        for (const AdresseData& a : target) ids.push_back(a.ID);
        EXPECT_EQ(ids, c.ids);
        // The name has to arrive along with the ID, so the records are copied whole.
        EXPECT_EQ(target.back().name, "N" + std::to_string(c.ids.back()));
    }
}

}  // namespace
