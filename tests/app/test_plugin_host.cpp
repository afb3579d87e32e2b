// The plug-in page host: the gadgets built from a page description, the names and numbers handed to
// the plug-in, and the pages the main window asks the plug-ins for.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <utility>
#include <vector>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/plugin_host.h"
#include "platform/gui/gui.h"
#include "started_app.h"
#include "widgets/block_toolbar.h"

namespace {

constexpr int kWindow = 9403;
// Records are split by | and fields by ;. The first makes a list at 5, 5 of 400 by 300 with the
// column Name, 150 wide; each entry in the braces adds one as position, title and width, so
// 1.Ort.100 becomes column 1. The second record makes a button.
const char* const kExample = "kunden;12;5;5;400;300;0;Name;150;;{1.Ort.100,2.Telefon.120}|neu;1;5;310;100;25;0;Neu";

struct Told {
    const char* name;   // the pointer the plug-in got, to check that it stays valid
    std::string copy;
    int gadget;
};
std::vector<Told> gTold;
int gAsked = 0;
std::pair<int, int> gAskedSize;
const char* gDescription = nullptr;

void RecordSetGadget(const char* name, int gadget) { gTold.push_back({name, name, gadget}); }
const char* GiveDescription(int width, int height) {
    ++gAsked;
    gAskedSize = {width, height};
    return gDescription;
}

PluginData Plugin(const std::string& description) {
    PluginData plugin;
    plugin.description = description;
    plugin.setGadget = RecordSetGadget;
    return plugin;
}

class PluginHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        gTold.clear();
        gui::OpenWindow(kWindow, 0, 0, 600, 400, "Plug-in", gui::WF_TITLEBAR);
    }
    void TearDown() override {
        if (gui::IsWindow(kWindow)) gui::CloseWindow(kWindow);
    }
};

using PluginPageTest = StartedAppTest;

}  // namespace

TEST_F(PluginHostTest, ExampleDescriptionBuildsAListAndAButtonAndTellsTheirNumbers) {
    PluginData plugin = Plugin(kExample);
    BuildPluginPage(plugin);
    ASSERT_EQ(plugin.gadgets.size(), 2u);
    const int list = plugin.gadgets[0].gadget;
    const int button = plugin.gadgets[1].gadget;
    ASSERT_EQ(gui::GadgetKindOf(list), gui::GK_LIST_ICON);
    EXPECT_EQ(gui::GadgetX(list), 5);
    EXPECT_EQ(gui::GadgetY(list), 5);
    EXPECT_EQ(gui::GadgetWidth(list), 400);
    EXPECT_EQ(gui::GadgetHeight(list), 300);
    ASSERT_EQ(gui::CountGadgetColumns(list), 3);
    const std::pair<std::string, int> columns[] = {{"Name", 150}, {"Ort", 100}, {"Telefon", 120}};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(gui::GetColumnTitle(list, c), columns[c].first);
        EXPECT_EQ(gui::GetColumnWidth(list, c), columns[c].second);
    }
    ASSERT_EQ(gui::GadgetKindOf(button), gui::GK_BUTTON);
    EXPECT_EQ(gui::GetGadgetText(button), "Neu");
    EXPECT_EQ(gui::GadgetY(button), 310);
    ASSERT_EQ(gTold.size(), 2u);
    EXPECT_EQ(gTold[0].copy, "kunden");
    EXPECT_EQ(gTold[0].gadget, list);
    EXPECT_EQ(gTold[1].copy, "neu");
    EXPECT_EQ(gTold[1].gadget, button);
}

