// Counters: numbers from pattern, value and width; look-ups by name and kind; the advance.
#include <gtest/gtest.h>

#include <string>

#include "core/db.h"
#include "invoicing/counters.h"
#include "platform/clock/clock.h"
#include "scripted_responder.h"
#include "tests/users/user_database.h"

namespace {

// Checks how counter texts are built, proposed, advanced and looked up, against a temporary main
// database. SetUp creates Counter_data and stops the clock at 1 March 2027, so date tokens give
// fixed texts. Tests insert rows with Add, call the counter functions, then read valueInt back
// with Stored, straight from the table. Where a message box is due, a ScriptedResponder has to be
// given the expected title, text and answer before the call that raises it. FormatZaehler needs no
// table, so its test runs without the fixture and sets and resets the clock itself.
class Counters : public TempMainDatabase {
protected:
    void SetUp() override {
        TempMainDatabase::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // CREATE TABLE would run on a database that may not be open.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(DB_Update(gDB, "CREATE TABLE Counter_data (ID INTEGER PRIMARY KEY AUTOINCREMENT, bezeichnung TEXT, "
                                   "placeholder TEXT, valueInt INT, preZeros INT, isFor INT);"));
        clk::SetManual(0, clk::MakeDate(2027, 3, 1, 10, 30));
    }
    void TearDown() override {
        // The manual clock is not tied to the fixture object, so it would carry over into later
        // tests if it stayed set.
        clk::SetReal();
        TempMainDatabase::TearDown();
    }
    // Returns the new row's ID. The insert is checked with EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    int64_t Add(const std::string& name, const std::string& pattern, int64_t value, int64_t width, int64_t isFor = 0) {
        EXPECT_TRUE(DB_Update(gDB, "INSERT INTO Counter_data (bezeichnung, placeholder, valueInt, preZeros, isFor) "
                                   "VALUES (?, ?, ?, ?, ?);", {name, pattern, value, width, isFor}));
        return DB_LastInsertID(gDB);
    }
    int64_t Stored(int64_t id) {
        EXPECT_TRUE(DB_Query(gDB, "SELECT valueInt FROM Counter_data WHERE ID=?;", {id}));
        // -999 stands for "no row"; no test stores it, so a missing counter cannot pass for a real
        // value.
        int64_t value = DB_NextRow(gDB) ? DB_GetInt(gDB, 0) : -999;
        DB_Finish(gDB);
        return value;
    }
};

TEST(FormatZaehler, TokensWidthAndCase) {
    clk::SetManual(0, clk::MakeDate(2027, 3, 1));
    // Width is a minimum: "7" with width 3 is filled up to "007", while "1000" is already longer
    // and stays whole. The value is passed as text, which is how typed leading zeros can survive.
    struct Case { const char* pattern; const char* value; int64_t width; const char* expected; } cases[] = {
        {"%Z%", "7", 3, "007"},
        {"%Z%", "7", 0, "7"},
        {"R-%Z%", "1000", 3, "R-1000"},          // wider than the width: shown whole
        {"%Z%", "007", 0, "007"},                // typed leading zeros stay in a preview
        {"%Z%/%Z%", "5", 2, "05/05"},            // every occurrence
        {"%DD%.%MM%.%YYYY% %YY%", "1", 0, "01.03.2027 27"},
        {"%YYYY%%YY%", "1", 0, "202727"},
        {"%z% %dd% %yyyy%", "9", 2, "%z% %dd% %yyyy%"},   // lower case is plain text
        {"Nr. ohne Wert", "9", 2, "Nr. ohne Wert"},
        {"", "9", 2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatZaehler(c.pattern, c.value, c.width), c.expected) << c.pattern << " " << c.value;
    // A year below 10 shows that %YY% keeps its leading zero: 2009 gives "09".
    clk::SetManual(0, clk::MakeDate(2009, 12, 24));
    EXPECT_EQ(FormatZaehler("%YY%-%MM%-%DD%", "1", 0), "09-12-24");
    clk::SetReal();
}

TEST_F(Counters, NextTextAdvanceAndMissingCounters) {
    const int64_t rechnung = Add("Rechnung", "R-%YYYY%-%Z%", 7, 3);
    EXPECT_EQ(GetZaehlerNextText(rechnung), "R-2027-007");
    EXPECT_EQ(Stored(rechnung), 7);   // the proposal changes nothing
    IncrementZaehler(rechnung);
    EXPECT_EQ(Stored(rechnung), 8);
    EXPECT_EQ(GetZaehlerNextText(rechnung), "R-2027-008");

    EXPECT_EQ(GetZaehlerNextText(0), "");
    EXPECT_EQ(GetZaehlerNextText(-3), "");
    // No row has this ID. The proposal answers with an empty text, whereas IncrementZaehler
    // further down reports the same case with a message.
    EXPECT_EQ(GetZaehlerNextText(rechnung + 50), "");

    // Zero or negative values stay, without a message.
    const int64_t zero = Add("Null", "%Z%", 0, 0);
    const int64_t negative = Add("Minus", "%Z%", -4, 0);
    IncrementZaehler(zero);
    IncrementZaehler(negative);
    IncrementZaehler(0);
    EXPECT_EQ(Stored(zero), 0);
    EXPECT_EQ(Stored(negative), -4);
    EXPECT_EQ(Stored(rechnung), 8);

    ScriptedResponder responder;
    responder.ExpectMessage("Fehler", "Der Zähler konnte nicht geladen werden", gui::ID_OK);
    IncrementZaehler(rechnung + 50);
    // Nothing pending means the expected message was really shown.
    EXPECT_EQ(responder.Pending(), 0u);
    EXPECT_EQ(Stored(rechnung), 8);
}

TEST_F(Counters, AdvanceFailureIsToldAndLeavesTheValue) {
    const int64_t id = Add("Rechnung", "%Z%", 7, 0);
    // The trigger aborts updates but leaves reads working, so the counter still loads and the
    // failure comes from the write itself. That separates this message from the one for a counter
    // that cannot be loaded.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER no_advance BEFORE UPDATE ON Counter_data "
                               "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Der Wert des Zählers konnte nicht automatisch erhöht werden!", gui::ID_OK);
    IncrementZaehler(id);
    EXPECT_EQ(Stored(id), 7);
}

