// The small address book the address tests share: a type, a mark with an icon, a link type and five
// addresses, loaded as the start-up loads them.
//   1 Albers, Anna, "Hauptstr. 1", 10115 Berlin, type 1 "Kunde"
//   2 Bauer (nothing else)
//   3 Arndt, Ben, child-only, linked 1 -> 3 as "Ansprechpartner"
//   4 Zander, mark 1 "VIP" with the remark "O'Neil's Ruf"
//   5 Öztürk
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "users/master_types.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "modal_steps.h"
#include "tests/users/user_database.h"

class AddressBook : public TagFolderDatabase {
protected:
    void SetUp() override {
        TagFolderDatabase::SetUp();
        if (HasFatalFailure()) return;
        WriteIcon("vip.png");
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Typ (bezeichnung) VALUES ('Kunde');"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Tags (bezeichnung, tag_file) VALUES ('VIP', 'vip.png');"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO AdrLink_Typ (bezeichnung) VALUES ('Ansprechpartner');"));
        AddAddress(1, "Albers", "Anna", "Hauptstr. 1", "10115", "Berlin", 1);
        AddAddress(2, "Bauer");
        AddAddress(3, "Arndt", "Ben", "", "", "", 0, 1);
        AddAddress(4, "Zander", "", "", "", "", 0, 0, 1, "O'Neil's Ruf");
        AddAddress(5, "Öztürk");
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO LinkTbl_AdrLink (parentAdrID, childAdrID, adrLinkID) VALUES (1, 3, 1);"));
        savedShowRemarks_ = gShowMarkedComment4Adr;
        savedCapitals_ = gMarkListWCapital;
        gShowMarkedComment4Adr = 1;
        gMarkListWCapital = 0;
        gAdresseSortColumn = 1;
        LoadAll();
    }
    void TearDown() override {
        gShowMarkedComment4Adr = savedShowRemarks_;
        gMarkListWCapital = savedCapitals_;
        gAdressList.clear();
        gAdrLinkList.clear();
        TagFolderDatabase::TearDown();
    }
    void AddAddress(int64_t id, const std::string& name, const std::string& vorname = "",
                    const std::string& anschrift = "", const std::string& plz = "", const std::string& ort = "",
                    int64_t typeID = 0, int64_t childOnly = 0, int64_t markID = 0, const std::string& remark = "") {
        ASSERT_TRUE(DB_Update(gDB,
                              "INSERT INTO Kunden (ID, anrede, vorname, name, anschrift, plz, ort, land, kundennr, "
                              "email, web, telefon, fax, kundentypID, isChildOnly, kundentagID, kundentagBemerkung) "
                              "VALUES (?, '', ?, ?, ?, ?, ?, '', '', '', '', '', '', ?, ?, ?, ?);",
                              {id, vorname, name, anschrift, plz, ort, typeID, childOnly, markID, remark}));
    }
    // The type maps, the marks and the addresses with their links, as the start-up loads them.
    void LoadAll() {
        LoadAdressTypen();
        LoadMarkierungen();
        LoadAdrLinkTypen();
        LoadAdressen();
    }
    int64_t savedShowRemarks_ = 1;
    int64_t savedCapitals_ = 0;
};

// Runs body with the steps of the address dialogs; a stuck step closes them.
inline int64_t RunWithSteps(const std::function<int64_t()>& body, const std::vector<Step>& steps) {
    int64_t result = 0;
    DriveModalSteps([&] { result = body(); }, steps, [] {
        for (int window : {WIN_ADRESSE_CHOOSER, WIN_CHOOSER, WIN_ADRESSE_LINK})
            if (gui::IsWindow(window)) CloseBox(window);
    });
    return result;
}
