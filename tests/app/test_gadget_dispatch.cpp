#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "activities/activities.h"
#include "addresses/popups.h"
#include "app/gadget_dispatch.h"
#include "app/globals.h"
#include "gui_wait.h"
#include "archive/archive.h"
#include "archive/popups.h"
#include "core/int_date.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "dispatch_recorder.h"
#include "invoicing/invoicing.h"
#include "mail/mail.h"
#include "platform/gui/gui.h"
#include "widgets/canvas_checkbox.h"

namespace {

using Calls = std::vector<std::string>;

// The archive row that FindDokument knows.
DokumentData gShownDocument;

class GadgetDispatchTest : public testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        RecordSubsystems();
        gDispatch.ShowPage = [](auto... args) -> int {
            gCalls.push_back("ShowPage(" + CallArgs(args...) + ")");
            return 0;
        };
        gDispatch.ShowSettingsDialog = [] {
            gCalls.push_back("ShowSettingsDialog()");
            return 0;
        };
        gShownDocument = {};
        gShownDocument.ID = 77;
        gShownDocument.datei_name = "Brief.DOCX";
        gDispatch.FindDokument = [](int64_t id) -> DokumentData* {
            return id == gShownDocument.ID ? &gShownDocument : nullptr;
        };
        gDispatch.FindMailAccount = kDispatch.FindMailAccount;

        gui::OpenWindow(WIN_MAIN, 0, 0, 800, 600, "Main", gui::WF_TITLEBAR);
        gCalendarView = CALENDAR_VIEW_MONTH;
        gThumbnailPreview = 0;
        gRechnungListMode = 0;
    }
    void TearDown() override {
        RestoreSubsystems();
        gPluginList.clear();
        gMailAccountList.clear();
        gCalendarView = CALENDAR_VIEW_MONTH;
        for (int popup : {POPUP_ADRESSE_LIST, POPUP_DMS_LIST, POPUP_MAIL_ATTACHMENTS})
            if (gui::IsMenu(popup)) gui::FreeMenu(popup);
        gui::CloseWindow(WIN_MAIN);
        gui::FlushWindowEvents();
    }
    // The calls that one event leads to.
    Calls Dispatch(int gadget, int type, int mouseX = 0, int mouseY = 0) {
        gCalls.clear();
        SendGadget(gadget, type, mouseX, mouseY);
        DispatchMainGadgetEvent();
        return gCalls;
    }
};