TEST_F(Counters, LookUpsByNameAndKind) {
    const int64_t quote = Add("Angebot", "A%Z%", 1, 0, ZAEHLER_ANGEBOT);
    const int64_t firstSame = Add("Doppelt", "X", 1, 0);
    const int64_t lastSame = Add("Doppelt", "Y", 1, 0);
    const int64_t quoted = Add("O'Neil", "%Z%", 3, 0, ZAEHLER_RECHNUNG);
    EXPECT_NE(firstSame, lastSame);
    // With two counters of the same name, the one added last wins.
    EXPECT_EQ(FindZaehlerByName("Doppelt"), lastSame);
    EXPECT_EQ(FindZaehlerByName("  O'Neil "), quoted);
    EXPECT_EQ(FindZaehlerByName("angebot"), 0);   // exact match
    EXPECT_EQ(FindZaehlerByName("   "), 0);
    EXPECT_EQ(FindZaehlerByName("x' OR '1'='1"), 0);
    EXPECT_EQ(FindZaehlerFor(ZAEHLER_ANGEBOT), quote);
    EXPECT_EQ(FindZaehlerFor(ZAEHLER_RECHNUNG), quoted);
    EXPECT_EQ(FindZaehlerFor(ZAEHLER_FREI), 0);
    EXPECT_EQ(FindZaehlerFor(-1), 0);
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE Counter_data;"));
    EXPECT_EQ(FindZaehlerByName("Angebot"), 0);   // a failed query is "none", silently
    EXPECT_EQ(FindZaehlerFor(ZAEHLER_ANGEBOT), 0);
}

TEST_F(Counters, LoadingOneAndTheList) {
    // Zeta goes in first, so finding Alpha at index 0 below proves sorting by name and not by ID.
    Add("Zeta", "Z%Z%", 2, 1, ZAEHLER_RECHNUNG);
    const int64_t alpha = Add("Alpha", "A%Z%", 9, 4, ZAEHLER_ANGEBOT);
    std::unique_ptr<ZaehlerData> record = LoadZaehler(alpha);
    EXPECT_EQ(record->ID, alpha);
    EXPECT_EQ(record->bezeichnung, "Alpha");
    EXPECT_EQ(record->placeholder, "A%Z%");
    EXPECT_EQ(record->valueInt, 9);
    EXPECT_EQ(record->preZeros, 4);
    EXPECT_EQ(record->isFor, ZAEHLER_ANGEBOT);
    // A missing counter still yields a record that can be dereferenced; callers recognise it by ID
    // 0, not by a null pointer.
    EXPECT_EQ(LoadZaehler(alpha + 10)->ID, 0);
    EXPECT_EQ(GetZaehlerWert(alpha), 9);
    EXPECT_EQ(GetZaehlerWert(0), 0);

    ASSERT_TRUE(LoadZaehlerList());
    ASSERT_EQ(gZaehlerList.size(), 2u);
    EXPECT_EQ(gZaehlerList[0].bezeichnung, "Alpha");
    EXPECT_EQ(gZaehlerList[1].bezeichnung, "Zeta");

    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE Counter_data;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Zähler-Daten konnten nicht geladen werden!", gui::ID_OK);
    EXPECT_FALSE(LoadZaehlerList());
    EXPECT_EQ(gZaehlerList.size(), 2u);   // a failure never empties the list
}

}  // namespace
