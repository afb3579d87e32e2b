// What the start-up hands down through the registry of record kinds: every slot filled, the reload of
// all data for the type windows and the address delete, the builder of the address list's popup, and
// the windows and captions of the subsystems above its callers.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "tests/users/user_database.h"
#include "windows/windows.h"

namespace {

// Each fixture test runs on a registry that SetUp has emptied and BindRecordKinds has filled
// again, while the subsystems below it are replaced by recorders that write their calls to gCalls.
// A test calls the registry, or code that reaches it, and compares gCalls with the expected texts,
// so the arguments and the order of calls both count. The registry, the recorders and the marks
// are global, so TearDown puts them back before the database goes. The death test needs no binding
// and saves the registry itself.
class TypeWindowBinding : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the binding would go on without its database.
        if (HasFatalFailure()) return;
        RecordSubsystems();
        gDispatch.ReloadAllData = [] {
            gCalls.push_back("ReloadAllData()");
            return 0;
        };
        savedKinds_ = gRecordKinds;
        // Emptied first, so a slot that BindRecordKinds leaves out shows up as unset instead of
        // keeping an earlier function.
        gRecordKinds = {};
        BindRecordKinds();
    }
    void TearDown() override {
        gRecordKinds = savedKinds_;
        RestoreSubsystems();
        gMarkierungen.clear();
        InitScriptDatabase::TearDown();
    }
    RecordKindRegistry savedKinds_;
};

TEST_F(TypeWindowBinding, StartUpFillsEverySlotOfTheRegistry) {
    EXPECT_EQ(UnsetRegistrySlots(), std::vector<std::string>{});
    gRecordKinds = {};
    EXPECT_EQ(UnsetRegistrySlots().size(), size_t{RECORD_KIND_COUNT} + 9);
    gRecordKinds.dokumentDeleted = [](int64_t) { return true; };
    const std::vector<std::string> unset = UnsetRegistrySlots();
    EXPECT_EQ(std::count(unset.begin(), unset.end(), "dokumentDeleted"), 0);
    EXPECT_EQ(std::count(unset.begin(), unset.end(), "markierungenLoaded"), 1);
}

// Calling an empty slot is a wiring fault: it stops with the slot's name instead of answering as if
// nothing were to be done (a deleted template kept its preview pack so).
TEST(RecordKindRegistryDeathTest, AnEmptySlotStopsWithItsName) {
    const RecordKindRegistry saved = gRecordKinds;
    gRecordKinds = {};
    // EXPECT_DEATH runs the call in a child process, so the test goes on after each stop and
    // reaches the line that restores the registry. The text is a regular expression, hence the
    // escaped brackets in the next one.
    EXPECT_DEATH(HandOnDokumentDeleted(7), "dokumentDeleted");
    EXPECT_DEATH(OpenRecord(RECORD_ANGEBOT, 3), "open\\[RECORD_ANGEBOT\\]");
    EXPECT_DEATH(VorlageCaption(3), "vorlageCaption");
    gRecordKinds = saved;
}

TEST_F(TypeWindowBinding, DeletingAReferencedTypeReloadsAllData) {
    gCalls.clear();
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen bestätigen", "", gui::ID_YES).ExpectMessage("Löschen bestätigen", "", gui::ID_YES);
    EXPECT_EQ(DeleteTyp(TYPE_ADRESS_TYP, 1), 1);
    EXPECT_EQ(DeleteTyp(TYPE_DOKUMENT_TYP, 1), 1);
    // Both deletes return 1, yet one entry is expected, so just one of the two kinds may reload.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"ReloadAllData()"}));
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
    EXPECT_EQ(AngebotCaption(4), "A-1 | Umbau");
    EXPECT_EQ(MailKontoCaption(2), "Büro");
    EXPECT_EQ(VorlageCaption(5), "");   // no template
    gCallResults["IsVorlage"] = 1;
    EXPECT_EQ(VorlageCaption(5), "Brief.docx");
    // IsVorlage stands here twice but GetDokumentName once: the first VorlageCaption(5) ended at
    // the answer that 5 is no template.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"GetAngebotCaption(4, 1)", "GetMailAccountText(2, 0)", "IsVorlage(5, 0)",
                                                "IsVorlage(5, 0)", "GetDokumentName(5)"}));
}

TEST_F(TypeWindowBinding, PopupBuilderNumbersTheMarkItemsBeforeBuilding) {
    gMarkierungen.clear();
    gMarkierungen["5"] = {5, "Wichtig", 10005, "", 0};
    gMarkierungen["2500"] = {2500, "Alt", 12500, "", 0};   // beyond the range of mark items
    RebuildAdressListPopup();
    // Mark 2500 came with item 12500 and gets 10001, while mark 5 keeps 10005. The popup must
    // already show the new number, which proves that numbering ran before building.
    EXPECT_EQ(gMarkierungen.at("2500").menuItem, 10001);
    EXPECT_EQ(gMarkierungen.at("5").menuItem, 10005);
    EXPECT_EQ(gui::GetMenuItemText(POPUP_ADRESSE_LIST, 10001), "Alt");
    EXPECT_EQ(gui::GetMenuItemText(POPUP_ADRESSE_LIST, 10005), "Wichtig");
}

}  // namespace
