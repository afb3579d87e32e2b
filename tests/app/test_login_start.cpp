// The login at start: with user management on, the program opens only for the right credentials,
// with that user's rights.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/entry.h"
#include "platform/process/process.h"
#include "started_app.h"
#include "users/password_hash.h"

namespace fs = std::filesystem;

namespace {

// Starts the program as a child process against a temporary data folder and judges the login by
// the exit code and by the text the child writes to a file. RunProgram launches the child and
// reads that file back, while Sql and StoredHash work directly on the database between runs. The
// folder is a member, so the runs of one test share one database and a later run sees what Sql
// inserted. Sql needs its tables to exist already, since SQLite would otherwise create an empty
// database file and the inserts would fail.
class LoginAtStart : public testing::Test {
protected:
    struct Run {
        // Stays -1 when the child could not be started or had to be killed, which differs from a
        // regular exit code.
        int exitCode = -1;
        std::string output;
    };
    void SetUp() override { ASSERT_FALSE(data.root.empty()); }
    Run RunProgram(const std::string& name, const std::string& password) {
        const std::string output = data.root + "/output.txt";
        // Runs in one test share this path. Without the removal, a child that writes nothing would
        // be judged by the output of the run before it.
        fs::remove(output);
        Run run;
        int64_t child = 0;
        {
            // The object lives just for the launch, so its scope has ended before the wait below
            // begins.
            started_app::ScopedAppData appData(data.root);
            child = proc::RunProgram((started_app::TestBinDir() / "login_child").string(), {output, name, password},
                                     started_app::RunDir());
        }
        if (child == 0) return run;
        // After 60 seconds without an end the child is killed and exitCode keeps -1. The output is
        // read even then, so that a failure message can show how far the child came.
        if (proc::WaitProgram(child, 60000)) run.exitCode = proc::ProgramExitCode(child);
        else proc::KillProgram(child);
        proc::CloseProgram(child);
        std::ifstream in(output, std::ios::binary);
        // Stream buffer iterators copy every byte, whitespace included. If the file is missing,
        // the range is empty and so is the output.
        run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return run;
    }
    void Sql(const std::string& script) {
        sqlite3* db = nullptr;
        // ASSERT in a helper returns from the helper alone; the calling test goes on after the
        // failure is recorded.
        ASSERT_EQ(sqlite3_open((dataDir + "OrVaNeDatenbank.db").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // SQLite allocates the message, so it must be freed by SQLite; on success the pointer is
        // null and the call does nothing.
        sqlite3_free(error);
        sqlite3_close(db);
    }
    std::string StoredHash(int id) {
        sqlite3* db = nullptr;
        std::string hash;
        if (sqlite3_open((dataDir + "OrVaNeDatenbank.db").c_str(), &db) != SQLITE_OK) return hash;
        sqlite3_stmt* statement = nullptr;
        const std::string sql = "SELECT anmelde_pass FROM user_data WHERE ID=" + std::to_string(id) + ";";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            hash = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // The statement goes first, because sqlite3_close refuses to close a connection with open
        // statements. A null statement after a failed prepare is accepted.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return hash;
    }
    started_app::FreshDataFolder data{"orvane-loginstart"};
    // Members are initialised in the order of declaration, so this reference has to stay below the
    // object it refers to.
    const std::string& dataDir = data.dataDir;
};

TEST_F(LoginAtStart, OnlyTheRightCredentialsOpenTheProgramWithTheUsersRights) {
    // Without user management nobody logs in and the user is user 0 with every right.
    Run first = RunProgram("", "");
    ASSERT_EQ(first.exitCode, EXIT_CODE_OK) << first.output;
    EXPECT_EQ(first.output.find("LOGIN:"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("MAIN:0:"), std::string::npos) << first.output;

    // User 2 gets a password in the legacy hash form and rights through membership in group 5. The
    // last insert switches user management on, so the next run asks for a login.
    Sql("INSERT INTO user_data (ID, vorname, nachname, anmelde_name, anmelde_pass, aktiv) VALUES "
        "(2, 'Max', 'Muster', 'Max', '" + HashPasswortLegacy("geheim") + "', 1);"
        "INSERT INTO user_groups (ID, group_name, group_role) VALUES (5, 'Vertrieb', 'xr-');"
        "INSERT INTO user_group_link (userGroupID, userID) VALUES (5, 2);"
        "INSERT INTO Settings (set_name, set_value) VALUES ('USERS_ACTIVATE', '1');");

    // The first pair has a wrong password, the second the right password with a name that differs
    // in case alone. Both must be refused.
    for (const auto& [name, password] : {std::pair<std::string, std::string>{"Max", "falsch"}, {"max", "geheim"}}) {
        SCOPED_TRACE(name + " / " + password);
        Run refused = RunProgram(name, password);
        EXPECT_EQ(refused.exitCode, EXIT_CODE_OK) << "a failed login ends quietly";
        EXPECT_NE(refused.output.find("LOGIN:OrVaNe - Anmelden"), std::string::npos) << refused.output;
        EXPECT_EQ(refused.output.find("MAIN:"), std::string::npos) << refused.output;
        EXPECT_EQ(refused.output.find("TITLE:"), std::string::npos) << "no message: " << refused.output;
    }

    Run accepted = RunProgram("Max", "geheim");
    EXPECT_EQ(accepted.exitCode, EXIT_CODE_OK) << accepted.output;
    // The line carries the user number and the rights, here 2 and the role string of group 5.
    EXPECT_NE(accepted.output.find("MAIN:2:xr-"), std::string::npos) << accepted.output;
    // rfind with position 0 can match at the start alone, so 0 means the stored hash begins with
    // the prefix and npos means it does not.
    EXPECT_EQ(StoredHash(2).rfind(PASSWORD_HASH_PREFIX, 0), 0u) << "the old hash was replaced";
}

}  // namespace