TEST_F(PluginHostTest, EmptyRecordsUnknownKindsBracesAndRepeatedNames) {
    PluginData plugin = Plugin("a;5||b;12;0;0;100;100;0;T;40;;{}|;|b;1;0;0;10;10;0;x|");
    BuildPluginPage(plugin);
    // The text splits at | into six records, of which the two empty ones are dropped. That leaves
    // a, the first b, the nameless one from ";" and the second b, in this order.
    ASSERT_EQ(gTold.size(), 4u);
    EXPECT_EQ(gTold[0].copy, "a");
    EXPECT_EQ(gTold[0].gadget, 0) << "kind 5 creates nothing";
    EXPECT_EQ(gTold[2].copy, "") << "a record of one empty field is no empty record";
    EXPECT_EQ(gTold[2].gadget, 0);
    EXPECT_EQ(gTold[1].copy, "b");
    EXPECT_EQ(gTold[3].copy, "b");
    EXPECT_NE(gTold[1].gadget, gTold[3].gadget);
    const int list = gTold[1].gadget;
    ASSERT_EQ(gui::CountGadgetColumns(list), 2) << "\"{}\" adds one untitled column at position 0";
    EXPECT_EQ(gui::GetColumnTitle(list, 0), "");
    EXPECT_EQ(gui::GetColumnWidth(list, 0), 0);
    EXPECT_EQ(gui::GetColumnTitle(list, 1), "T");

    const std::vector<PluginGadgetData> parsed = ParsePluginDescription("||");
    EXPECT_TRUE(parsed.empty());
    // The names handed out stay valid as long as the page.
    for (const Told& told : gTold) EXPECT_EQ(std::string(told.name), told.copy);
}

TEST_F(PluginHostTest, ColumnsFieldWithoutBracesAddsNoColumns) {
    PluginData plugin = Plugin("l;12;0;0;100;100;0;T;40;;1.Ort.100");
    BuildPluginPage(plugin);
    // The one column is T from the fields before; the text without braces is passed over.
    EXPECT_EQ(gui::CountGadgetColumns(plugin.gadgets[0].gadget), 1);
}

TEST_F(PluginPageTest, OnlyPluginsWithABarPositionAreAskedForTheirPage) {
    gTold.clear();
    gAsked = 0;
    gDescription = kExample;
    PluginData hidden = Plugin("");
    hidden.name = "Versteckt";
    hidden.getMUIData = GiveDescription;
    // Differs from hidden in its name and bar position alone, so the position has to be what
    // decides about the question.
    PluginData shown = hidden;
    shown.name = "Kunden+";
    shown.barPosition = 2;
    gPluginList = {hidden, shown};
    BuildMainWindow();
    // gPluginList holds copies, so the results are read from its entry and not from shown. The
    // reference ends with the next assignment to the list.
    PluginData& page = gPluginList[1];
    EXPECT_EQ(gAsked, 1) << "position 0: no entry, no page, no question";
    EXPECT_EQ(gPluginList[0].pageContainer, 0);
    EXPECT_EQ(gAskedSize, std::make_pair(gui::GadgetWidth(page.pageContainer), gui::GadgetHeight(page.pageContainer)));
    EXPECT_EQ(page.description, kExample);
    ASSERT_EQ(gTold.size(), 2u);
    EXPECT_TRUE(gui::IsGadgetHidden(page.pageContainer));
    EXPECT_EQ(gui::GadgetWindow(gTold[0].gadget), WIN_MAIN);
    CloseMainWindow();

    // No text: an empty page and no gadgets.
    gTold.clear();
    gDescription = nullptr;
    gPluginList = {shown};
    BuildMainWindow();
    EXPECT_TRUE(gPluginList[0].description.empty());
    EXPECT_TRUE(gTold.empty());
    EXPECT_TRUE(gui::IsGadget(gPluginList[0].pageContainer));
    gPluginList.clear();
}

TEST(PluginLibraries, ShutdownReleasesEachLoadedLibraryOnce) {
    PluginData loaded;
    loaded.library = dlopen("libz.so.1", RTLD_NOW);
    ASSERT_NE(loaded.library, nullptr);
    // The second entry has no library, so the release must also pass over a null handle.
    gPluginList = {loaded, PluginData{}};
    ClosePluginLibraries();
    EXPECT_EQ(gPluginList[0].library, nullptr);
    // The first call has set the handle to null; a second release of the same handle would upset
    // the loader's count.
    ClosePluginLibraries();   // nothing left to release
    gPluginList.clear();
}
