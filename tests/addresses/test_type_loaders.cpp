// The type maps loaded by addresses and projects: address types, link types, project types and the
// marks with their icons and popup items.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "core/db.h"
#include "core/record_kinds.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/master_types.h"
#include "tests/users/user_database.h"

namespace {

using TypeLoaders = TagFolderDatabase;

// The three loaders share one behaviour, so each case names only the function, its table, the map
// it fills and the start of its error message.
struct MapLoaderCase {
    int (*load)();
    std::string table;
    std::map<std::string, std::string>* map;
    std::string failure;
};

TEST_F(TypeLoaders, MapsHoldKeineAuswahlAndEveryRowAndOnlyThatAfterAFailure) {
    const std::vector<MapLoaderCase> cases = {
        {LoadAdressTypen, "Kunden_Typ", &gAdressTypen, "Die Adress-Typen konnten nicht geladen werden.\r"},
        {LoadAdrLinkTypen, "AdrLink_Typ", &gAdrLinkTypen, "Die Adress-Verknüpfungs - Typen konnten nicht geladen werden.\r"},
        {LoadProjektTypen, "Projekt_Typ", &gProjektTypen, "Die Projekt-Typen konnten nicht geladen werden.\r"},
    };
    for (const MapLoaderCase& c : cases) {
        SCOPED_TRACE(c.table);
        // Deleting the middle row leaves the IDs 1 and 3. "Partner" under "3" shows that the keys
        // are IDs and not positions.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO " + c.table + " (bezeichnung) VALUES ('Kunde'), ('Alt'), ('Partner');"));
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM " + c.table + " WHERE bezeichnung='Alt';"));
        EXPECT_EQ(c.load(), 0);
        EXPECT_EQ(*c.map, (std::map<std::string, std::string>{{"0", "keine Auswahl"}, {"1", "Kunde"}, {"3", "Partner"}}));

        ASSERT_TRUE(DB_Update(gDB, "DROP TABLE " + c.table + ";"));
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", c.failure + "no such table", gui::ID_OK, gui::MB_ICONERROR);
        c.load();
        // The rows from the successful load are gone, but the entry for no choice remains, so
        // lists built from the map still have it.
        EXPECT_EQ(*c.map, (std::map<std::string, std::string>{{"0", "keine Auswahl"}}));
    }
}

int gPopupBuilds = 0;

TEST_F(TypeLoaders, MarksLoadTheirIconsWhenTheFileHoldsAnImageAndRebuildThePopup) {
    // One usable icon, then the ways to have none: an empty file, a file that is no image, a name
    // without a file and no name at all. Such marks are still loaded, with image 0.
    WriteIcon("vip.png");
    WriteFile("leer.png", "");
    WriteFile("kaputt.png", "kein Bild");
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Tags (bezeichnung, tag_file) VALUES ('VIP', 'vip.png'), "
                               "('Leer', 'leer.png'), ('Kaputt', 'kaputt.png'), ('Fehlt', 'fehlt.png'), ('Ohne', '');"));
    gPopupBuilds = 0;
    gRecordKinds.markierungenLoaded = [] { ++gPopupBuilds; };
    LoadMarkierungen();
    ASSERT_EQ(gMarkierungen.size(), 5u);
    const MarkierungData& vip = gMarkierungen.at("1");
    EXPECT_EQ(vip.name, "VIP");
    EXPECT_EQ(vip.tag_file, "vip.png");
    // The menu number is 10000 plus the ID, so mark 5 gets 10005.
    EXPECT_EQ(vip.menuItem, 10001);
    EXPECT_TRUE(gui::IsImage(vip.image));
    for (const char* key : {"2", "3", "4", "5"}) EXPECT_EQ(gMarkierungen.at(key).image, 0) << key;
    EXPECT_EQ(gMarkierungen.at("5").menuItem, 10005);
    EXPECT_EQ(gPopupBuilds, 1);

    // Copied as a number, because the reload replaces the map entries and the reference must not
    // be used after it.
    const int oldIcon = vip.image;
    ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Kunden_Tags WHERE ID > 1;"));
    LoadMarkierungen();
    EXPECT_FALSE(gui::IsImage(oldIcon)) << "the old icons are freed";
    ASSERT_EQ(gMarkierungen.size(), 1u);
    EXPECT_TRUE(gui::IsImage(gMarkierungen.at("1").image));

    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE Kunden_Tags;"));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", "Die Adress-Tags konnten nicht geladen werden.\rno such table", gui::ID_OK);
        LoadMarkierungen();
    }
    // Here a failure leaves nothing at all, as marks have no entry for no choice.
    EXPECT_TRUE(gMarkierungen.empty());
    EXPECT_EQ(gPopupBuilds, 2) << "no rebuild after a failure";
    // The hook is global and would otherwise stay in place for later tests.
    gRecordKinds.markierungenLoaded = nullptr;
}

}  // namespace
