/*
 * Checks how the program chooses and prepares its folders and how a whole start ends, from missing
 * settings to a damaged database. The first fixture gives each test a scratch tree, its own
 * environment and its own current folder, and the simpler tests call SetUpFolders in the test
 * process and read the globals it sets. The second fixture builds on it and runs the complete
 * start in a child process, judged by its exit code, the requesters it wrote to a file and what
 * lies on disk afterwards. Tests of the second kind prepare settings, databases or a program tree
 * first, as the child finds them only through the environment and the folder passed to it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/startup.h"
#include "core/db.h"
#include "core/settings.h"
#include "core/temp_folders.h"
#include "platform/mail/mail_lib.h"
#include "platform/process/process.h"
#include "scripted_responder.h"
#include "file_bytes.h"

namespace fs = std::filesystem;

namespace {

// ORVANE_TEST_BIN wins if it is set and not empty; otherwise the folder of the running test
// binary, read from the /proc link, serves. The current folder is no help here, since the fixture
// changes it.
std::string TestBinDir() {
    if (const char* dir = std::getenv("ORVANE_TEST_BIN"); dir && *dir) return dir;
    return fs::read_symlink("/proc/self/exe").parent_path().string();
}

// A scratch folder as the current directory and as the home of the data folder; the environment
// and the current directory are restored afterwards.
class StartupTest : public testing::Test {
protected:
    void SetUp() override {
        // An unset variable is kept as nullopt and an empty one as an empty string, so that
        // TearDown can unset the first and set the second to empty again. The value is copied,
        // because the pointer from getenv may not outlive a later setenv.
        for (const char* name : {"APPDATA", "XDG_DATA_HOME", "HOME", "TMPDIR"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        previousDir = fs::current_path();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/orvane-startup-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        work = root + "/programm";
        fs::create_directories(work);
        // The tests' relative paths, such as isDev.txt, resolve against this folder, and the
        // expected program folders are built from it.
        fs::current_path(work);
        // The program's temporary folders, of this process and of the started ones, lie here too.
        temp = root + "/tmp";
        fs::create_directories(temp);
        setenv("TMPDIR", temp.c_str(), 1);
    }
    void TearDown() override {
        // Runs while TMPDIR and the scratch tree are still in place; the restored environment and
        // the removal of the tree follow.
        RemoveRunTempFolder();
        // The current folder lies inside root, so the process leaves it before root is deleted.
        fs::current_path(previousDir);
        for (const auto& [name, value] : saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        std::error_code ignored;
        // The overload with an error code doesn't throw, so a leftover that can't be deleted fails
        // no test.
        fs::remove_all(root, ignored);
    }

    // nullopt removes the variable, while an empty string leaves it set but empty;
    // DataFolderChoice needs both, as with its empty APPDATA.
    static void SetEnv(const char* name, const std::optional<std::string>& value) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    fs::path previousDir;
    std::string root;
    std::string work;
    std::string temp;
};

}  // namespace

TEST_F(StartupTest, DataFolderChoice) {
    struct Case {
        const char* what;
        std::optional<std::string> appData, xdg, home;
        const char* isDev;   // content of isDev.txt, nullptr: no such file
        std::string expected;
        int devMode;
    };
    // APPDATA comes first, then XDG_DATA_HOME, then .local/share under HOME. An empty APPDATA
    // counts as unset, and a relative XDG_DATA_HOME is passed over: with "xdg" and a filled
    // isDev.txt the result is root/home/.local/share/OrVaNe_DEV/. Only an isDev.txt with content
    // turns the developer mode on; an empty one changes nothing.
    const Case cases[] = {
        {"APPDATA", root + "/app", root + "/xdg", root + "/home", nullptr, root + "/app/OrVaNe/", 0},
        {"APPDATA with slash", root + "/app/", std::nullopt, root + "/home", nullptr, root + "/app/OrVaNe/", 0},
        {"empty isDev.txt", root + "/app", std::nullopt, root + "/home", "", root + "/app/OrVaNe/", 0},
        {"isDev.txt", root + "/app", std::nullopt, root + "/home", "1", root + "/app/OrVaNe_DEV/", 1},
        {"XDG_DATA_HOME", std::nullopt, root + "/xdg", root + "/home", nullptr, root + "/xdg/OrVaNe/", 0},
        {"empty APPDATA", std::string(), root + "/xdg", root + "/home", nullptr, root + "/xdg/OrVaNe/", 0},
        {"home", std::nullopt, std::nullopt, root + "/home", nullptr, root + "/home/.local/share/OrVaNe/", 0},
        {"relative XDG", std::nullopt, std::string("xdg"), root + "/home", "1",
         root + "/home/.local/share/OrVaNe_DEV/", 1},
    };
    fs::create_directories(root + "/app");
    for (const Case& c : cases) {
        SetEnv("APPDATA", c.appData);
        SetEnv("XDG_DATA_HOME", c.xdg);
        SetEnv("HOME", c.home);
        // Each case starts without the file, or the "1" of an earlier case would carry over;
        // fs::remove doesn't mind if it is missing.
        fs::remove("isDev.txt");
        if (c.isDev) WriteBytes("isDev.txt", c.isDev);
        // Only an absolute XDG folder is made beforehand. The home folder is never made here, so
        // the home cases also show that SetUpFolders creates the missing parents.
        if (c.xdg && !c.xdg->empty() && c.xdg->front() == '/') fs::create_directories(*c.xdg);

        SetUpFolders();
        EXPECT_EQ(gDataDir, c.expected) << c.what;
        EXPECT_EQ(gDevMode, c.devMode) << c.what;
        EXPECT_TRUE(fs::is_directory(gDataDir)) << c.what;
        EXPECT_EQ(gSettingsFile, c.expected + "settings.txt") << c.what;
        EXPECT_EQ(gBinDir, work + "/bin/") << c.what;
        EXPECT_EQ(gPluginDir, work + "/plugins/") << c.what;
        EXPECT_EQ(gHilfeDir, work + "/Hilfe/") << c.what;
        EXPECT_FALSE(fs::exists(work + "/bin")) << "program folders are only named";
        // Stops the test on an empty name, because back() on an empty string is undefined.
        ASSERT_FALSE(gTempDir.empty());
        EXPECT_EQ(gTempDir.back(), '/');
        EXPECT_TRUE(fs::is_directory(gTempDir)) << gTempDir;
    }
}

// The program's own helpers are its own wherever it was started from: a bin/mailparse in the current
// folder (the user's home, say) never runs.
TEST_F(StartupTest, TheMailParseWorkerIsTheProgramsOwnWhateverTheCurrentFolder) {
    SetEnv("APPDATA", root);
    const std::string ran = root + "/fremder Arbeiter lief";
    fs::create_directories(work + "/bin");
    // A decoy that leaves a trace: it creates the file named in ran, then exits with an error. The
    // single quotes are needed as that path contains spaces.
    WriteBytes(work + "/bin/mailparse", "#!/bin/sh\ntouch '" + ran + "'\nexit 1\n");
    // Without the execute permission the decoy couldn't run at all, and the missing trace file
    // would prove nothing.
    fs::permissions(work + "/bin/mailparse", fs::perms::owner_all);
    SetUpFolders();
    std::vector<maillib::FetchedMail> mails(1);
    mails[0].message.raw = "From: A <a@b.c>\r\nSubject: eigener Arbeiter\r\n\r\nText\r\n";
    EXPECT_EQ(maillib::ParseFetchedMails(mails), 1u) << "the program's own worker parsed it";
    EXPECT_EQ(mails[0].mail.subject, "eigener Arbeiter");
    EXPECT_FALSE(fs::exists(ran));
}

TEST_F(StartupTest, AFileInPlaceOfTheDataFolderIsReportedAndStartGoesOn) {
    SetEnv("APPDATA", root);
    // A regular file already bears the data folder's name, so no directory can be created there.
    // The message is expected once the responder is set, and the paths must still be filled in as
    // if the folder existed.
    WriteBytes(root + "/OrVaNe", "kein Ordner");
    ScriptedResponder responder;
    responder.ExpectMessage("Fehler", "Das Verzeichnis [" + root + "/OrVaNe/] konnte nicht erstellt werden.",
                            gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
    SetUpFolders();
    EXPECT_EQ(gDataDir, root + "/OrVaNe/");
    EXPECT_EQ(gSettingsFile, root + "/OrVaNe/settings.txt");
}

// The whole start-up in a child process, which ends as the program does.
class StartupRunTest : public StartupTest {
protected:
    struct Run {
        // Stays -1 if the child couldn't be started or had to be killed, so such a run matches
        // neither of the program's expected exit codes.
        int exitCode = -1;
        std::string requesters;
    };
    // Starts startup_child with the path of its output file and waits for it. Without an argument
    // it uses the run tree beside the test binaries; a test that damages program files passes its
    // own copy.
    Run RunStartup(std::string runDir = "") {
        const std::string child = TestBinDir() + "/startup_child";
        if (runDir.empty()) runDir = TestBinDir() + "/../run";
        const std::string output = root + "/requesters.txt";
        Run run;
        int64_t handle = proc::RunProgram(child, {output}, runDir);
        if (handle == 0) return run;
        // The exit code is taken only from a child that ended in time; one that hangs is killed,
        // and the handle is closed in both cases.
        if (proc::WaitProgram(handle, 60000)) run.exitCode = proc::ProgramExitCode(handle);
        else proc::KillProgram(handle);
        proc::CloseProgram(handle);
        std::ifstream in(output, std::ios::binary);
        // If the child wrote no file, the stream fails to open and the text stays empty.
        run.requesters.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return run;
    }
    void SetUp() override {
        // The base has to go first, because root and the saved environment come from it.
        StartupTest::SetUp();
        SetEnv("APPDATA", root);
        dataDir = root + "/OrVaNe/";
    }
    std::string dataDir;
};

TEST_F(StartupRunTest, WithoutSettingsTheProgramEndsQuietly) {
    const Run run = RunStartup();
    EXPECT_EQ(run.exitCode, EXIT_CODE_OK);
    EXPECT_EQ(run.requesters, "");
    EXPECT_TRUE(fs::is_directory(dataDir));
    EXPECT_FALSE(fs::exists(dataDir + "OrVaNeDatenbank.db"));

    fs::create_directories(dataDir);
    WriteBytes(dataDir + "settings.txt", "");   // an empty file counts as none
    EXPECT_EQ(RunStartup().exitCode, EXIT_CODE_OK);
    EXPECT_FALSE(fs::exists(dataDir + "OrVaNeDatenbank.db"));
}

// A run that ended without cleaning up (a crash) leaves its temporary folder: the next start removes
// it, leaves those of runs still going alone, and the run's own goes at its end.
TEST_F(StartupRunTest, TemporaryFilesOfAnEndedRunGoAtTheNextStartAndTheRunsOwnAtItsEnd) {
    const std::string userTemp = temp + "/OrVaNe-" + std::to_string(getuid());
    ASSERT_EQ(mkdir(userTemp.c_str(), 0700), 0);
    // Yields a process ID that belonged to a real process but no longer does. The child leaves
    // through _exit, so it runs none of the test program's exit handlers, and waitpid reaps it,
    // since a zombie would still hold the ID.
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const std::string crashed = userTemp + "/orvane-run-" + std::to_string(ended) + "-abcdef";
    // Carries the test process's own ID, which is alive for as long as the child runs.
    const std::string running = userTemp + "/orvane-run-" + std::to_string(getpid()) + "-ghijkl";
    // Begins like a run folder but has no dash and process ID after "orvane-run", so the clean-up
    // must not match it.
    const std::string notOurs = userTemp + "/orvane-runner";
    fs::create_directories(crashed + "/orvane_vorschau_x");
    WriteBytes(crashed + "/orvane_vorschau_x/w2pdf_1.pdf", "%PDF-1.4 Brief an Kunden");
    fs::create_directories(running);
    fs::create_directories(notOurs);

    const Run run = RunStartup();
    EXPECT_EQ(run.exitCode, EXIT_CODE_OK) << run.requesters;
    EXPECT_FALSE(fs::exists(crashed));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(notOurs));
    // The two left are running and notOurs; a third entry would be the folder of the crashed run
    // or of the child itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(userTemp), fs::directory_iterator()), 2) << "the run's own is gone";
}

TEST_F(StartupRunTest, WithSettingsTheDatabasesAreCreated) {
    fs::create_directories(dataDir);
    // The settings start with a UTF-8 byte order mark and an empty line and use CRLF line ends, so
    // the reader has to cope with all three.
    WriteBytes(dataDir + "settings.txt", "\xEF\xBB\xBF\r\nDBFile = " + dataDir + "OrVaNeDatenbank.db\r\nThumbDBFile = " +
                                             dataDir + "OrVaNeThumbs.db\r\nArchivPfad = " + dataDir + "Archiv/\r\n");
    const Run run = RunStartup();
    EXPECT_EQ(run.exitCode, EXIT_CODE_OK) << run.requesters;
    EXPECT_EQ(run.requesters, "");
    EXPECT_GT(fs::file_size(dataDir + "OrVaNeDatenbank.db"), 0u);
    EXPECT_TRUE(fs::exists(dataDir + "OrVaNeThumbs.db"));
    EXPECT_TRUE(fs::is_directory(dataDir + "Archiv"));
}

TEST_F(StartupRunTest, AMainDatabaseThatCannotBeMadeEndsAsAFailure) {
    fs::create_directories(dataDir);
    // The folder fehlt doesn't exist, so the database file can't be created in it; the start must
    // report that and not make the folder itself.
    WriteBytes(dataDir + "settings.txt", "\xEF\xBB\xBF\r\nDBFile = " + root + "/fehlt/OrVaNeDatenbank.db\r\nArchivPfad = " +
                                             dataDir + "\r\n");
    const Run run = RunStartup();
    EXPECT_EQ(run.exitCode, EXIT_CODE_FAILURE);
    EXPECT_NE(run.requesters.find("TITLE:Fehler"), std::string::npos) << run.requesters;
    EXPECT_FALSE(fs::exists(root + "/fehlt"));
}

TEST_F(StartupRunTest, ADatabaseThatCannotBeSetUpEndsAsAFailure) {
    // A run tree whose init file breaks off inside a table, and one without its structure file.
    struct Case {
        const char* what;
        const char* initFile;   // nullptr: the shipped one
        bool dropStructureFile;
        bool oldDatabase;       // a database of version 7 that would need the update
        const char* title;
    };
    const Case cases[] = {
        {"broken init file", "CREATE TABLE Kunden (ID INTEGER PRIMARY KEY, name TEXT\n", false, false, "TITLE:DB Fehler"},
        {"missing structure file", nullptr, true, true, "TITLE:DB Fehler"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string runDir = root + "/run";
        fs::remove_all(runDir);
        fs::remove_all(dataDir);
        fs::create_directories(runDir);
        // The test damages this copy, so the shipped run tree stays intact for the other tests.
        fs::copy(TestBinDir() + "/../run/bin", runDir + "/bin", fs::copy_options::recursive);
        if (c.initFile) WriteBytes(runDir + "/bin/sql/orvane_init.sql", c.initFile);
        fs::create_directories(dataDir);
        const std::string dbFile = dataDir + "OrVaNeDatenbank.db";
        WriteBytes(dataDir + "settings.txt", "\xEF\xBB\xBF\r\nDBFile = " + dbFile + "\r\nThumbDBFile = " + dataDir +
                                                 "OrVaNeThumbs.db\r\nArchivPfad = " + dataDir + "Archiv/\r\n");
        if (c.oldDatabase) {
            // A first start with the complete tree creates a current database, which is then set
            // back to version 7 so that the next start needs the update. The structure file may be
            // removed only after this, as the first start has to succeed.
            ASSERT_EQ(RunStartup(runDir).exitCode, EXIT_CODE_OK);
            const DbHandle db = DB_Open(dbFile);
            ASSERT_NE(db, 0);
            ASSERT_TRUE(DB_Update(db, "UPDATE Settings SET set_value = '7' WHERE set_name = 'DB_VERSION';"));
            DB_Close(db);
        }
        if (c.dropStructureFile) fs::remove(runDir + "/bin/sql/orvane_sql_update.xml");
        const Run run = RunStartup(runDir);
        EXPECT_EQ(run.exitCode, EXIT_CODE_FAILURE) << run.requesters;
        EXPECT_NE(run.requesters.find(c.title), std::string::npos) << run.requesters;
        // A missing thumbnail database shows that the start stopped early. That holds only for the
        // broken init file: in the old database case the first, successful start already made the
        // file, so the condition is false there whatever lies on disk.
        EXPECT_FALSE(fs::exists(dataDir + "OrVaNeThumbs.db") && !c.oldDatabase) << "the start went on";
    }
}

TEST_F(StartupRunTest, AnUnreadableUserManagementSwitchEndsTheStart) {
    fs::create_directories(dataDir);
    const std::string dbFile = dataDir + "OrVaNeDatenbank.db";
    WriteBytes(dataDir + "settings.txt", "\xEF\xBB\xBF\r\nDBFile = " + dbFile + "\r\nThumbDBFile = " + dataDir +
                                             "OrVaNeThumbs.db\r\nArchivPfad = " + dataDir + "Archiv/\r\n");
    // Lets the program create an intact database first, whose Settings table is then extended and
    // damaged.
    ASSERT_EQ(RunStartup().exitCode, EXIT_CODE_OK);

    // Damage only what the USERS_ACTIVATE query reads (a partial index of its own), so that the
    // schema check still passes and that one read fails.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE INDEX settings_users ON Settings(set_name) WHERE set_name='USERS_ACTIVATE';"
                           "INSERT INTO Settings (set_name, set_value) VALUES ('USERS_ACTIVATE', '0');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    int64_t rootPage = 0, pageSize = 0;
    // Gives the first column of the first row, or 0 if the statement can't be prepared or has no
    // row. Finalizing a null statement does nothing, so the failure path needs no branch.
    auto readInt = [db](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        int64_t value = 0;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    };
    rootPage = readInt("SELECT rootpage FROM sqlite_master WHERE name='settings_users';");
    pageSize = readInt("PRAGMA page_size;");
    // Closed before the raw write, so that no open connection works on the file while its bytes
    // change.
    sqlite3_close(db);
    // 0 means the index wasn't found and would give a negative offset; page 1 holds the file
    // header and the schema table, whose damage would fail the start earlier.
    ASSERT_GT(rootPage, 1);
    {
        // Opening with both in and out keeps the existing content, while out alone would truncate
        // the file. The block closes the stream, and so flushes the bytes, before the next start
        // reads them.
        std::fstream file(dbFile, std::ios::in | std::ios::out | std::ios::binary);
        // SQLite numbers pages from 1, so with pages of 4096 bytes page 5 begins at byte 16384.
        file.seekp((rootPage - 1) * pageSize);
        // Covers the b-tree header at the start of the page. Its first byte is the page type, and
        // 0xFF is no valid one, so SQLite reports corruption as soon as it reads the index.
        const std::string garbage(16, '\xFF');
        file.write(garbage.data(), garbage.size());
    }

    const Run run = RunStartup();
    EXPECT_EQ(run.exitCode, EXIT_CODE_FAILURE);
    EXPECT_NE(run.requesters.find("TITLE:DB Fehler"), std::string::npos) << run.requesters;
    // The title alone would fit other database errors too; this word ties the failure to the user
    // management switch.
    EXPECT_NE(run.requesters.find("Benutzerverwaltung"), std::string::npos) << run.requesters;
}
