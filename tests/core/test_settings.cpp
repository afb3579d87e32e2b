/*
 * Checks how LoadSettings and SaveSettings carry values between a text file of "key = value" lines
 * and the global settings. The usual path is to write exact bytes to gSettingsFile, load them,
 * compare the globals, then save and compare the bytes or reload. The globals outlive a test, so
 * the fixture blanks them and points them at a fresh folder each time. Where a message is due, a
 * ScriptedResponder has to be set up before the call that raises it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/settings.h"
#include "scripted_responder.h"
#include "file_bytes.h"
#include "hostile_text.h"

namespace fs = std::filesystem;

namespace {

// The UTF-8 byte-order mark. It decides how a file is read: with it the bytes are taken as UTF-8,
// without it as Latin-1. A saved file starts with it, followed by a line end.
const std::string kBom = "\xEF\xBB\xBF";

// A data folder of its own for every test, with an existing archive folder so that only the tests
// about it meet the archive message.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/orvane-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        gDataDir = dir + "/";
        gSettingsFile = gDataDir + "settings.txt";
        // The same path the loader falls back to when ArchivPfad is missing, so files without that
        // key also find an existing folder.
        archive = gDataDir + "Archiv/";
        fs::create_directory(archive);
        ResetGlobals();
    }
    void TearDown() override {
        std::error_code ignored;
        // Owner rights come back first, as a folder without them could not be emptied. The
        // error_code overloads keep a failed cleanup from throwing.
        fs::permissions(dir, fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }

    // Blanks, not the loader's defaults: Check4Updates is 0 here but 1 after loading a file that
    // lacks the key. A default the loader failed to set would therefore show.
    static void ResetGlobals() {
        gDBFile = gThumbDBFile = gArchivPfad = gDashboardBGImage = "";
        gCheck4Updates = 0;
        gUpdateServer = "";
        gUseInternalMail2Send = gShowMarkedComment4Adr = gThumbnailService = gThumbnailPreview = gMarkListWCapital = 0;
    }

    // The file as the program writes it, with the given values in the order of the keys.
    std::string ProgramForm(const std::string& dbFile, const std::string& thumbs, const std::string& archiv,
                            const std::string& image, const std::string numbers[6],
                            const std::string& updateServer = "") {
        // The order is that of the saved file, and numbers[i] belongs to numberKeys[i]. Moving a
        // name here breaks the byte comparisons with SaveSettings.
        static const char* const numberKeys[6] = {"Check4Updates", "UseInternalMail2Send", "ShowMarkedComment4Adr",
                                                  "ThumbnailService", "ThumbnailPreview", "MarkListWCapital"};
        // The first line holds the mark alone. An empty value still leaves its key and the space
        // after the equals sign.
        std::string out = kBom + "\r\nDBFile = " + dbFile + "\r\nThumbDBFile = " + thumbs + "\r\nArchivPfad = " +
                          archiv + "\r\nDashboardBGImage = " + image + "\r\n";
        for (int i = 0; i < 6; ++i) out += std::string(numberKeys[i]) + " = " + numbers[i] + "\r\n";
        return out + "UpdateServer = " + updateServer + "\r\n";
    }

    std::string dir;
    std::string archive;
};

}  // namespace

TEST_F(SettingsTest, RoundTripIsByteExact) {
    // Each number differs from its key's default (1, 0, 1, 0, 0, 0), so none can pass because the
    // loader ignored the line.
    const std::string numbers[6] = {"0", "1", "0", "1", "1", "7"};
    const std::string original = ProgramForm("/daten/Kundenbüro/OrVaNe.db", "/daten/thumbs.db", archive,
                                             "/bilder/hintergrund mit = zeichen.png", numbers,
                                             "https://updates.example.org");
    WriteBytes(gSettingsFile, original);
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(gDBFile, "/daten/Kundenbüro/OrVaNe.db");
    EXPECT_EQ(gThumbDBFile, "/daten/thumbs.db");
    EXPECT_EQ(gArchivPfad, archive);
    EXPECT_EQ(gDashboardBGImage, "/bilder/hintergrund mit = zeichen.png");
    EXPECT_EQ(gCheck4Updates.load(), 0);
    EXPECT_EQ(gUseInternalMail2Send, 1);
    EXPECT_EQ(gShowMarkedComment4Adr, 0);
    EXPECT_EQ(gThumbnailService, 1);
    EXPECT_EQ(gThumbnailPreview, 1);
    EXPECT_EQ(gMarkListWCapital, 7);   // any number read stays as it is
    EXPECT_EQ(UpdateServerCopy(), "https://updates.example.org");

    // With the old file gone, the bytes compared below can only come from the globals.
    fs::remove(gSettingsFile);
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(ReadBytes(gSettingsFile), original);
    EXPECT_FALSE(fs::exists(TempPathFor(gSettingsFile)));
}

TEST_F(SettingsTest, WizardFileTakesDefaultsAndTheNextSaveWritesEveryKey) {
    WriteBytes(gSettingsFile, kBom + "\r\nDBFile = /d/main.db\r\nThumbDBFile = /d/thumbs.db\r\nArchivPfad = " +
                                  archive + "\r\n");
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(gDashboardBGImage, "");
    EXPECT_EQ(gCheck4Updates.load(), 1);
    EXPECT_EQ(gUseInternalMail2Send, 0);
    EXPECT_EQ(gShowMarkedComment4Adr, 1);
    EXPECT_EQ(gThumbnailService, 0);
    EXPECT_EQ(gThumbnailPreview, 0);
    EXPECT_EQ(gMarkListWCapital, 0);
    EXPECT_EQ(gUpdateServer, "");
    ASSERT_TRUE(SaveSettings());
    // The defaults just loaded, now written out. UpdateServer is left to the empty default
    // argument of ProgramForm.
    const std::string numbers[6] = {"1", "0", "1", "0", "0", "0"};
    EXPECT_EQ(ReadBytes(gSettingsFile), ProgramForm("/d/main.db", "/d/thumbs.db", archive, "", numbers));
}

TEST_F(SettingsTest, MissingKeysTakeTheirDefaultsBelowTheDataFolder) {
    fs::create_directory(gDataDir + "Archiv");
    // A file with no keys at all still loads successfully, unlike a file that does not exist.
    WriteBytes(gSettingsFile, kBom + "\r\n; nur ein Kommentar\r\n");
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(gDBFile, gDataDir + "OrVaNeDatenbank.db");
    EXPECT_EQ(gThumbDBFile, gDataDir + "OrVaNeThumbs.db");
    EXPECT_EQ(gArchivPfad, gDataDir + "Archiv/");
    EXPECT_EQ(gCheck4Updates.load(), 1);
    EXPECT_EQ(gShowMarkedComment4Adr, 1);
}

TEST_F(SettingsTest, HowLinesAreRead) {
    struct Case {
        const char* lines;   // the file's lines after the byte-order mark line
        // nullptr means the key is not taken and the default path applies; "" means the key was
        // read with an empty value.
        const char* dbFile;
        const char* check4Updates;   // as decimal text
    };
    const std::string fallbackDb = gDataDir + "OrVaNeDatenbank.db";
    // The first of two equal keys wins, and keys after a [section] line are not taken. Only the
    // first equals sign splits, so "/a=b.db" stays whole. Numbers are read from their leading
    // digits: "1x" gives 1, "ja" and an empty value give 0, while a missing key gives 1.
    const Case cases[] = {
        {"dbfile = /a.db\r\n", "/a.db", "1"},
        {"DBFile=/a.db\r\nCheck4Updates=0\r\n", "/a.db", "0"},
        {"  \tDBFile \t =  \t/a.db \t\r\n", "/a.db", "1"},
        {"DBFile = /a.db\r\nDBFile = /b.db\r\n", "/a.db", "1"},
        {"[Gruppe]\r\nDBFile = /a.db\r\n", nullptr, "1"},
        {"; DBFile = /a.db\r\n", nullptr, "1"},
        {"DBFile =\r\nCheck4Updates =\r\n", "", "0"},
        {"DBFile\r\n", "", "1"},
        {"Check4Updates = ja\r\n", nullptr, "0"},
        {"Check4Updates = 1x\r\n", nullptr, "1"},
        {"Check4Updates = -3\r\n", nullptr, "-3"},
        {"DBFile = /a=b.db\nCheck4Updates = 0\n", "/a=b.db", "0"},   // LF only
        {"DBFile = /a.db\rCheck4Updates = 0\r", "/a.db", "0"},       // CR only
    };
    for (const Case& c : cases) {
        // Otherwise a value left from the row before could satisfy this one.
        ResetGlobals();
        WriteBytes(gSettingsFile, kBom + "\r\nArchivPfad = " + archive + "\r\n" + c.lines);
        ASSERT_TRUE(LoadSettings()) << c.lines;
        EXPECT_EQ(gDBFile, c.dbFile ? std::string(c.dbFile) : fallbackDb) << c.lines;
        EXPECT_EQ(std::to_string(gCheck4Updates.load()), c.check4Updates) << c.lines;
    }
}

TEST_F(SettingsTest, FileWithoutByteOrderMarkIsLatin1) {
    // Byte E4 is "ä" in Latin-1 and becomes the two bytes C3 A4 in UTF-8.
    WriteBytes(gSettingsFile, "DBFile = /daten/B\xE4ren.db\r\nArchivPfad = " + archive + "\r\n");
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(gDBFile, "/daten/B\xC3\xA4ren.db");
    ASSERT_TRUE(SaveSettings());
    const std::string saved = ReadBytes(gSettingsFile);
    EXPECT_EQ(saved.substr(0, 5), kBom + "\r\n");
    EXPECT_NE(saved.find("DBFile = /daten/B\xC3\xA4ren.db\r\n"), std::string::npos);
    // Cleared so that the second load must supply the path. The saved file now has the mark, so C3
    // A4 must not be converted once more.
    gDBFile.clear();
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(gDBFile, "/daten/B\xC3\xA4ren.db");
}

TEST_F(SettingsTest, SaveDropsForeignLinesAndKeepsTheKeyOrder) {
    WriteBytes(gSettingsFile, kBom + "\r\n; Kommentar\r\nMarkListWCapital = 1\r\nFremd = x\r\nArchivPfad = " +
                                  archive + "\r\n");
    ASSERT_TRUE(LoadSettings());
    ASSERT_TRUE(SaveSettings());
    const std::string saved = ReadBytes(gSettingsFile);
    EXPECT_EQ(saved.find("Kommentar"), std::string::npos);
    EXPECT_EQ(saved.find("Fremd"), std::string::npos);
    // If this key were missing, find would give npos, the largest size_t, and the first comparison
    // below would fail.
    const size_t mail = saved.find("UseInternalMail2Send = ");
    const size_t marked = saved.find("ShowMarkedComment4Adr = ");
    const size_t service = saved.find("ThumbnailService = ");
    ASSERT_NE(marked, std::string::npos);
    EXPECT_LT(mail, marked);
    EXPECT_LT(marked, service);
    EXPECT_NE(saved.find("MarkListWCapital = 1\r\n"), std::string::npos);
}

// Files made hostile on purpose are read line by line in time and memory of their size; what is read
// is written back and reads the same.
TEST_F(SettingsTest, HostileFilesAreReadLineByLine) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string key = "DBFile = /a.db\r\n";
    // Strings with NUL bytes are built with an explicit length, since a plain literal would end at
    // the first NUL. No row names ArchivPfad, so the default folder is expected throughout.
    const Case cases[] = {
        {"a line of 16 MB before the key", kBom + "\r\nFremd = " + std::string(16u << 20, 'x') + "\r\n" + key},
        {"a million empty lines before the key", std::string(1000000, '\n') + key},
        {"a million lines without an equals sign", Repeat("x\r\n", 1000000) + key},
        {"two byte-order marks", kBom + kBom + key},
        {"NUL bytes on lines of their own", std::string("\0\0\r\n", 4) + key + std::string("\0", 1)},
        {"no line end after the key", "DBFile = /a.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobals();
        WriteBytes(gSettingsFile, c.bytes);
        ASSERT_TRUE(LoadSettings());
        EXPECT_EQ(gDBFile, "/a.db");
        EXPECT_EQ(gArchivPfad, archive);
        ASSERT_TRUE(SaveSettings());
        ResetGlobals();
        ASSERT_TRUE(LoadSettings());
        EXPECT_EQ(gDBFile, "/a.db");
    }
}

TEST_F(SettingsTest, UnreadableFileChangesNothing) {
    gDBFile = "/vorher.db";
    gCheck4Updates = 5;
    // The loader must fail before it applies defaults, or gCheck4Updates would turn from 5 to 1.
    EXPECT_FALSE(LoadSettings());   // no file
    EXPECT_EQ(gDBFile, "/vorher.db");
    EXPECT_EQ(gCheck4Updates.load(), 5);
}

TEST_F(SettingsTest, MissingArchiveFolderIsCreated) {
    const std::string folder = gDataDir + "NeuesArchiv/";
    WriteBytes(gSettingsFile, kBom + "\r\nArchivPfad = " + folder + "\r\n");
    // The loader itself creates the folder; its parent already exists.
    ASSERT_TRUE(LoadSettings());
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(SettingsTest, ArchiveFolderThatCannotBeMadeIsReported) {
    WriteBytes(gDataDir + "eine Datei", "x");
    // Three ways to fail: the parent folder is missing, a regular file has the name, and the path
    // is empty.
    const std::string paths[] = {gDataDir + "fehlt/Archiv/", gDataDir + "eine Datei", ""};
    for (const std::string& path : paths) {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Das Verzeichnis [" + path + "] konnte nicht erstellt werden.", gui::ID_OK,
                                gui::MB_OK | gui::MB_ICONERROR);
        WriteBytes(gSettingsFile, kBom + "\r\nArchivPfad = " + path + "\r\n");
        // A folder that can't be made is reported but does not fail the load, and the path is kept
        // as read.
        EXPECT_TRUE(LoadSettings());
        EXPECT_EQ(gArchivPfad, path);
        EXPECT_EQ(responder.Pending(), 0u) << path;
    }
    // Only the last folder of a path is created, not missing parents.
    EXPECT_FALSE(fs::exists(gDataDir + "fehlt"));
}

TEST_F(SettingsTest, FailedWriteLeavesTheOldFileWhole) {
    const std::string numbers[6] = {"1", "0", "1", "0", "0", "0"};
    const std::string old = ProgramForm("/alt.db", "/alt-thumbs.db", archive, "", numbers);
    WriteBytes(gSettingsFile, old);
    ASSERT_TRUE(LoadSettings());
    gDBFile = "/neu.db";
    // Something in the way of the new file beside the old one.
    fs::create_directory(TempPathFor(gSettingsFile));
    {
        // The block ends the responder before the second save, which has to succeed without a
        // message.
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Die Einstellungen konnten nicht", gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
        EXPECT_FALSE(SaveSettings());
    }
    // The new content goes to the temporary path first, so a failure there leaves the old bytes
    // untouched.
    EXPECT_EQ(ReadBytes(gSettingsFile), old);

    fs::remove(TempPathFor(gSettingsFile));
    ASSERT_TRUE(SaveSettings());
    EXPECT_NE(ReadBytes(gSettingsFile).find("DBFile = /neu.db\r\n"), std::string::npos);
}

TEST_F(SettingsTest, SaveIntoAMissingFolderIsReported) {
    // SetUp assigns gSettingsFile again, so this change does not reach the next test.
    gSettingsFile = gDataDir + "fehlt/settings.txt";
    ScriptedResponder responder;
    responder.ExpectMessage("Fehler", gSettingsFile, gui::ID_OK);
    EXPECT_FALSE(SaveSettings());
    EXPECT_FALSE(fs::exists(gSettingsFile));
}

TEST_F(SettingsTest, ReplacedFileKeepsItsPermissions) {
    WriteBytes(gSettingsFile, kBom + "\r\n");
    // Replacing the file by a new one could lose these rights, so the save has to carry them over.
    // The mask 0777 below strips the file type bits from st_mode.
    chmod(gSettingsFile.c_str(), 0600);
    ASSERT_TRUE(SaveSettings());
    struct stat st {};
    ASSERT_EQ(stat(gSettingsFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
