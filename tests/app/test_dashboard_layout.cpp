// The dashboard's layout file (its bytes, reading good, odd and damaged files, atomic writing), the
// pins that make shortcut tiles, and the tile "Termine" as the main window registers it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "addresses/addresses.h"
#include "tests/activities/dashboard_fixture.h"
#include "app/main_window.h"
#include "core/record_kinds.h"
#include "file_bytes.h"
#include "hostile_text.h"
#include "letters/letters.h"
#include "scripted_responder.h"

namespace {

// Serves as input and as expected output: a saved layout has no line break between the declaration
// and the root, so tests can build the exact bytes by joining strings.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Dashboard>";

// Attribute order and spelling, including isDynmicModul, belong to the file format because saved
// bytes are compared with this text. Arguments go in unescaped, so a caller passes names already
// written as XML. The defaults describe a fixed tile, which has no kind.
std::string Entry(const std::string& item, const std::string& x, const std::string& y, const std::string& shown,
                  const std::string& dynamic = "0", const std::string& extra = "0", const std::string& kind = "") {
    return "<DashboardItem Item=\"" + item + "\" x=\"" + x + "\" y=\"" + y + "\" isOnDashboard=\"" + shown +
           "\" isDynmicModul=\"" + dynamic + "\" extraValue=\"" + extra + "\" internNamedFunction=\"" + kind + "\"/>";
}

// An entry whose name stands for a billion characters.
std::string EntityBomb() {
    // The entry for "Termine" is harmless by itself. It is there so that the case can show it is
    // dropped too: the tile stays at 0, 0 instead of moving to 3, 4.
    return "<?xml version=\"1.0\"?>" + MultiplyingEntities("Dashboard") + "<Dashboard>" + Entry("&e9;", "3", "4", "1") +
           Entry("Termine", "3", "4", "1") + "</Dashboard>";
}

class DashboardLayout : public DashboardTest {
protected:
    std::string File() const { return dir_ + "/dashboard.xml"; }
};

TEST_F(DashboardLayout, LoadingAndSavingKeepsTheBytes) {
    // Covers hidden and shown fixed tiles, a negative coordinate and two shortcuts. Tab and line
    // breaks stand as numeric references because an XML parser turns the raw characters in an
    // attribute into spaces.
    const std::string bytes =
        kHead + Entry("Aufgaben", "0", "0", "0") + Entry("Termine", "-5", "40", "1") + Entry("Rechnungen", "0", "0", "0") +
        Entry("Schreiben verfassen", "300", "12", "1") +
        Entry("Angebot &quot;A &amp; B&quot; -&gt; 24.12.2021", "20", "60", "1", "1", "5", "DASHBOARDAUFGABEID") +
        Entry("Huber,&#9;Anna &lt;GF&gt;&#10;&#13;", "400", "300", "1", "1", "12", "DASHBOARDADRESSID") + "</Dashboard>";
    WriteBytes(File(), bytes);

    RegisterDashboardTiles();
    // Fatal on mismatch, since the lines below fetch tiles by name and by position.
    ASSERT_EQ(Names(), (std::vector<std::string>{"Aufgaben", "Termine", "Rechnungen", "Schreiben verfassen",
                                                 "Angebot \"A & B\" -> 24.12.2021", "Huber,\tAnna <GF>\n\r"}));
    const DashboardItemData* termine = Tile("Termine");
    EXPECT_EQ(termine->x, -5);
    EXPECT_EQ(termine->y, 40);
    EXPECT_EQ(termine->isOnDashboard, 1);
    EXPECT_EQ(Tile("Aufgaben")->isOnDashboard, 0);
    // Position 4 is the first shortcut, right after the four fixed tiles.
    const DashboardItemData& task = *std::next(gDashboardItems.begin(), 4);
    EXPECT_EQ(task.kind, DASHBOARD_KIND_AUFGABE);
    EXPECT_EQ(task.extraValue, 5);
    EXPECT_EQ(task.isDynmicModul, 1);
    // The file stores no painter, just the kind, so loading has to find the painter from it.
    EXPECT_EQ(task.painter, &Dashboard_PaintAufgabeShortcut);

    Dashboard_SaveLayout();
    // Comparing whole files pins entry order, attribute order and escaping at once.
    EXPECT_EQ(ReadBytes(File()), bytes);
    EXPECT_FALSE(std::filesystem::exists(File() + ".tmp"));
}

TEST_F(DashboardLayout, ControlCharactersOtherThanTabAndLineBreaksAreLeftOut) {
    // The literal is split because a hex escape takes every hex digit that follows: "\x01B" would
    // be the single character 0x1B.
    Dashboard_AddShortcut(std::string("A\x01") + "B\x1f", DASHBOARD_KIND_PROJEKT, 3);
    EXPECT_EQ(Dashboard_LayoutXml(), kHead + Entry("AB", "0", "0", "0", "1", "3", "DASHBOARDPROJECTID") + "</Dashboard>");
}

struct ReadingCase {
    std::string label;
    int64_t user;                        // 0: everything allowed
    // Positions count from 1, so "---xx--" grants 4 and 5 and withholds 7.
    std::string rights;                  // positions 4 Termine, 5 Aufgaben, 7 Rechnungen
    std::optional<std::string> file;     // nullopt: no file
    // True expects a warning during registration; false also demands that no ".defekt" copy
    // appears.
    bool damaged;
    std::function<void()> check;
};

TEST_F(DashboardLayout, ReadingCases) {
    // ASSERT_NE leaves just this lambda, which protects the reads below it from a null tile while
    // the remaining cases still run.
    const auto at = [](const std::string& name, int32_t x, int32_t y, int64_t shown) {
        const DashboardItemData* tile = Tile(name);
        ASSERT_NE(tile, nullptr) << name;
        EXPECT_EQ(tile->x, x) << name;
        EXPECT_EQ(tile->y, y) << name;
        EXPECT_EQ(tile->isOnDashboard, shown) << name;
    };
    // Breaks off inside an attribute value, after one complete entry.
    const std::string truncated =
        kHead + Entry("Termine", "3", "4", "1") + "<DashboardItem Item=\"Aufgaben\" x=\"9";
    const std::vector<ReadingCase> cases = {
        {"no right for invoices", 5, "---xx--", kHead + Entry("Rechnungen", "10", "10", "1") +
                                                    Entry("Aufgaben", "20", "21", "1") + "</Dashboard>",
         false,
         [&] {
             // The entry for "Rechnungen" in the file does not create the tile without the right,
             // while "Schreiben verfassen" needs none of the three positions. Saving then writes
             // the registered tiles, so the entry disappears from the file.
             EXPECT_EQ(Names(), (std::vector<std::string>{"Aufgaben", "Termine", "Schreiben verfassen"}));
             at("Aufgaben", 20, 21, 1);
             Dashboard_SaveLayout();
             EXPECT_EQ(ReadBytes(dir_ + "/dashboard.xml").find("Rechnungen"), std::string::npos);
         }},
        {"the later of two entries wins", 0, "",
         kHead + Entry("Aufgaben", "1", "1", "1") + Entry("Aufgaben", "7", "8", "0") + "</Dashboard>", false,
         [&] { at("Aufgaben", 7, 8, 0); }},
        {"unknown kind", 0, "",
         kHead + Entry("Fremd", "5", "5", "1", "1", "3", "DASHBOARDXYZ") + Entry("Termine", "6", "7", "1") +
             "</Dashboard>",
         false,
         [&] {
             // Just the four fixed tiles: the shortcut of unknown kind is skipped, and the entry
             // after it still takes effect.
             EXPECT_EQ(Names().size(), 4u);
             at("Termine", 6, 7, 1);
         }},
        {"integers: leading digits, clamped to 32 bits; any element names, any whitespace", 0, "",
         "<?xml version=\"1.0\"?>\n<Layout>\n  <Kachel Item=\"Termine\" x=\"99999999999\" y=\"-99999999999\" "
         "isOnDashboard=\"1abc\"/>\n  <X Item=\"Aufgaben\" x=\" 12px\" isOnDashboard=\"1\"><Tief Item=\"Aufgaben\" "
         "x=\"77\"/></X>\n</Layout>\n",
         false,
         [&] {
             // Both coordinates lie beyond the 32-bit range of about 2.1 billion and end at its
             // limits; "1abc" reads as 1.
             at("Termine", std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 1);
             // " 12px" gives 12 and the absent y gives 0. The nested entry with x 77 is ignored
             // because it is not a direct child of the root.
             at("Aufgaben", 12, 0, 1);
         }},
        {"truncated", 0, "", truncated, true,
         [&] {
             // Entries completed before the break are kept; the unfinished one for "Aufgaben"
             // leaves its tile untouched.
             at("Termine", 3, 4, 1);
             at("Aufgaben", 0, 0, 0);
             // The copy holds the damaged bytes unchanged, so the user's layout can still be
             // inspected.
             EXPECT_EQ(ReadBytes(dir_ + "/dashboard.xml.defekt"), truncated);
         }},
        {"entities that multiply to a gigabyte", 0, "", EntityBomb(), true, [&] { at("Termine", 0, 0, 0); }},
        {"entries 100000 levels deep count for nothing", 0, "",
         kHead + Entry("Termine", "6", "7", "1") + Nest("<X>", "</X>", 100000, Entry("Aufgaben", "1", "1", "1")) +
             "</Dashboard>",
         false,
         [&] {
             // Deep nesting is well-formed and therefore not damage. The entry beside it is read,
             // the one at the bottom is not.
             at("Termine", 6, 7, 1);
             at("Aufgaben", 0, 0, 0);
         }},
        {"empty", 0, "", std::string(), false, [&] { at("Termine", 0, 0, 0); }},
        {"missing", 0, "", std::nullopt, false, [&] { at("Termine", 0, 0, 0); }},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Tiles and files outlive a case. A ".defekt" left by a damaged case would otherwise fail
        // the next undamaged one, which expects none.
        ResetDashboard();
        std::filesystem::remove(File());
        std::filesystem::remove(File() + ".defekt");
        // An empty string still writes a file of zero bytes, which keeps "empty" distinct from
        // "missing".
        if (c.file) WriteBytes(File(), *c.file);
        // User and rights must be in place before registration, which decides by them which tiles
        // exist.
        gNutzerID = c.user;
        gNutzerRechte = c.rights;
        {
            ScriptedResponder responder;
            if (c.damaged)
                responder.ExpectMessage("Hinweis", "\"" + File() + ".defekt\"", gui::ID_OK, gui::MB_ICONWARNING);
            RegisterDashboardTiles();
        }
        if (!c.damaged) {
            EXPECT_FALSE(std::filesystem::exists(File() + ".defekt"));
        }
        c.check();
    }
}

TEST_F(DashboardLayout, AFailedWriteKeepsTheOldFileAndSaysSoOnStderr) {
    WriteBytes(File(), "alt");
    std::filesystem::create_directory(File() + ".tmp");   // the temporary file cannot be made
    Dashboard_AddItem("Termine", 1);
    // Capturing has to start before the save, or the message would be missed.
    testing::internal::CaptureStderr();
    Dashboard_SaveLayout();
    const std::string err = testing::internal::GetCapturedStderr();
    // The new content goes to the temporary name first, so a failure there leaves the existing
    // file alone.
    EXPECT_EQ(ReadBytes(File()), "alt");
    EXPECT_NE(err.find("dashboard.xml"), std::string::npos) << err;
}

TEST_F(DashboardLayout, PinsNameTheirTilesAndShowThemAtTheOrigin) {
    gAufgabenList.clear();
    AufgabeData withDue;
    withDue.ID = 5;
    withDue.betreff = "Angebot";
    withDue.datum_bis = 20211224;
    AufgabeData withoutDue;
    withoutDue.ID = 6;
    withoutDue.betreff = "Rückruf";
    gAufgabenList = {withDue, withoutDue};
    AdresseData adresse;
    adresse.ID = 12;
    adresse.name = "Huber";
    adresse.vorname = "Anna";
    gAdressList = {adresse};
    // Kept so that the replaced caption hook can be put back and does not reach other tests.
    const RecordKindRegistry recordKinds = gRecordKinds;
    // Static, so the lambda can read it without a capture. It is set to 0 separately because a
    // static is initialised once, and a repeated run would otherwise start with 1.
    static int vorlageAnswer;
    vorlageAnswer = 0;
    gRecordKinds.vorlageCaption = [](int64_t id) {
        return vorlageAnswer == 1 ? "Brief " + std::to_string(id) : std::string();
    };

    {
        ScriptedResponder responder;
        // The sole message announced is for the unknown id 99. The ids 0 and -1 are passed over
        // without one, and so is the template with an empty caption.
        responder.ExpectMessage("Fehler", "Die Instanz der Aufgabe [99] konnte nicht ermittelt werden!", gui::ID_OK,
                                gui::MB_ICONERROR);
        Dashboard_PinAufgabe(5);
        Dashboard_PinAufgabe(6);
        Dashboard_PinAufgabe(99);
        Dashboard_PinAufgabe(0);
        Dashboard_PinAdresse(12);
        // Pinning the same address again adds a second tile instead of reusing the first.
        Dashboard_PinAdresse(12);
        Dashboard_PinAdresse(-1);
        Dashboard_PinVorlage(30);   // no template: nothing
        vorlageAnswer = 1;
        Dashboard_PinVorlage(31);
    }
    gRecordKinds = recordKinds;
    gAufgabenList.clear();
    gAdressList.clear();

    // The due date 20211224 is appended as "24.12.2021"; the task without one shows its subject
    // alone. The names survive the clearing of the lists because the tiles hold their own text.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Angebot -> 24.12.2021", "Rückruf", "Huber, Anna", "Huber, Anna",
                                                 "Brief 31"}));
    const std::vector<std::pair<std::string, int64_t>> kinds = {{DASHBOARD_KIND_AUFGABE, 5},
                                                                {DASHBOARD_KIND_AUFGABE, 6},
                                                                {DASHBOARD_KIND_ADRESSE, 12},
                                                                {DASHBOARD_KIND_ADRESSE, 12},
                                                                {DASHBOARD_KIND_VORLAGE, 31}};
    auto tile = gDashboardItems.begin();
    for (const auto& [kind, id] : kinds) {
        EXPECT_EQ(tile->kind, kind);
        EXPECT_EQ(tile->extraValue, id);
        EXPECT_EQ(tile->isDynmicModul, 1);
        EXPECT_EQ(tile->isOnDashboard, 1);
        EXPECT_EQ(tile->x, 0);
        EXPECT_EQ(tile->y, 0);
        EXPECT_NE(tile->painter, nullptr);
        ++tile;
    }
}

// The tile "Termine" as the main window registers it binds today at each reload.
using DashboardDraw = DashboardTest;

TEST_F(DashboardDraw, TermineCountsTheNewDayAfterAReloadPastMidnight) {
    // One minute before midnight on 4 March. The names "gestern" and "heute" fit the second check,
    // made on 5 March.
    clk::SetManualDate(clk::MakeDate(2024, 3, 4, 23, 59, 0));
    StoreTermin("gestern", 20240304, 0);
    StoreTermin("heute", 20240305, 0);
    RegisterDashboardTiles();
    ASSERT_NE(Tile("Termine"), nullptr);
    // The appointment of 5 March still lies in the future and is not listed.
    EXPECT_EQ(Tile("Termine")->rows.size(), 1u);

    clk::SetManualDate(clk::MakeDate(2024, 3, 5, 0, 1, 0));
    // The redraw must fetch the rows with the current date; a date fixed at registration would
    // still give one row.
    Dashboard_Redraw(0);
    ASSERT_EQ(Tile("Termine")->rows.size(), 2u);
    EXPECT_EQ(Tile("Termine")->rows[1].text, "heute");
}

}  // namespace
