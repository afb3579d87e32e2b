// What the start-up hands down to the type windows: the owners' loaders, the reload of all data and
// the builder of the address list's popup; to the address delete, the reload of all data; and to the
// registry of record kinds, the windows and captions of the subsystems above its callers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "app/module_binding.h"
#include "core/db.h"
#include "core/numbers/menus.h"
#include "core/record_kinds.h"
#include "dispatch_recorder.h"
#include "platform/gui/gui_menu.h"
#include "scripted_responder.h"
#include "users/master_types.h"
#include "users/type_windows.h"
#include "users/user_database.h"
#include "windows/windows.h"

namespace {

class TypeWindowBinding : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        if (HasFatalFailure()) return;
        RecordSubsystems();
        gDispatch.ReloadAllData = [] {
            gCalls.push_back("ReloadAllData()");
            return 0;
        };
        BindTypeWindows();
        BindRecordKinds();
    }
    void TearDown() override {
        for (int kind = 0; kind < TYPE_KIND_COUNT; ++kind) RegisterTypeWindowReload(kind, nullptr);
        SetTypeWindowReloadAll(nullptr);
        gRecordKinds = {};
        RestoreSubsystems();
        gMarkierungen.clear();
        InitScriptDatabase::TearDown();
    }
};

TEST_F(TypeWindowBinding, EachKindReloadsItsOwnersMapAndDeletesOfReferencedTypesReloadAll) {
    const std::vector<std::pair<int, std::string>> loaders = {
        {TYPE_ADRESS_TYP, "LoadAdressTypen()"},       {TYPE_MARKIERUNG, "LoadMarkierungen()"},
        {TYPE_DOKUMENT_TYP, "LoadDokumentTypMap()"},  {TYPE_PROJEKT_TYP, "LoadProjektTypen()"},
        {TYPE_ADRLINK_TYP, "LoadAdrLinkTypen()"},     {TYPE_AUFGABE_STATUS, "LoadAufgabeStatus()"},
        {TYPE_VERLAUF_TYP, "LoadVerlaufTypen()"},
    };
    for (const auto& [kind, loader] : loaders) {
        SCOPED_TRACE(loader);
        gCalls.clear();
        EXPECT_EQ(SaveTyp(kind, 0), 1);
        EXPECT_EQ(gCalls, std::vector<std::string>{loader});
    }
    gCalls.clear();
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen bestätigen", "", gui::ID_YES).ExpectMessage("Löschen bestätigen", "", gui::ID_YES);
    EXPECT_EQ(DeleteTyp(TYPE_ADRESS_TYP, 1), 1);
    EXPECT_EQ(DeleteTyp(TYPE_DOKUMENT_TYP, 1), 1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"LoadAdressTypen()", "ReloadAllData()", "LoadDokumentTypMap()"}));
}

TEST_F(TypeWindowBinding, DeletingAnAddressReloadsAllData) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden (ID, name) VALUES (1, 'Albers');"));
    gCalls.clear();
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen bestätigen", "", gui::ID_YES);
    DeleteAdresse(1);
    EXPECT_EQ(gCalls, std::vector<std::string>{"ReloadAllData()"});
}

TEST_F(TypeWindowBinding, TheRegistryOpensAndCaptionsThroughTheSubsystems) {
    BindRecordKinds();
    const std::vector<std::pair<RecordKind, std::string>> opened = {
        {RECORD_ADRESSE, "EditAdresse(3)"},         {RECORD_PROJEKT, "EditProjekt(3)"},
        {RECORD_VORLAGE, "WriteLetterWithPresets(3, Adr 0 Proj 0 Ang 0 Re 0 Mahn 0)"}, {RECORD_ANGEBOT, "EditAngebot(3)"},
        {RECORD_MAIL_KONTO, "OpenMailComposeWindow(3)"},
    };
    for (const auto& [kind, call] : opened) {
        SCOPED_TRACE(call);
        gCalls.clear();
        OpenRecord(kind, 3);
        EXPECT_EQ(gCalls, std::vector<std::string>{call});
    }
    gCalls.clear();
    gCallResults["GetAngebotCaption"] = std::string("A-1 | Umbau");
    gCallResults["GetMailAccountText"] = std::string("Büro");
    gCallResults["GetDokumentName"] = std::string("Brief.docx");
    EXPECT_EQ(RecordCaption(RECORD_ANGEBOT, 4), "A-1 | Umbau");
    EXPECT_EQ(RecordCaption(RECORD_MAIL_KONTO, 2), "Büro");
    EXPECT_EQ(RecordCaption(RECORD_VORLAGE, 5), "");   // no template
    gCallResults["IsVorlage"] = 1;
    EXPECT_EQ(RecordCaption(RECORD_VORLAGE, 5), "Brief.docx");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"GetAngebotCaption(4, 1)", "GetMailAccountText(2, 0)", "IsVorlage(5, 0)",
                                                "IsVorlage(5, 0)", "GetDokumentName(5)"}));
}

TEST_F(TypeWindowBinding, PopupBuilderNumbersTheMarkItemsBeforeBuilding) {
    gMarkierungen.clear();
    gMarkierungen["5"] = {5, "Wichtig", 10005, "", 0};
    gMarkierungen["2500"] = {2500, "Alt", 12500, "", 0};   // beyond the range of mark items
    RebuildAdressListPopup();
    EXPECT_EQ(gMarkierungen.at("2500").menuItem, 10001);
    EXPECT_EQ(gMarkierungen.at("5").menuItem, 10005);
    EXPECT_EQ(gui::GetMenuItemText(POPUP_ADRESSE_LIST, 10001), "Alt");
    EXPECT_EQ(gui::GetMenuItemText(POPUP_ADRESSE_LIST, 10005), "Wichtig");
}

}  // namespace
