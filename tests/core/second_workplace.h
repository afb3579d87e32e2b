// A second workplace on the test's database file (a connection of its own, as a second copy of the
// program has) and the two runs that every edit window shares: the other workplace changes the record
// while the window is open, and the window's own saves follow one another.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/db.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"

class SecondWorkplace {
public:
    explicit SecondWorkplace(const std::string& file) : db_(DB_Open(file)) {}
    ~SecondWorkplace() { DB_Close(db_); }
    SecondWorkplace(const SecondWorkplace&) = delete;
    SecondWorkplace& operator=(const SecondWorkplace&) = delete;

    DbHandle Handle() const { return db_; }
    void Write(const std::string& sql) {
        ASSERT_NE(db_, 0);
        EXPECT_TRUE(DB_Update(db_, sql)) << DB_ErrorText();
    }

private:
    DbHandle db_;
};

// The first column of the first row as text; "-" without a row.
inline std::string StoredText(const std::string& sql) {
    std::string value = "-";
    EXPECT_TRUE(DB_Query(gDB, sql)) << DB_ErrorText();
    if (DB_NextRow(gDB)) value = DB_GetText(gDB, 0);
    DB_Finish(gDB);
    return value;
}

struct EditWindowCase {
    std::string file;                    // the database file
    int window;
    std::function<void()> open;          // opens the window on the record and runs it until it closes
    int saveGadget;
    std::string otherWrite;              // what the second workplace changes in the record
    int typedGadget;                     // what is typed here meanwhile, into another field
    std::string typed;
    std::function<std::string()> shown;  // the changed field as the window shows it
    std::string otherShown;              // ... once the other change is loaded
    std::string stored;                  // a query of both values as one text
    std::string storedAfterOther;        // its answer after the other change, with nothing of ours
    std::function<int()> save;           // the window's save, called while the window stays open
};

// The other workplace changes the record behind the open window. The save writes nothing and says
// so; "Nein" keeps what was typed, "Ja" loads the other change, which the next save keeps.
inline void ExpectOtherChangeKept(const EditWindowCase& c) {
    SecondWorkplace other(c.file);
    ScriptedResponder responder;
    const char* changed = "Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert.";
    responder.ExpectMessage("Datensatz geändert", changed, gui::ID_NO, gui::MB_YESNO | gui::MB_ICONWARNING | gui::MB_DEFBUTTON2);
    responder.ExpectMessage("Datensatz geändert", changed, gui::ID_YES, gui::MB_YESNO | gui::MB_ICONWARNING | gui::MB_DEFBUTTON2);
    DriveModalSteps(c.open,
                    {[&] {
                         other.Write(c.otherWrite);
                         gui::SetGadgetText(c.typedGadget, c.typed);
                         ClickGadget(c.window, c.saveGadget);
                         return true;
                     },
                     [&] {
                         EXPECT_TRUE(gui::IsWindow(c.window));
                         EXPECT_EQ(gui::GetGadgetText(c.typedGadget), c.typed) << "what was typed stays";
                         EXPECT_EQ(StoredText(c.stored), c.storedAfterOther) << "nothing was written";
                         ClickGadget(c.window, c.saveGadget);
                         return true;
                     },
                     [&] {
                         EXPECT_TRUE(gui::IsWindow(c.window));
                         EXPECT_EQ(c.shown(), c.otherShown) << "the other change is loaded";
                         EXPECT_NE(gui::GetGadgetText(c.typedGadget), c.typed);
                         EXPECT_EQ(responder.Pending(), 0u);
                         ClickGadget(c.window, c.saveGadget);
                         return true;
                     }},
                    [&] { CloseBox(c.window); });
    EXPECT_FALSE(gui::IsWindow(c.window)) << "the save after loading went through";
    EXPECT_EQ(StoredText(c.stored), c.storedAfterOther);
}

// The window's own saves one after the other, each over what the last one wrote (a NULL of the
// stored row written as ""), raise no alarm; nothing else than the window writes meanwhile.
inline void ExpectOwnSavesQuiet(const EditWindowCase& c, const std::string& storedAfterOwn) {
    ScriptedResponder responder;   // any requester fails the test
    DriveModalSteps(c.open,
                    {[&] {
                         gui::SetGadgetText(c.typedGadget, c.typed);
                         EXPECT_EQ(c.save(), 1);
                         gui::SetGadgetText(c.typedGadget, c.typed + " 2");
                         EXPECT_EQ(c.save(), 1);
                         EXPECT_EQ(c.save(), 1);
                         CloseBox(c.window);
                         return true;
                     }},
                    [&] { CloseBox(c.window); });
    EXPECT_EQ(StoredText(c.stored), storedAfterOwn);
}
