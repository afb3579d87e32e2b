// The type lists loaded by the activities: task states and history types with their icons.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "core/db.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/master_types.h"
#include "tests/users/user_database.h"

namespace {

using TypeLoaders = TagFolderDatabase;

TEST_F(TypeLoaders, TaskStatesStartWithOffen) {
    EXPECT_EQ(LoadAufgabeStatus(), 0);
    // The table has no rows yet, so "0" comes from the loader itself and not from the database.
    EXPECT_EQ(gAufgabeStatus, (std::map<std::string, std::string>{{"0", "offen"}}));
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Aufgaben_Status (bezeichnung) VALUES ('erledigt'), ('wartet');"));
    LoadAufgabeStatus();
    // Row IDs become text keys: the two inserted rows get 1 and 2, beside the fixed "0".
    EXPECT_EQ(gAufgabeStatus, (std::map<std::string, std::string>{{"0", "offen"}, {"1", "erledigt"}, {"2", "wartet"}}));

    // Without the table the next load's query fails, which is the only way here to reach the error
    // message.
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE Aufgaben_Status;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Aufgaben-Status-Daten konnten nicht geladen werden.\rno such table",
                            gui::ID_OK, gui::MB_ICONERROR);
    LoadAufgabeStatus();
    // Entries "1" and "2" from the earlier load must be gone: a failed load still resets the map
    // to its fixed entry.
    EXPECT_EQ(gAufgabeStatus, (std::map<std::string, std::string>{{"0", "offen"}}));
}

TEST_F(TypeLoaders, HistoryTypesComeInNameOrderWithTheIconsThatLoad) {
    WriteIcon("anruf.png");
    // Insert order gives Telefonat ID 1, but name order puts it last, at index 2. Only anruf.png
    // was written; fehlt.png has no file and E-Mail names none, so both keep image 0.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO verlauf_typs (bezeichnung, iconFile) VALUES ('Telefonat', 'anruf.png'), "
                               "('Brief', 'fehlt.png'), ('E-Mail', '');"));
    LoadVerlaufTypen();
    // Must stop the test on failure, since the checks below index up to 2.
    ASSERT_EQ(gVerlaufTypen.size(), 3u);
    std::vector<std::string> names;
    for (const VerlaufTypData& typ : gVerlaufTypen) names.push_back(typ.bezeichnung);
    EXPECT_EQ(names, (std::vector<std::string>{"Brief", "E-Mail", "Telefonat"}));
    EXPECT_EQ(gVerlaufTypen[2].ID, 1);
    EXPECT_EQ(gVerlaufTypen[2].iconFile, "anruf.png");
    EXPECT_TRUE(gui::IsImage(gVerlaufTypen[2].image));
    EXPECT_EQ(gVerlaufTypen[0].image, 0);
    EXPECT_EQ(gVerlaufTypen[1].image, 0);

    // Keep the handle now, because the reload empties the list that holds it.
    const int oldIcon = gVerlaufTypen[2].image;
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE verlauf_typs;"));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", "Der Verlaufs-Typen konnten nicht geladen werden!\r\rno such table",
                                gui::ID_OK, gui::MB_ICONERROR);
        LoadVerlaufTypen();
    }
    EXPECT_TRUE(gVerlaufTypen.empty());
    // Clearing the list is not enough; the reload must also free the images its entries held.
    EXPECT_FALSE(gui::IsImage(oldIcon));
}

}  // namespace
