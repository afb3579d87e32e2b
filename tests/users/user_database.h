// Temporary main databases (gDB) for the tests of this folder: an empty one, and one with the three
// user tables as the init file creates them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/db.h"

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
