// The popup menus: every popup with its items, separators, submenus and images; the mark items of the
// address list's popup and the attachment popup, whose number ranges must never meet.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "addresses/popups.h"
#include "app/images.h"
#include "app/menu_dispatch.h"
#include "app/popup_menus.h"
#include "archive/popups.h"
#include "core/popup_table.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "dispatch_recorder.h"
#include "mail/popups.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"

namespace {

QMenu* FindPopup(int number) {
    const QString name = QStringLiteral("popup%1").arg(number);
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->objectName() == name)
            return menu;
    return nullptr;
}

bool IconShowsImage(const QIcon& icon, int image) {
    const QImage shown = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage* expected = gui::QtImageOf(image);
    return !shown.isNull() && expected && shown == expected->convertToFormat(QImage::Format_ARGB32);
}

// The menu as text: "id text" per item ("@image" when it shows one), "-" per separator,
// "[text: ...]" per submenu, entries joined by "|". A wrong icon shows as "@?".
std::string Describe(QMenu* menu, const std::vector<int>& images) {
    std::string out;
    for (QAction* action : menu->actions()) {
        if (!out.empty())
            out += "|";
        if (action->isSeparator()) {
            out += "-";
        } else if (QMenu* sub = action->menu()) {
            out += "[" + action->text().toStdString() + ": " + Describe(sub, images) + "]";
        } else {
            out += std::to_string(action->data().toInt()) + " " + action->text().toStdString();
            if (!action->icon().isNull()) {
                std::string mark = "@?";
                for (int image : images)
                    if (IconShowsImage(action->icon(), image))
                        mark = "@" + std::to_string(image);
                out += mark;
            }
        }
    }
    return out;
}

void CollectItems(QMenu* menu, std::vector<int>& items) {
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            CollectItems(sub, items);
        else if (!action->isSeparator())
            items.push_back(action->data().toInt());
    }
}

const std::vector<int> kMenuImages = {IMG_SAVE, IMG_MAIL, IMG_ACCESS, IMG_LETTER, IMG_TASK, IMG_FLAG, IMG_FILE};

class PopupMenus : public testing::Test {
protected:
    void SetUp() override {
        LoadEmbeddedImages();
        gui::ClearLastMisuse();
        misusesBefore = gui::MisuseCount();
        BuildPopupMenus();
    }
    std::string Popup(int number) {
        QMenu* menu = FindPopup(number);
        return menu ? Describe(menu, kMenuImages) : "<missing>";
    }
    std::vector<int> AllItems() {
        std::vector<int> items;
        for (int popup = 1; popup <= 27; ++popup)
            if (QMenu* menu = FindPopup(popup))
                CollectItems(menu, items);
        return items;
    }
    int misusesBefore = 0;
};

