// Temporary main databases (gDB) for the tests of this folder and of the subsystems: an empty one,
// one with the three user tables as the init file creates them, and one made by the init file itself
// (also run in its folder, where the icons of marks and history types are looked up).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/db.h"
#include "core/open_databases.h"
#include "core/record_kinds.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"

// The runnable tree the build lays out (bin/, gfx/, Hilfe/ ...).
inline std::string RunTreeDir() {
    const char* tests = std::getenv("ORVANE_TEST_BIN");
    return std::string(tests && *tests ? tests : std::filesystem::read_symlink("/proc/self/exe").parent_path().string()) +
           "/../run";
}

class TempMainDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvane-users-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(DB_CreateFile(dir_ + "/main.db"));
        previousDB_ = gDB;
        gDB = DB_Open(dir_ + "/main.db");
        ASSERT_NE(gDB, 0) << DB_ErrorText();
    }
    void TearDown() override {
        DB_Close(gDB);
        gDB = previousDB_;
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
    DbHandle previousDB_ = 0;
};

class UserDatabase : public TempMainDatabase {
protected:
    void SetUp() override {
        TempMainDatabase::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(DB_Update(gDB, "CREATE TABLE user_data (ID INTEGER PRIMARY KEY AUTOINCREMENT, anrede VARCHAR(16), "
                                   "vorname VARCHAR(64), nachname VARCHAR(128), anmelde_name VARCHAR(64), "
                                   "anmelde_pass VARCHAR(128), email VARCHAR(256), kuerzel VARCHAR(8), "
                                   "abteilung VARCHAR(32), telefon VARCHAR(32), fax VARCHAR(32), "
                                   "geburtstag VARCHAR(16), aktiv INT);"));
        ASSERT_TRUE(DB_Update(gDB, "CREATE TABLE user_groups (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "group_name VARCHAR(64), group_role VARCHAR(256));"));
        ASSERT_TRUE(DB_Update(gDB, "CREATE TABLE user_group_link (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "userGroupID INT, userID INT);"));
    }
    void AddUser(int64_t id, const std::string& vorname, const std::string& nachname, int64_t aktiv = 1) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO user_data VALUES (?, 'Herr', ?, ?, ?, 'hash', 'm@x.de', '', "
                                   "'Vertrieb', '0711', '0712', '01.01.2000', ?);",
                              {id, vorname, nachname, vorname + "." + nachname, aktiv}));
    }
    void AddGroup(int64_t id, const std::string& name, const std::string& role) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO user_groups (ID, group_name, group_role) VALUES (?, ?, ?);",
                              {id, name, role}));
    }
    void Link(int64_t user, int64_t group) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO user_group_link (userGroupID, userID) VALUES (?, ?);", {group, user}));
    }
    void AddSettingsTable() {
        ASSERT_TRUE(DB_Update(gDB, "CREATE TABLE Settings (ID INTEGER PRIMARY KEY AUTOINCREMENT, set_name TEXT, "
                                   "set_value TEXT);"));
    }
};

// Every table of the program, made by the init file of the runnable tree.
class InitScriptDatabase : public TempMainDatabase {
protected:
    void SetUp() override {
        TempMainDatabase::SetUp();
        if (HasFatalFailure()) return;
        const std::string bin = RunTreeDir() + "/bin/";
        std::ifstream in(bin + DB_INIT_FILE);
        ASSERT_TRUE(in) << "the runnable tree is missing: " << bin;
        std::stringstream script;
        script << in.rdbuf();
        ASSERT_TRUE(DB_RunScript(gDB, script.str())) << DB_ErrorText();
        // What start-up hands up from these layers lies above the tests here: the marks' popup
        // of the main window and the preview packs of templates.
        savedKinds_ = gRecordKinds;
        if (!gRecordKinds.markierungenLoaded) gRecordKinds.markierungenLoaded = [] {};
        if (!gRecordKinds.dokumentDeleted) gRecordKinds.dokumentDeleted = [](int64_t) { return true; };
    }
    void TearDown() override {
        gRecordKinds = savedKinds_;
        TempMainDatabase::TearDown();
    }
    RecordKindRegistry savedKinds_;
};

// The same with its folder as the current directory: icons are read from gfx/tags/ below it.
class TagFolderDatabase : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        if (HasFatalFailure()) return;
        previousDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        std::filesystem::create_directories(dir_ + "/gfx/tags");
    }
    void TearDown() override {
        if (!previousDir_.empty()) std::filesystem::current_path(previousDir_);
        InitScriptDatabase::TearDown();
    }
    // A small PNG image of that name in gfx/tags/.
    void WriteIcon(const std::string& name) {
        const int image = gui::CreateImage(gui::ANY, 4, 4);
        ASSERT_GT(image, 0);
        ASSERT_TRUE(gui::SaveImagePng(image, dir_ + "/gfx/tags/" + name));
        gui::FreeImage(image);
    }
    void WriteFile(const std::string& name, const std::string& content) {
        std::ofstream(dir_ + "/gfx/tags/" + name) << content;
    }
    std::filesystem::path previousDir_;
};