TEST_F(GadgetDispatchTest, ModuleBarEntriesShowTheirPageAndRefreshIt) {
    struct Case {
        int entry;
        Calls expected;
    };
    const Case cases[] = {
        {BAR_DASHBOARD, {"ShowPage(14)", "Dashboard_Redraw(0)"}},
        {BAR_ADRESSEN, {"ShowPage(15)"}},
        {BAR_PROJEKTE, {"ShowPage(75)"}},
        {BAR_TERMINE, {"ShowPage(172)", "DrawTerminMonth(173)"}},
        {BAR_AUFGABEN, {"ShowPage(196)"}},
        {BAR_WAREN, {"ShowPage(217)"}},
        {BAR_RECHNUNGEN, {"ShowPage(233)"}},
        {BAR_ARCHIV, {"ShowPage(214)", "LoadDokumentList(0, 0, 0)", "RefreshDokumentView(0)"}},
        {BAR_ANGEBOTE, {"ShowPage(403)", "LoadAngebotList()", "FillAngebotList(404)"}},
        {BAR_EINSTELLUNGEN, {"ShowPage(135)"}},
        {BAR_HILFE, {"ShowPage(161)"}},
        {BAR_MAILS, {"ShowPage(163)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Dispatch(c.entry, gui::ET_LEFT_CLICK), c.expected) << "entry " << c.entry;
    EXPECT_EQ(Dispatch(GAD_MODULE_BAR, gui::ET_LEFT_CLICK), Calls{});
}

TEST_F(GadgetDispatchTest, PluginEntryShowsItsPageAndCallsItsShowProcedure) {
    static int shown = 0;
    shown = 0;
    PluginData plugin;
    plugin.barPosition = 2;
    plugin.barEntryId = 50001;
    plugin.pageContainer = 900;
    plugin.showProcedure = [] { ++shown; };
    gPluginList.push_back(plugin);
    EXPECT_EQ(Dispatch(50001, gui::ET_RIGHT_CLICK), Calls{});
    EXPECT_EQ(Dispatch(50001, gui::ET_LEFT_CLICK), Calls{"ShowPage(900)"});
    EXPECT_EQ(shown, 1);
}

TEST_F(GadgetDispatchTest, DoubleClickOpensTheSelectedRecordOrANewOne) {
    struct Case {
        int list;
        std::vector<int64_t> rows;
        int selected;
        Calls expected;
    };
    const Case cases[] = {
        {GAD_ADRESSE_LIST, {41, 42}, 1, {"EditAdresse(42)"}},
        {GAD_ADRESSE_LIST, {41, 42}, -1, {"EditAdresse(0)"}},
        {GAD_PROJEKT_LIST, {5}, -1, {"EditProjekt(0)"}},
        {GAD_AUFGABE_LIST, {8}, 0, {"EditAufgabe(8, 0, 0)"}},
        {GAD_WARE_LIST, {9}, -1, {"EditWare(0)"}},
        {GAD_RECHNUNG_LIST, {0, 7, -3}, -1, {"EditRechnung(0, 0, 0)"}},
        {GAD_RECHNUNG_LIST, {0, 7, -3}, 1, {"EditRechnung(7, 0, 0)"}},
        {GAD_RECHNUNG_LIST, {0, 7, -3}, 2, {"EditMahnung(0, 0, 3)"}},
        {GAD_RECHNUNG_LIST, {0, 7, -3}, 0, {}},   // group header row
        {GAD_EINGANGSRECHNUNG_LIST, {12}, 0, {"EditEingangsrechnung(12)"}},
        {GAD_ANGEBOT_LIST, {4}, -1, {"EditAngebot(0)"}},
        {GAD_DMS_LIST, {77}, -1, {}},
        {GAD_DMS_LIST, {77}, 0, {"OpenDokument(77)"}},
        {GAD_HELP_LIST, {0, 0, 0}, 2, {"Help_OpenEntry(2)"}},
        {GAD_HELP_LIST, {0, 0, 0}, -1, {}},
        {GAD_TERMIN_LIST, {6}, 0, {}},   // month view: the list is not shown
    };
    for (const Case& c : cases) {
        MakeList(c.list, c.rows, c.selected);
        EXPECT_EQ(Dispatch(c.list, gui::ET_LEFT_DOUBLE_CLICK), c.expected) << "list " << c.list << " row " << c.selected;
    }
}

TEST_F(GadgetDispatchTest, SavedDunningLetterAndAppointmentRefreshTheirLists) {
    gCallResults["EditMahnung"] = 1;
    MakeList(GAD_RECHNUNG_LIST, {-3}, 0);
    EXPECT_EQ(Dispatch(GAD_RECHNUNG_LIST, gui::ET_LEFT_DOUBLE_CLICK),
              (Calls{"EditMahnung(0, 0, 3)", "LoadRechnungList()", "FillRechnungList()"}));

    gCalendarView = CALENDAR_VIEW_LIST;
    gCallResults["EditTermin"] = 1;
    MakeList(GAD_TERMIN_LIST, {6}, -1);
    EXPECT_EQ(Dispatch(GAD_TERMIN_LIST, gui::ET_LEFT_DOUBLE_CLICK), (Calls{"EditTermin(0, 0, list)", "ShowTerminListView()"}));
}

TEST_F(GadgetDispatchTest, RightClickOnAListEnablesRowItemsOnlyWithARow) {
    BuildAdressListPopupMenu({});

    MakeList(GAD_ADRESSE_LIST, {41}, -1);
    Dispatch(GAD_ADRESSE_LIST, gui::ET_RIGHT_CLICK);
    EXPECT_EQ(gui::LastDisplayedMenu(), POPUP_ADRESSE_LIST);
    EXPECT_TRUE(gui::IsMenuItemDisabled(POPUP_ADRESSE_LIST, MENU_ADRESSE_BEARBEITEN));
    EXPECT_TRUE(gui::IsMenuItemDisabled(POPUP_ADRESSE_LIST, MENU_ADRESSE_LOESCHEN));
    EXPECT_FALSE(gui::IsMenuItemDisabled(POPUP_ADRESSE_LIST, MENU_ADRESSE_NEU));

    gui::SetGadgetState(GAD_ADRESSE_LIST, 0);
    Dispatch(GAD_ADRESSE_LIST, gui::ET_RIGHT_CLICK);
    EXPECT_FALSE(gui::IsMenuItemDisabled(POPUP_ADRESSE_LIST, MENU_ADRESSE_BEARBEITEN));
    EXPECT_FALSE(gui::IsMenuItemDisabled(POPUP_ADRESSE_LIST, MENU_ADRESSE_LOESCHEN));
}

TEST_F(GadgetDispatchTest, ArchiveRightClickOffersWordItemsForWordFilesOnly) {
    BuildPopup(DmsListPopup());
    gui::DisplayPopupMenu(POPUP_ADRESSE_LIST, WIN_MAIN);   // anything but the archive popup
    MakeList(GAD_DMS_LIST, {77, 78}, -1);
    Dispatch(GAD_DMS_LIST, gui::ET_RIGHT_CLICK);
    EXPECT_NE(gui::LastDisplayedMenu(), POPUP_DMS_LIST) << "no popup without a row";

    gui::SetGadgetState(GAD_DMS_LIST, 0);   // "Brief.DOCX"
    Dispatch(GAD_DMS_LIST, gui::ET_RIGHT_CLICK);
    EXPECT_EQ(gui::LastDisplayedMenu(), POPUP_DMS_LIST);
    EXPECT_FALSE(gui::IsMenuItemDisabled(POPUP_DMS_LIST, MENU_DMS_SCHREIBEN));

    gShownDocument.datei_name = "scan.pdf";
    Dispatch(GAD_DMS_LIST, gui::ET_RIGHT_CLICK);
    for (int item : {MENU_DMS_PDF, MENU_DMS_VORLAGE, MENU_DMS_SCHREIBEN, MENU_DMS_VORLAGE_DASHBOARD})
        EXPECT_TRUE(gui::IsMenuItemDisabled(POPUP_DMS_LIST, item)) << item;
    EXPECT_FALSE(gui::IsMenuItemDisabled(POPUP_DMS_LIST, MENU_DMS_OEFFNEN));

    gui::SetGadgetState(GAD_DMS_LIST, 1);   // not in the loaded list: the items stay as they were
    Dispatch(GAD_DMS_LIST, gui::ET_RIGHT_CLICK);
    EXPECT_TRUE(gui::IsMenuItemDisabled(POPUP_DMS_LIST, MENU_DMS_SCHREIBEN));
}

TEST_F(GadgetDispatchTest, PageGadgetsCallTheirOperations) {
    struct Case {
        int gadget;
        int type;
        Calls expected;
    };
    gui::ComboBoxGadget(GAD_MAIL_ACCOUNT, 0, 0, 100, 20);
    gui::AddGadgetItem(GAD_MAIL_ACCOUNT, -1, "Büro");
    gui::SetGadgetItemData(GAD_MAIL_ACCOUNT, 0, 3);
    gui::SetGadgetState(GAD_MAIL_ACCOUNT, 0);
    gui::ComboBoxGadget(GAD_MAIL_FILTER, 0, 0, 100, 20);
    gui::AddGadgetItem(GAD_MAIL_FILTER, -1, "Ungelesene E-Mails");
    gui::AddGadgetItem(GAD_MAIL_FILTER, -1, "Alle E-Mails");
    gui::SetGadgetState(GAD_MAIL_FILTER, 1);
    MakeList(GAD_MAIL_LIST, {0, 501}, 1);
    const Case cases[] = {
        {GAD_DASHBOARD, gui::ET_MOUSE_MOVE, {"Dashboard_OnCanvasEvent()"}},
        {GAD_CALENDAR, gui::ET_MOUSE_WHEEL, {"OnTerminCanvasEvent()"}},
        {GAD_DMS_TREE, gui::ET_LEFT_CLICK, {"ApplyDokumentTreeSelection()"}},
        {GAD_DMS_TREE, gui::ET_RIGHT_CLICK, {"UpdateDokumentZweigCommands()"}},
        {GAD_MAIL_ACCOUNT, gui::ET_CHANGE, {"OpenMailAccountView(3, 1, \"\")"}},
        {GAD_MAIL_FILTER, gui::ET_CHANGE, {"OpenMailAccountView(3, 1, \"\")"}},
        {GAD_MAIL_REFRESH, gui::ET_LEFT_CLICK, {"OpenMailAccountView(3, 1, \"\")"}},
        {GAD_MAIL_REFRESH, gui::ET_RIGHT_CLICK, {}},
        {GAD_MAIL_LIST, gui::ET_LEFT_CLICK, {"ShowMailInView(3, 501)"}},
        {GAD_MAIL_LIST, gui::ET_CHANGE, {"ShowMailInView(3, 501)"}},   // the row chosen by the keys
        {GAD_MAIL_LIST, gui::ET_RIGHT_CLICK, {}},
        {GAD_MAIL_FOLDERS, gui::ET_MOUSE_MOVE, {"HandleMailFolderEvent(13)"}},
        {GAD_MAIL_BODY, gui::ET_CHANGE, {"OpenMailBodyLink(165)"}},
        {GAD_EUER_BUTTON, gui::ET_LEFT_CLICK, {"OpenEuerDialog()"}},
        {GAD_BTN_EINSTELLUNGEN, gui::ET_LEFT_CLICK, {"ShowSettingsDialog()"}},
        {GAD_BTN_ADRESS_TYPEN, gui::ET_LEFT_CLICK, {"ShowAdressTypWindow()"}},
        {GAD_BTN_ADRLINK_TYPEN, gui::ET_LEFT_CLICK, {"ShowAdrLinkTypWindow()"}},
        {GAD_BTN_AUFGABEN_STATUS, gui::ET_LEFT_CLICK, {"ShowAufgabeStatusWindow()"}},
        {GAD_BTN_MARKIERUNGEN, gui::ET_LEFT_CLICK, {"ShowMarkierungWindow()"}},
        {GAD_BTN_VERLAUF_TYPEN, gui::ET_LEFT_CLICK, {"ShowVerlaufTypWindow()"}},
        {GAD_BTN_NUTZER, gui::ET_LEFT_CLICK, {"ShowNutzerWindow()"}},
        {GAD_BTN_TABELLEN_VORLAGEN, gui::ET_LEFT_CLICK, {"WordTable_OpenDesigner()"}},
        {GAD_BTN_ZAEHLER, gui::ET_LEFT_CLICK, {"OpenZaehlerListWindow()"}},
        {GAD_BTN_AKTIONEN, gui::ET_LEFT_CLICK, {"ActionAssignment_ShowWindow()"}},
        {GAD_BTN_MAIL_ACCOUNTS, gui::ET_LEFT_CLICK, {"OpenMailSettingsWindow()"}},
        {GAD_BTN_DATENFELDER, gui::ET_LEFT_CLICK, {"ShowDatenfeldDefWindow()"}},
        {GAD_BTN_DOKUMENT_TYPEN, gui::ET_LEFT_CLICK, {"ShowDokumentTypWindow()"}},
        {GAD_BTN_PROJEKT_TYPEN, gui::ET_LEFT_CLICK, {"ShowProjektTypWindow()"}},
        {GAD_BTN_MAHNSTUFEN, gui::ET_LEFT_CLICK, {"OpenMahnstufenWindow()"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dispatch(c.gadget, c.type), c.expected) << "gadget " << c.gadget << " type " << c.type;

    gui::SetGadgetState(GAD_MAIL_LIST, 0);   // a row without a UID shows nothing
    EXPECT_EQ(Dispatch(GAD_MAIL_LIST, gui::ET_LEFT_CLICK), Calls{});
}

TEST_F(GadgetDispatchTest, ArchiveLeftClickShowsThePreviewOnlyWhenSwitchedOn) {
    MakeList(GAD_DMS_LIST, {77}, 0);
    EXPECT_EQ(Dispatch(GAD_DMS_LIST, gui::ET_LEFT_CLICK), Calls{});
    gThumbnailPreview = 1;
    EXPECT_EQ(Dispatch(GAD_DMS_LIST, gui::ET_LEFT_CLICK), Calls{"PreviewImage_ShowPopup(77)"});
    gui::SetGadgetState(GAD_DMS_LIST, -1);
    EXPECT_EQ(Dispatch(GAD_DMS_LIST, gui::ET_LEFT_CLICK), Calls{});
}

TEST_F(GadgetDispatchTest, ClickingTheSetOutgoingOptionSwitchesToIncomingInvoices) {
    CanvasCheckbox_Create(GAD_RECHNUNG_AUSGANG, 0, 0, 200, 20, "Ausgangsrechnungen", 1);
    CanvasCheckbox_Create(GAD_RECHNUNG_EINGANG, 0, 30, 200, 20, "Eingangsrechnungen", 0);
    EXPECT_EQ(Dispatch(GAD_RECHNUNG_AUSGANG, gui::ET_LEFT_CLICK),
              (Calls{"LoadEingangsrechnungen(null)", "FillEingangsrechnungList(238, list)", "ToggleRechnungLists()"}));
    EXPECT_EQ(CanvasCheckbox_GetState(GAD_RECHNUNG_AUSGANG), 0);
    EXPECT_EQ(CanvasCheckbox_GetState(GAD_RECHNUNG_EINGANG), 1);
    EXPECT_EQ(gRechnungListMode, 1);

    EXPECT_EQ(Dispatch(GAD_RECHNUNG_EINGANG, gui::ET_LEFT_CLICK),
              (Calls{"LoadRechnungList()", "FillRechnungList()", "ToggleRechnungLists()"}));
    EXPECT_EQ(CanvasCheckbox_GetState(GAD_RECHNUNG_AUSGANG), 1);
    EXPECT_EQ(gRechnungListMode, 0);
}

TEST_F(GadgetDispatchTest, CancelledCustomPeriodRelabelsTheEntryWithTheOldDatesAndReloads) {
    gui::ComboBoxGadget(GAD_RECHNUNG_PERIOD, 0, 0, 200, 20);
    gui::AddGadgetItem(GAD_RECHNUNG_PERIOD, -1, "Alle");
    gui::SetGadgetItemData(GAD_RECHNUNG_PERIOD, 0, 0);
    gui::AddGadgetItem(GAD_RECHNUNG_PERIOD, -1, "Benutzerdefiniert");
    gui::SetGadgetItemData(GAD_RECHNUNG_PERIOD, 1, -1);
    gPeriodFrom = 20240101;
    gPeriodTo = 20240331;

    gui::SetGadgetState(GAD_RECHNUNG_PERIOD, 0);
    EXPECT_EQ(Dispatch(GAD_RECHNUNG_PERIOD, gui::ET_CHANGE), (Calls{"LoadRechnungList()", "FillRechnungList()"}));

    gui::SetGadgetState(GAD_RECHNUNG_PERIOD, 1);
    gRechnungListMode = 1;
    EXPECT_EQ(Dispatch(GAD_RECHNUNG_PERIOD, gui::ET_CHANGE),
              (Calls{"SelectPeriodDialog(20240101, 20240331)", "LoadEingangsrechnungen(null)",
                     "FillEingangsrechnungList(238, list)"}));
    EXPECT_EQ(gui::GetGadgetItemText(GAD_RECHNUNG_PERIOD, 1),
              "Benutzerdefiniert [" + mIntDate_ToText(20240101) + "-" + mIntDate_ToText(20240331) + "]");
    EXPECT_EQ(gPeriodFrom, 20240101);
}

TEST_F(GadgetDispatchTest, AttachmentPopupOpensOnlyInTheAttachmentAreaOfAMailWithAttachments) {
    gui::CanvasGadget(GAD_MAIL_HEADER, 0, 0, 600, 45);
    gui::ComboBoxGadget(GAD_MAIL_ACCOUNT, 0, 50, 100, 20);
    gui::AddGadgetItem(GAD_MAIL_ACCOUNT, -1, "Büro");
    gui::SetGadgetItemData(GAD_MAIL_ACCOUNT, 0, 3);
    gui::SetGadgetState(GAD_MAIL_ACCOUNT, 0);
    MakeList(GAD_MAIL_LIST, {501, 502}, 0);
    MailAccountData account;
    account.ID = 3;
    MailData mail;
    mail.UID = 501;
    mail.accountID = 3;
    mail.numAttachements = 2;
    mail.attachements = {{"Rechnung.pdf"}, {"foto.JPG"}};
    account.mails.push_back(mail);
    mail.UID = 502;
    mail.numAttachements = 0;
    mail.attachements.clear();
    account.mails.push_back(mail);
    gMailAccountList.push_back(account);

    for (auto [x, y] : {std::pair{299, 30}, {461, 30}, {350, 19}, {350, 41}}) {
        Dispatch(GAD_MAIL_HEADER, gui::ET_LEFT_CLICK, x, y);
        EXPECT_FALSE(gui::IsMenu(POPUP_MAIL_ATTACHMENTS)) << x << "," << y;
    }
    EXPECT_EQ(Dispatch(GAD_MAIL_HEADER, gui::ET_LEFT_CLICK, 460, 40),
              (Calls{"GetExtensionImage(\"pdf\")", "GetExtensionImage(\"JPG\")"}));
    ASSERT_TRUE(gui::IsMenu(POPUP_MAIL_ATTACHMENTS));
    EXPECT_EQ(gui::GetMenuItemText(POPUP_MAIL_ATTACHMENTS, MENU_ANHANG_BASE + 1), "foto.JPG");
    EXPECT_EQ(gui::LastDisplayedMenu(), POPUP_MAIL_ATTACHMENTS);

    gui::FreeMenu(POPUP_MAIL_ATTACHMENTS);
    gui::SetGadgetState(GAD_MAIL_LIST, 1);   // a mail without attachments
    Dispatch(GAD_MAIL_HEADER, gui::ET_LEFT_CLICK, 300, 20);
    EXPECT_FALSE(gui::IsMenu(POPUP_MAIL_ATTACHMENTS));
}

TEST_F(GadgetDispatchTest, LinksOfTheSettingsPageGoToTheDesktopOpener) {
    // A stand-in opener on the PATH writes down the address it was given.
    char dir[] = "/tmp/orvane-opener-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string log = std::string(dir) + "/opened.txt";
    {
        std::ofstream opener(std::string(dir) + "/xdg-open");
        opener << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log << "'\n";
    }
    ASSERT_EQ(chmod((std::string(dir) + "/xdg-open").c_str(), 0755), 0);
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (std::string(dir) + ":" + oldPath).c_str(), 1);

    EXPECT_EQ(Dispatch(GAD_LINK_WEB, gui::ET_LEFT_CLICK), Calls{});
    EXPECT_EQ(Dispatch(GAD_LINK_KONTAKT, gui::ET_LEFT_CLICK), Calls{});
    std::string opened;
    WaitUntilPolling("both openers' lines", [&] {
        std::ifstream in(log);
        opened.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return std::count(opened.begin(), opened.end(), '\n') >= 2;
    });
    setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::remove_all(dir);
    // Two openers run side by side, so either may write first.
    EXPECT_EQ(opened.size(), std::string("https://www.orvane.de\nmailto:info@orvane.de\n").size()) << opened;
    EXPECT_NE(opened.find("https://www.orvane.de\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find("mailto:info@orvane.de\n"), std::string::npos) << opened;
}

}  // namespace
