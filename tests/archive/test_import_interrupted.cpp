// An import ended at any moment leaves, once the next start has run, either nothing or the whole
// document; the start removes only what such an import of ours left. A failed copy names its cause.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_store.h"
#include "archive_fixture.h"
#include "file_modes_obeyed.h"
#include "platform/gui/gui_requester.h"
#include "scripted_responder.h"

namespace {

namespace fs = std::filesystem;
using ImportInterrupted = ArchiveFixture;

std::string ChildProgram() {
    const char* dir = std::getenv("ORVANE_TEST_BIN");
    return (dir && *dir ? std::string(dir) : fs::read_symlink("/proc/self/exe").parent_path().string()) +
           "/import_child";
}

// The child's wait status.
int RunImportChild(const std::string& db, const std::string& archive, const std::string& file,
                   const std::string& killAt) {
    const std::string program = ChildProgram();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), db.c_str(), archive.c_str(), file.c_str(), killAt.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 977) % 26);
    return bytes;
}

}  // namespace

TEST_F(ImportInterrupted, EndedAtAnyStepTheNextStartLeavesNothingOrTheWholeDocument) {
    struct Case {
        const char* killAt;
        bool whole;   // the document is there after the start
    };
    const Case cases[] = {
        {"kopieren", false},      // half of the copy written
        {"kopiert", false},       // copy complete under its temporary name
        {"abgelegt", false},      // under its own name as well, row not committed
        {"eingetragen", true},    // row committed, temporary name still there
        {"", true},               // not ended
    };
    // Larger than one block of the copy, so that "kopieren" stops in the middle.
    const std::string bytes = Pattern(3u << 20);
    const std::string file = Source("Scan.bin", bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.killAt);
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Dok_Archiv;"));
        fs::remove_all(archiv_);
        fs::create_directories(archiv_);

        const int status = RunImportChild(dir_ + "/main.db", archiv_, file, c.killAt);
        if (*c.killAt) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            // What the end left: at least a file under the temporary name.
            bool temporary = false;
            for (const std::string& left : ArchiveFiles()) temporary |= IsStoreTempName(fs::path(left).filename());
            EXPECT_TRUE(temporary);
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }

        RecoverInterruptedImports();
        const int64_t rows = Count("SELECT COUNT(*) FROM Dok_Archiv;");
        const std::vector<std::string> files = ArchiveFiles();
        if (!c.whole) {
            EXPECT_EQ(rows, 0);
            EXPECT_TRUE(files.empty()) << files.front();
            continue;
        }
        ASSERT_EQ(rows, 1);
        ASSERT_EQ(files.size(), 1u);
        int64_t id = 0;
        ASSERT_TRUE(DB_Query(gDB, "SELECT ID FROM Dok_Archiv;"));
        if (DB_NextRow(gDB)) id = DB_GetInt(gDB, 0);
        DB_Finish(gDB);
        const std::string stored = GetDokumentPath(id, 1);
        EXPECT_EQ(fs::relative(stored, archiv_).string(), files.front());
        EXPECT_TRUE(ReadBytes(stored) == bytes);
    }
}

