// The stored state of a record as an edit window loaded it, compared by its save with the rows as a
// second workplace (a connection of its own on the same file) left them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/row_guard.h"

namespace {

// A record 1 with two child rows, a record 2 with one; a column the window does not save.
class RowGuard : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvane-rowguard-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const std::string file = dir_ + "/main.db";
        ASSERT_TRUE(DB_CreateFile(file));
        db_ = DB_Open(file);
        other_ = DB_Open(file);
        ASSERT_NE(db_, 0);
        ASSERT_NE(other_, 0);
        ASSERT_TRUE(DB_Update(db_, "CREATE TABLE Kunden (ID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, umsatz INT, "
                                   "preis REAL, notiz TEXT, markiert INT);"));
        ASSERT_TRUE(DB_Update(db_, "CREATE TABLE Pos (ID INTEGER PRIMARY KEY AUTOINCREMENT, kundeID INT, text TEXT);"));
        Fill();
    }
    void TearDown() override {
        DB_Close(other_);
        DB_Close(db_);
        std::filesystem::remove_all(dir_);
    }
    void Fill() {
        for (const char* sql : {"DELETE FROM Kunden;", "DELETE FROM Pos;",
                                "INSERT INTO Kunden VALUES (1, 'Albers', 5, 2.5, NULL, 0), (2, 'Bauer', 0, 0, '', 0);",
                                "INSERT INTO Pos VALUES (1, 1, 'a'), (2, 1, 'b'), (3, 2, 'x');"})
            ASSERT_TRUE(DB_Update(db_, sql)) << DB_ErrorText();
    }
    const std::vector<GuardedRows> rows_ = {{"Kunden", "ID", {"name", "umsatz", "preis", "notiz"}},
                                            {"Pos", "kundeID", {"text"}}};
    std::string dir_;
    DbHandle db_ = 0;
    DbHandle other_ = 0;
};

}  // namespace

TEST_F(RowGuard, AChangeOfTheSavedRowsAtTheOtherWorkplaceIsFoundAndNothingElse) {
    struct Case {
        const char* otherWrite;
        RowGuardResult expected;
    };
    const std::vector<Case> cases = {
        {"", ROW_UNCHANGED},
        {"UPDATE Kunden SET name='Albers' WHERE ID=1;", ROW_UNCHANGED},   // written again as it was
        {"UPDATE Kunden SET umsatz='5', preis=2.5 WHERE ID=1;", ROW_UNCHANGED},   // stored as before
        {"UPDATE Kunden SET markiert=1 WHERE ID=1;", ROW_UNCHANGED},   // not saved by the window
        {"UPDATE Kunden SET name='Berger' WHERE ID=2;", ROW_UNCHANGED},
        {"UPDATE Pos SET text='y' WHERE ID=3;", ROW_UNCHANGED},
        {"UPDATE Kunden SET name='Albers-Ost' WHERE ID=1;", ROW_CHANGED},
        {"UPDATE Kunden SET umsatz=6 WHERE ID=1;", ROW_CHANGED},
        {"UPDATE Kunden SET preis=2.51 WHERE ID=1;", ROW_CHANGED},
        {"UPDATE Kunden SET notiz='' WHERE ID=1;", ROW_CHANGED},   // NULL and '' are stored apart
        {"UPDATE Pos SET text='c' WHERE ID=2;", ROW_CHANGED},
        {"INSERT INTO Pos (kundeID, text) VALUES (1, 'c');", ROW_CHANGED},
        {"DELETE FROM Pos WHERE ID=1;", ROW_CHANGED},
        {"DELETE FROM Kunden WHERE ID=1;", ROW_GONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.otherWrite);
        Fill();
        RowSnapshot loaded;
        ASSERT_EQ(RowGuard_Take(db_, 1, rows_, loaded), ROW_UNCHANGED);
        if (*c.otherWrite) {
            ASSERT_TRUE(DB_Update(other_, c.otherWrite)) << DB_ErrorText();
        }
        ASSERT_TRUE(DB_BeginSavepoint(db_, "speichern"));
        EXPECT_EQ(RowGuard_Check(db_, loaded), c.expected);
        DB_RollbackSavepoint(db_, "speichern");
    }
}

TEST_F(RowGuard, TheRecordsRowReadsAsTheLoadersReadIt) {
    RowSnapshot loaded;
    ASSERT_EQ(RowGuard_Take(db_, 1, rows_, loaded), ROW_UNCHANGED);
    EXPECT_TRUE(RowSnapshot_HasRow(loaded));
    EXPECT_EQ(RowSnapshot_Text(loaded, "name"), "Albers");
    EXPECT_EQ(RowSnapshot_Int(loaded, "umsatz"), 5);
    EXPECT_EQ(RowSnapshot_Double(loaded, "preis"), 2.5);
    EXPECT_EQ(RowSnapshot_Text(loaded, "notiz"), "") << "NULL";
    EXPECT_EQ(RowSnapshot_Int(loaded, "markiert"), 0) << "not in the snapshot";

    // A record that is gone, one that is new, one whose rows could not be read.
    EXPECT_EQ(RowGuard_Take(db_, 9, rows_, loaded), ROW_GONE);
    EXPECT_FALSE(RowSnapshot_HasRow(loaded));
    EXPECT_EQ(RowGuard_Check(db_, loaded), ROW_GONE);
    EXPECT_EQ(RowGuard_Take(db_, 0, rows_, loaded), ROW_UNCHANGED);
    EXPECT_EQ(RowGuard_Check(db_, loaded), ROW_UNCHANGED);
    EXPECT_EQ(RowGuard_Take(db_, 1, {{"Kunden", "ID", {"fehlt"}}}, loaded), ROW_FAILED);
    loaded.rows = rows_;
    EXPECT_EQ(RowGuard_Check(db_, loaded), ROW_CHANGED) << "the window offers to load the stored state";
}

// Between the check and the end of the save, the other workplace cannot write: it waits (here: it
// is refused at once) and writes after the save.
TEST_F(RowGuard, TheCheckHoldsTheWriteLockUntilTheSaveEnds) {
    ASSERT_TRUE(DB_Update(other_, "PRAGMA busy_timeout=0;"));
    RowSnapshot loaded;
    ASSERT_EQ(RowGuard_Take(db_, 1, rows_, loaded), ROW_UNCHANGED);
    ASSERT_TRUE(DB_BeginSavepoint(db_, "speichern"));
    ASSERT_EQ(RowGuard_Check(db_, loaded), ROW_UNCHANGED);
    EXPECT_FALSE(DB_Update(other_, "UPDATE Kunden SET name='Berger' WHERE ID=1;"));
    ASSERT_TRUE(DB_Update(db_, "UPDATE Kunden SET umsatz=7 WHERE ID=1;"));
    ASSERT_TRUE(DB_ReleaseSavepoint(db_, "speichern"));
    EXPECT_TRUE(DB_Update(other_, "UPDATE Kunden SET name='Berger' WHERE ID=1;")) << DB_ErrorText();
}
