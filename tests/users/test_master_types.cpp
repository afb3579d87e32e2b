// The seven lookup tables as the init file creates them, and loading one into its map.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/db.h"
#include "user_database.h"
#include "users/master_types.h"

namespace {

using MasterTypes = InitScriptDatabase;

// The expected columns come from TypeTables and the actual ones from SQLite, which lists them in
// the order of the table definition.
TEST_F(MasterTypes, SevenTablesWithTheirColumnsInOrder) {
    for (const TypeTableInfo& info : TypeTables()) {
        SCOPED_TRACE(info.table);
        ASSERT_TRUE(DB_Query(gDB, std::string("SELECT name, type FROM pragma_table_info('") + info.table + "');"));
        std::vector<std::string> columns;
        while (DB_NextRow(gDB)) columns.push_back(DB_GetText(gDB, 0));
        DB_Finish(gDB);
        std::vector<std::string> expected = {"ID", info.nameColumn};
        // The pointer is null for a table without an icon column, which then has just two columns.
        if (info.iconColumn) expected.push_back(info.iconColumn);
        EXPECT_EQ(columns, expected);
    }
    // The loop would also pass on a shorter or empty list, so the number is checked separately.
    EXPECT_EQ(TypeTables().size(), 7u);
}

TEST_F(MasterTypes, MapHoldsZeroThenOneEntryPerRow) {
    // The old entry must vanish, as loading replaces the content of the map.
    std::map<std::string, std::string> map{{"stale", "x"}};
    EXPECT_EQ(LoadTypeMap("Aufgaben_Status", "offen", map), 1);
    EXPECT_EQ(map, (std::map<std::string, std::string>{{"0", "offen"}})) << "an empty table gives only key 0";

    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Typ (bezeichnung) VALUES ('Kunde'), ('Lieferant'), ('Partner');"));
    // Removing the middle row leaves IDs 1 and 3, which shows that the keys are row IDs and not
    // positions.
    ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Kunden_Typ WHERE bezeichnung='Lieferant';"));
    EXPECT_EQ(LoadTypeMap("Kunden_Typ", "keine Auswahl", map), 1);
    EXPECT_EQ(map, (std::map<std::string, std::string>{{"0", "keine Auswahl"}, {"1", "Kunde"}, {"3", "Partner"}}));
    EXPECT_EQ(map.count("2"), 0u) << "a removed type is no longer found";
}

TEST_F(MasterTypes, OnlyTheSevenTablesAreRead) {
    std::map<std::string, std::string> map;
    EXPECT_EQ(LoadTypeMap("user_data", "keine Auswahl", map), 0);
    EXPECT_EQ(LoadTypeMap("Kunden_Typ; DROP TABLE Kunden", "keine Auswahl", map), 0);
    // A refused name still leaves the entry for key 0.
    EXPECT_EQ(map.size(), 1u);
    // Now the name is allowed but the query fails, with the same outcome.
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE Projekt_Typ;"));
    EXPECT_EQ(LoadTypeMap("Projekt_Typ", "keine Auswahl", map), 0);
    EXPECT_EQ(map, (std::map<std::string, std::string>{{"0", "keine Auswahl"}}));
}

}  // namespace