TEST_F(ImportInterrupted, TheStartRemovesOnlyWhatAnImportOfOursLeft) {
    const std::string month = archiv_ + "2026/03/";
    fs::create_directories(month);
    auto file = [&](const std::string& relative, const std::string& bytes) {
        fs::create_directories(fs::path(archiv_ + relative).parent_path());
        WriteBytes(archiv_ + relative, bytes);
    };
    auto twin = [&](const std::string& relative, const std::string& twinName) {
        ASSERT_EQ(link((archiv_ + relative).c_str(), (archiv_ + twinName).c_str()), 0) << std::strerror(errno);
    };
    // Committed, ended before its temporary name went: only that name goes.
    AddDocument(1, "a.pdf", "00000001.pdf", "05.03.2026 10:00:00");
    file("2026/03/00000001.pdf", "eins");
    twin("2026/03/00000001.pdf", "2026/03/00000001.pdf.Ab12Cd");
    // Ended before its commit: both names go.
    file("2026/03/00000003.pdf", "drei");
    twin("2026/03/00000003.pdf", "2026/03/00000003.pdf.Xy98Zz");
    // Ended during the copy (also by an older version): the part goes.
    file("2026/03/00000004.bin.j34lRv", "halb");
    // A temporary copy beside another file of that name: only the copy goes.
    file("2026/03/00000009.pdf", "anders");
    file("2026/03/00000009.pdf.Qq11Ww", "neun");
    // An import whose number a later document took, stored elsewhere: its copy goes.
    AddDocument(10, "b.pdf", "0000000A.pdf", "05.04.2026 10:00:00");
    file("2026/04/0000000A.pdf", "zehn");
    file("2026/03/0000000A.pdf", "alt");
    twin("2026/03/0000000A.pdf", "2026/03/0000000A.pdf.Zz00Zz");
    // Not ours to touch: a file kept when its row was deleted, names of other patterns and places.
    const std::vector<std::string> kept = {
        "2026/03/00000002.pdf",      "2026/03/notiz.txt",        "2026/03/00000005.pdf.bak",
        "2026/03/0000000G.pdf.abcdef", "Fremd/00000006.pdf.abcdef", "2026/3/00000007.pdf.abcdef",
        "00000008.pdf.abcdef",       "2026/03/00000011.p-f.abcdef",
    };
    for (const std::string& name : kept) file(name, "fremd");

    // While another workplace writes, it may be importing: nothing is touched.
    const std::vector<std::string> before = ArchiveFiles();
    const DbHandle other = DB_Open(dir_ + "/main.db");
    ASSERT_NE(other, 0);
    ASSERT_TRUE(DB_Begin(other));
    RecoverInterruptedImports();
    EXPECT_EQ(ArchiveFiles(), before);
    DB_Rollback(other);
    DB_Close(other);

    RecoverInterruptedImports();
    std::vector<std::string> expected = kept;
    for (const char* name : {"2026/03/00000001.pdf", "2026/03/00000009.pdf", "2026/04/0000000A.pdf"}) expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ArchiveFiles(), expected);
    EXPECT_EQ(ReadBytes(month + "00000009.pdf"), "anders");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Dok_Archiv;"), 2);
}

namespace {

// A small file system of its own for the archive folder: full after a few kilobytes, or read-only.
class OwnFileSystem {
public:
    OwnFileSystem(const std::string& folder, unsigned long flags, const char* options) : folder_(folder) {
        fs::create_directories(folder);
        mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", flags, options) == 0;
        error_ = errno;
    }
    ~OwnFileSystem() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    std::string Why() const { return std::strerror(error_); }

private:
    std::string folder_;
    bool mounted_ = false;
    int error_ = 0;
};

}  // namespace

TEST_F(ImportInterrupted, AFailedCopyNamesItsCauseAndLeavesNothing) {
    const std::string file = Source("brief.pdf", Pattern(256u << 10));
    auto importFails = [&](const std::string& cause) {
        ScriptedResponder responder;
        responder.ExpectMessage("Kopier Fehler", "kopiert werden. " + cause, gui::ID_OK, gui::MB_ICONERROR);
        EXPECT_EQ(ImportDokument(file, 0, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(responder.Pending(), 0u);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Dok_Archiv;"), 0);
    };
    {
        SCOPED_TRACE("full");
        gArchivPfad = dir_ + "/voll/";
        OwnFileSystem full(gArchivPfad, 0, "size=64k");
        ASSERT_TRUE(full.Mounted()) << "a file system of its own needs the right to mount: " << full.Why();
        importFails("Auf dem Datenträger ist kein Platz mehr frei.");
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(gArchivPfad))
            if (entry.is_regular_file()) left.push_back(entry.path().string());
        EXPECT_TRUE(left.empty()) << left.front();
    }
    {
        SCOPED_TRACE("read-only");
        gArchivPfad = dir_ + "/nurlesen/";
        OwnFileSystem readOnly(gArchivPfad, MS_RDONLY, nullptr);
        ASSERT_TRUE(readOnly.Mounted()) << readOnly.Why();
        importFails("Der Datenträger ist schreibgeschützt.");
    }
    {
        SCOPED_TRACE("no permission");
        // The database may be written, the archive folder not. The superuser may write everywhere: the
        // import is held to the file modes.
        gArchivPfad = archiv_;
        chmod(archiv_.c_str(), 0555);
        {
            FileModesObeyed modesObeyed;
            ASSERT_TRUE(modesObeyed.Active());
            importFails("Bitte prüfen Sie, ob für das angegebene Verzeichnis die entsprechenden Schreibrechte vergeben sind.");
        }
        chmod(archiv_.c_str(), 0755);
        EXPECT_TRUE(ArchiveFiles().empty());
    }
    {
        SCOPED_TRACE("a file where the year folder belongs");
        WriteBytes(archiv_ + "2026", "kein Ordner");
        importFails("Ein Teil des Pfades ist kein Ordner.");
        fs::remove(archiv_ + "2026");
    }
}