TEST_F(PopupMenus, EveryPopupHasItsItemsSeparatorsSubmenusAndImages) {
    EXPECT_EQ(gui::MisuseCount(), misusesBefore) << gui::LastMisuse();
    struct Case {
        int popup;
        std::string items;
    };
    const Case cases[] = {
        {14, "67 Modul hinzufügen|-|68 Modul entfernen"},
        {1, "2 Datei öffnen|-|6 Speichern unter ...@33|7 Via E-Mail versenden@31|-|3 DMS Eintrag bearbeiten|"
            "4 Zugriffsrecht für diesen Eintrag@25|-|5 In PDF umwandeln|-|1 Dokument aus Archiv löschen"},
        {2, "8 Neue Dokumenten-Akte|9 Dokumenten-Akte bearbeiten|-|10 Dokumenten-Akte löschen"},
        {15, "11 Lizenz bearbeiten|13 Lizenz an andere Adresse verschieben|-|12 Lizenz löschen"},
        {3, "14 Akte bearbeiten"},
        {4, "15 Neue Adresse|16 Adresse bearbeiten|-|20 Schreiben erstellen@22|19 Aufgabe erstellen@23|-|"
            "18 Auf dem Dashboard ablegen|-|[Markierungen: 10000 Markierung entfernen|-]|-|17 Adresse löschen"},
        {5, "21 Neuer Termin|-|[Ansicht: 22 Monat|23 Woche|-|25 Listenansicht]"},
        {6, "26 Neuer Unterordner|27 Bearbeiten|-|28 Löschen"},
        {7, "29 Datei öffnen|-|30 Speichern unter ...@33|31 Via E-Mail versenden@31|35 Dokument auf Dashboard ablegen|-|"
            "32 Vorlage für dieses Dokument erstellen/öffnen|33 Schreiben aus Vorlage erstellen|"
            "66 Vorlage auf Dashboard ablegen|-|34 DMS Eintrag bearbeiten|36 Zugriffsrecht für diesen Eintrag@25|-|"
            "38 In PDF umwandeln|-|37 Dokument aus DMS löschen"},
        {8, "39 Neues Projekt|40 Projekt bearbeiten|-|41 Auf dem Dashboard ablegen|-|43 Schreiben erstellen@22|-|"
            "42 Projekt löschen"},
        {9, "44 Neue Aufgabe@23|45 Aufgabe bearbeiten|-|46 Auf dem Dashboard ablegen|-|47 Aufgabe löschen"},
        {10, "48 Neue Ware|49 Ware bearbeiten|-|50 Ware löschen"},
        {11, "51 Neue Rechnung|52 Rechnung bearbeiten|-|53 Schreiben erstellen@22|-|"
             "[Mahnung: 54 Rechnung mahnen|-|55 Mahnstufen verwalten]|-|56 Rechnung löschen"},
        {23, "57 Neue Eingangsrechnung|58 Eingangsrechnung bearbeiten|-|59 Eingangsrechnung löschen"},
        {12, "60 Neuer Benutzer|61 Benutzer bearbeiten|-|62 Benutzer löschen"},
        {13, "63 WORD Datei als Vorlage einrichten|64 in WORD zum Bearbeiten öffnen|-|65 WORD Vorlage löschen"},
        {16, "71 Bearbeiten"},
        {17, "72 Neuer Eintrag|73 Eintrag bearbeiten|-|75 Eintrag markieren|-|74 Eintrag löschen"},
        {18, "76 Hinzufügen|77 Öffnen|-|78 Löschen"},
        {19, "79 Antworten|80 Weiterleiten|-|81 Zu Adresse ins Archiv speichern|"
             "82 Im Archiv einer anderen Adresse speichern|-|83 Als gelesen markieren|-|"
             "84 Aus der ORVANE Datenbank löschen"},
        {21, "85 Löschen"},
        {22, "86 Neues Angebot|87 Angebot bearbeiten|-|89 Schreiben erstellen|90 Auf dem Dashboard ablegen|-|"
             "88 Angebot löschen"},
        {24, "[Angebots-Daten: 91 Nummer der Angebotsposition|92 Bezeichnung der Angebotsposition|"
             "93 Text der Angebotsposition|95 Anzahl der angebotenen Einheiten - ohne Komma|"
             "96 Anzahl der angebotenen Einheiten - 1 Nachkommastelle|"
             "97 Anzahl der angebotenen Einheiten - 2 Nachkommastellen|"
             "98 Anzahl der angebotenen Einheiten - 3 Nachkommastellen|99 Netto-Einzelpreis der Position|"
             "100 MwSt-Satz der Position|101 Brutto-Einzelpreis der Position|102 Netto-Gesamtbetrag der Position|"
             "103 MwSt-Gesamt der Position|104 Brutto-Gesamtbetrag der Position]|-|"
             "[Rechnungs-Daten: 105 Nummer der Rechnungsposition|106 Bezeichnung der Rechnungsposition|"
             "107 Menge der Einheit - ohne Komma|108 Menge der Einheit - 1 Nachkommastelle|"
             "109 Menge der Einheit - 2 Nachkommastellen|110 Menge der Einheit - 3 Nachkommastellen|"
             "111 Netto-Einzelpreis der Rechnungsposition|112 Brutto-Einzelpreis der Rechnungsposition|"
             "113 Netto-Gesamtbetrag der Rechnungsposition|114 MwSt-Satz der Rechnungsposition|"
             "115 MwSt-Gesamtbetrag der Rechnungsposition|116 Brutto-Gesamtbetrag der Rechnungsposition]"},
        {25, "117 kein Rahmen|-|118 Einfacher Rahmen - Links|119 Einfacher Rahmen - Oben|"
             "120 Einfacher Rahmen - Rechts|121 Einfacher Rahmen - Unten|-|122 Doppelter Rahmen - Links|"
             "123 Doppelter Rahmen - Oben|124 Doppelter Rahmen - Rechts|125 Doppelter Rahmen - Unten"},
        {26, "126 Zähler (der eigentliche Zählwert)|-|127 Tag|128 Monat|129 Jahr (2-stellig)|130 Jahr (4-stellig)"},
        {27, "131 keine spezielle Zuordnung|-|132 für Rechnungen|133 für Angebote"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Popup(c.popup), c.items) << "popup " << c.popup;
    EXPECT_FALSE(gui::IsMenu(POPUP_MAIL_ATTACHMENTS)) << "popup 20 is built only when shown";
}

TEST_F(PopupMenus, ItemNumbersAreUniqueAndLeaveOutTheUnusedOnes) {
    std::vector<int> items = AllItems();
    std::set<int> unique(items.begin(), items.end());
    EXPECT_EQ(unique.size(), items.size());
    for (int unused : {24, 69, 70, 94})
        EXPECT_EQ(unique.count(unused), 0u) << unused;
    // 1..133 without the four unused numbers, plus "Markierung entfernen".
    EXPECT_EQ(items.size(), 133u - 4u + 1u);
}

TEST(MarkierungMenuItems, NumbersStayInTheMarkRange) {
    struct Case {
        std::vector<int64_t> ids;
        std::vector<int> items;
    };
    const Case cases[] = {
        {{5}, {10005}},
        {{1, 1999}, {10001, 11999}},
        // IDs from 2000 up would reach the attachment items: they take the lowest free mark numbers.
        {{2000, 1, 2005, 3}, {10002, 10001, 10004, 10003}},
        {{INT64_C(2147483647)}, {10001}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssignMarkierungMenuItems(c.ids), c.items);

    // A full range leaves the surplus mark out instead of overflowing into other items.
    std::vector<int64_t> ids;
    for (int64_t id = 1; id <= 1999; ++id)
        ids.push_back(id);
    ids.push_back(5000);
    std::vector<int> items = AssignMarkierungMenuItems(ids);
    EXPECT_EQ(items.back(), 0);
    EXPECT_EQ(items[1998], 11999);

    EXPECT_TRUE(IsMarkierungMenuItem(10001));
    EXPECT_TRUE(IsMarkierungMenuItem(11999));
    EXPECT_FALSE(IsMarkierungMenuItem(MENU_MARKIERUNG_ENTFERNEN));
    EXPECT_FALSE(IsMarkierungMenuItem(MENU_ANHANG_BASE));
}

TEST_F(PopupMenus, MarkItemsAndAttachmentItemsNeverShareANumber) {
    const std::vector<int64_t> ids = {5, 2000, 2005, 14000, INT64_C(2147483647)};
    const std::vector<int> numbers = AssignMarkierungMenuItems(ids);
    std::vector<MarkMenuItem> marks;
    const char* names[] = {"Wichtig", "Rückruf", "VIP", "Alt", "Groß"};
    // A mark without an icon and one whose icon could not be loaded are listed without one.
    const int images[] = {IMG_FLAG, 0, 9999, IMG_FLAG, 0};
    for (size_t i = 0; i < ids.size(); ++i)
        marks.push_back({numbers[i], names[i], images[i], ids[i]});
    BuildAdressListPopupMenu(marks);
    ASSERT_TRUE(BuildMailAttachmentsPopupMenu({{"rechnung.pdf", IMG_FILE}, {"bild.png", 0}, {"brief.docx", IMG_FILE}}));
    EXPECT_EQ(gui::MisuseCount(), misusesBefore) << gui::LastMisuse();

    EXPECT_EQ(Popup(POPUP_ADRESSE_LIST),
              "15 Neue Adresse|16 Adresse bearbeiten|-|20 Schreiben erstellen@22|19 Aufgabe erstellen@23|-|"
              "18 Auf dem Dashboard ablegen|-|[Markierungen: 10000 Markierung entfernen|-|10005 Wichtig@28|"
              "10001 Rückruf|10002 VIP|10003 Alt@28|10004 Groß]|-|17 Adresse löschen");
    EXPECT_EQ(Popup(POPUP_MAIL_ATTACHMENTS), "12000 rechnung.pdf@5|12001 bild.png|12002 brief.docx@5");

    std::vector<int> items = AllItems();
    std::set<int> unique(items.begin(), items.end());
    EXPECT_EQ(unique.size(), items.size());
    for (int item : numbers) {
        EXPECT_TRUE(IsMarkierungMenuItem(item)) << item;
        EXPECT_EQ(FindPopupAction(MailAttachmentsPopup(), item), nullptr) << item;
    }
    const PopupAction* third = FindPopupAction(MailAttachmentsPopup(), 12002);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->data, 2);
    EXPECT_EQ(FindPopupAction(MailAttachmentsPopup(), MENU_ANHANG_LOESCHEN), nullptr);
    // Each mark item carries its mark's ID for the one handler of the mark items.
    const PopupAction* vip = FindPopupAction(AdressListPopup(), 10002);
    ASSERT_NE(vip, nullptr);
    EXPECT_EQ(vip->data, 2005);
}

TEST_F(PopupMenus, AttachmentPopupIsBuiltAnewEachTime) {
    ASSERT_TRUE(BuildMailAttachmentsPopupMenu({{"a.txt", 0}, {"b.txt", 0}, {"c.txt", 0}}));
    ASSERT_TRUE(BuildMailAttachmentsPopupMenu({{"neu.pdf", 0}}));
    EXPECT_EQ(Popup(POPUP_MAIL_ATTACHMENTS), "12000 neu.pdf");
    // A mail without attachments leaves no popup behind, not the previous mail's one.
    EXPECT_FALSE(BuildMailAttachmentsPopupMenu({}));
    EXPECT_FALSE(gui::IsMenu(POPUP_MAIL_ATTACHMENTS));
    EXPECT_EQ(FindPopupAction(MailAttachmentsPopup(), 12000), nullptr);
}

// An item reaches its window only through its table's handler, so one without a handler would be
// chosen in vain: start-up refuses to run with one, and every table of every popup must have none.
TEST_F(PopupMenus, EveryItemOfEveryPopupHasAHandler) {
    BuildAdressListPopupMenu({{10005, "Wichtig", 0, 5}, {10001, "Alt", 0, 2500}});
    ASSERT_TRUE(BuildMailAttachmentsPopupMenu({{"a.txt", 0}, {"b.txt", 0}}));
    std::set<int> popups;
    for (const PopupTable* table : AllPopupTables()) popups.insert(table->popup);
    std::set<int> every;
    for (int popup = 1; popup <= 27; ++popup) every.insert(popup);
    EXPECT_EQ(popups, every) << "a popup without its table in AllPopupTables";
    EXPECT_EQ(PopupItemsWithoutHandler(), std::vector<std::string>{});
}

// A binding whose item was taken out of its table is named like an item without a handler, so that
// start-up refuses to run with it too.
TEST_F(PopupMenus, ABindingWhoseItemIsGoneStopsTheStartLikeAMissingHandler) {
    ASSERT_EQ(PopupBindingFaults(AllPopupTables(), MainPopupBindings()), std::vector<std::string>{});
    std::vector<PopupBinding> bindings = MainPopupBindings();
    bindings.push_back({DmsListPopup, 9999, [](int64_t, int64_t) {}});
    EXPECT_EQ(PopupBindingFaults(AllPopupTables(), bindings),
              std::vector<std::string>{"popup 7 item 9999 (gebunden, aber nicht im Menü)"});
    // And the other way round: an item whose binding is gone.
    bindings = MainPopupBindings();
    std::erase_if(bindings, [](const PopupBinding& b) { return b.item == MENU_DMS_OEFFNEN; });
    EXPECT_EQ(PopupBindingFaults(AllPopupTables(), bindings),
              std::vector<std::string>{"popup 7 item 29 \"Datei öffnen\""});
}

// The items of the popups of edit windows and dialogs that act without a selected row, with what the
// user then sees. Their windows run them through their tables; a new one must say here what it does.
const std::set<int> kEditWindowItemsWithoutRow = {
    MENU_NUTZER_NEU,                                   // the user editor for a new user
    MENU_VORLAGE_EINRICHTEN, MENU_VORLAGE_WORD_OEFFNEN, MENU_VORLAGE_LOESCHEN,   // built, never shown
    MENU_VERLAUF_NEU,                                  // the editor of a new history entry
    MENU_VERLAUF_LINK_HINZU,                           // the chooser of the record to link
    MENU_ADRESS_AKTE_NEU,                              // the editor of a new folder
};
bool IsEditWindowItemWithoutRow(int item) {
    // The frames of a table cell, the placeholders of the table designer and of the counters: each
    // changes the text or the cell the window shows.
    return kEditWindowItemsWithoutRow.count(item) || (item >= MENU_PH_ANGEBOT_POS && item <= MENU_ZAEHLER_PH_JAHR4);
}

// Every item of every popup, chosen while no row is selected anywhere, is greyed or does something the
// user sees: an item that needs a row says so in its table, so that the popup greys it and the
// dispatch leaves it alone; every other item of the main window's popups calls an operation that
// opens, draws or changes something (not just a lookup).
TEST_F(PopupMenus, WithoutARowEveryItemIsGreyedOrDoesSomethingSeen) {
    RecordSubsystems();
    gDispatch.EditToolbarEntries = [](int toolbar) {
        gCalls.push_back("EditToolbarEntries(" + std::to_string(toolbar) + ")");
        return 0;
    };
    gui::OpenWindow(WIN_MAIN, 0, 0, 800, 600, "Main", gui::WF_TITLEBAR);
    for (int list : {GAD_ADRESSE_LIST, GAD_PROJEKT_LIST, GAD_AUFGABE_LIST, GAD_WARE_LIST, GAD_RECHNUNG_LIST,
                     GAD_EINGANGSRECHNUNG_LIST, GAD_ANGEBOT_LIST, GAD_DMS_LIST, GAD_MAIL_LIST})
        MakeList(list, {7}, -1);
    gui::ComboBoxGadget(GAD_MAIL_ACCOUNT, 0, 0, 100, 20);
    gui::AddGadgetItem(GAD_MAIL_ACCOUNT, -1, "Büro");
    gui::SetGadgetItemData(GAD_MAIL_ACCOUNT, 0, 3);
    gui::SetGadgetState(GAD_MAIL_ACCOUNT, 0);
    BuildAdressListPopupMenu({{10005, "Wichtig", 0, 5}});
    ASSERT_TRUE(BuildMailAttachmentsPopupMenu({{"a.txt", 0}}));

    int checked = 0;
    for (const PopupTable* table : AllPopupTables()) {
        EnablePopupActions(*table, false);
        for (const PopupAction& action : table->actions) {
            if (action.kind != PopupAction::ITEM) continue;
            const std::string name = PopupItemName(*table, action);
            ++checked;
            gCalls.clear();
            SendMenu(action.item);
            const bool mainWindows = DispatchMainMenuEvent() == 1;
            if (action.needsRow) {
                EXPECT_TRUE(gui::IsMenuItemDisabled(table->popup, action.item)) << name;
                // The mail layer runs its own table, which leaves the item alone without a mail (UID 0).
                const std::vector<std::string> mailCall = {"RunMailPopupItem(" + std::to_string(action.item) + ", 3, 0)"};
                if (mainWindows && gCalls != mailCall) {
                    EXPECT_EQ(gCalls, std::vector<std::string>{}) << name;
                }
                continue;
            }
            EXPECT_FALSE(gui::IsMenuItemDisabled(table->popup, action.item)) << name;
            if (!mainWindows) {
                EXPECT_TRUE(IsEditWindowItemWithoutRow(action.item)) << name << " acts without a row: what does it show?";
                continue;
            }
            const bool seen = std::any_of(gCalls.begin(), gCalls.end(), [](const std::string& call) {
                return call.rfind("Find", 0) != 0 && call.rfind("Load", 0) != 0 && call.rfind("Is", 0) != 0;
            });
            EXPECT_TRUE(seen) << name << " did nothing the user sees: " << testing::PrintToString(gCalls);
        }
    }
    EXPECT_GT(checked, 130);
    RestoreSubsystems();
    BuildAdressListPopupMenu({});
    BuildMailAttachmentsPopupMenu({});
    gui::CloseWindow(WIN_MAIN);
    gui::FlushWindowEvents();
}

TEST(PopupTable, ItemsRunTheirHandlerWithRowAndDataAndOneWithoutIsNamed) {
    static int calls = 0;
    static int64_t seen[2] = {};
    const PopupTable table{99,
                           {PopupItem(1, "Eigenes", [](int64_t row, int64_t data) { seen[0] = row, seen[1] = data, ++calls; }, true, 0, 7),
                            PopupSeparator(), PopupSubMenu("Unter"), PopupItem(2, "Ohne", nullptr), PopupSubMenuEnd()}};
    EXPECT_EQ(UnhandledPopupItems({&table}), std::vector<std::string>{"popup 99 item 2 \"Ohne\""});

    EXPECT_TRUE(RunPopupAction(table, 1, -1));   // needs a row: not run
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(RunPopupAction(table, 1, 42));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen[0], 42);
    EXPECT_EQ(seen[1], 7);
    EXPECT_FALSE(RunPopupAction(table, 3, 42)) << "not the table's item";
    EXPECT_EQ(calls, 1);
}

}  // namespace
