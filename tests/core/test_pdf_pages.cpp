// PDF pages through bin/pdftopng, the ZIP packer, and the file-type icons.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/extension_images.h"
#include "core/numbers/resources.h"
#include "core/pdf_pages.h"
#include "core/settings.h"
#include "gui_wait.h"
#include "pdf_fixture.h"
#include "platform/gui/gui.h"
#include "platform/imagecodec/imagecodec.h"
#include "platform/process/process.h"
#include "zip_entries.h"

namespace fs = std::filesystem;

namespace {

// The folder named by the environment wins if it is set and not empty; otherwise the folder of the
// running test program is used. Either way the path climbs one level to run/bin/. The closing
// slash matters, because file names are appended directly.
std::string RunBinDir() {
    const char* tests = std::getenv("ORVANE_TEST_BIN");
    return std::string(tests && *tests ? tests : fs::read_symlink("/proc/self/exe").parent_path().string()) +
           "/../run/bin/";
}

// A file that cannot be opened reads as an empty string, which the hanging-tool test relies on
// while its stub has not started yet.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Takes the first of the four bytes of the middle pixel, enough for a grey page. In an image 200
// wide and 100 high that is byte (50 * 200 + 100) * 4 = 40400. An undecodable file gives -1, which
// is outside the tolerance of every expected grey.
int CentreGrey(const std::string& png) {
    const std::string bytes = ReadBytes(png);
    imagecodec::RgbaImage image;
    if (!imagecodec::Decode(bytes.data(), bytes.size(), image)) return -1;
    const size_t at = (static_cast<size_t>(image.height / 2) * image.width + image.width / 2) * 4;
    return image.pixels[at];
}

// A temporary folder with blanks in its name serves as gTempDir; gBinDir is the runnable tree's bin/.
class PdfPages : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvane pdf XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = std::string(pattern) + "/";
        savedTemp_ = gTempDir;
        savedBin_ = gBinDir;
        savedLimits_ = gPdfToolLimits;
        gTempDir = dir_ + "temp dir/";
        fs::create_directories(gTempDir);
        gBinDir = RunBinDir();
        pdf_ = dir_ + "drei Seiten.pdf";
        // The three greys lie far apart, so pages in the wrong order would show in their centre
        // pixels.
        ASSERT_TRUE(WriteBytes(pdf_, MakeGreyPdf({40, 120, 200})));
    }
    void TearDown() override {
        gTempDir = savedTemp_;
        gBinDir = savedBin_;
        gPdfToolLimits = savedLimits_;
        // The helper folder is not saved in SetUp, so it is set back to the runnable tree's folder
        // after a test has pointed it at a stub.
        proc::SetOwnHelperFolder(RunBinDir());
        fs::remove_all(dir_);
    }
    // Runs the tool to its end with its output hidden. The exit code has to be read before
    // CloseProgram gives up the handle.
    int RunTool(const std::vector<std::string>& args) {
        const int64_t tool = proc::RunProgram(PdfPageTool(), args, "", proc::RUN_WAIT | proc::RUN_HIDE_OUTPUT);
        EXPECT_NE(tool, 0);
        const int code = proc::ProgramExitCode(tool);
        proc::CloseProgram(tool);
        return code;
    }
    // Directory order is unspecified, so the names are sorted before tests compare them.
    // Subfolders are listed as well, so an empty result also proves that no page folder was left.
    std::vector<std::string> FilesIn(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dir_, pdf_, savedTemp_, savedBin_;
    PdfToolLimits savedLimits_;
};

TEST_F(PdfPages, ToolWritesOnePngPerPageAndRefusesDamagedFiles) {
    const std::string out = dir_ + "aus gabe/";
    fs::create_directories(out);
    EXPECT_EQ(RunTool({"-q", pdf_, out + "seite"}), 0);
    EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"seite-000001.png", "seite-000002.png", "seite-000003.png"}));
    const int first = CentreGrey(out + "seite-000001.png");
    const int second = CentreGrey(out + "seite-000002.png");
    const int third = CentreGrey(out + "seite-000003.png");
    EXPECT_NEAR(first, 40, 3);
    EXPECT_NEAR(second, 120, 3);
    EXPECT_NEAR(third, 200, 3);

    const std::string whole = ReadBytes(pdf_);
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> args;
        // 1 stands for a file the tool cannot read, 2 for arguments it does not accept. The last
        // two checks of this test add a missing file (1) and a missing output name (2).
        int exitCode;
    } cases[] = {
        {"truncated", whole.substr(0, whole.size() / 2), {"-q"}, 1},
        {"no pdf at all", "Hallo", {"-q"}, 1},
        {"bad resolution", whole, {"-q", "-r", "0"}, 2},
    };
    for (const auto& c : cases) {
        const std::string folder = dir_ + c.name + "/";
        fs::create_directories(folder);
        ASSERT_TRUE(WriteBytes(folder + "in.pdf", c.bytes));
        std::vector<std::string> args = c.args;
        args.push_back(folder + "in.pdf");
        args.push_back(folder + "seite");
        EXPECT_EQ(RunTool(args), c.exitCode) << c.name;
        // Only the input may be there afterwards: a refused file leaves no partial pages.
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"in.pdf"}) << c.name;
    }
    EXPECT_EQ(RunTool({"-q", dir_ + "fehlt.pdf", dir_ + "x"}), 1);
    EXPECT_EQ(RunTool({"-q", pdf_}), 2);
}

TEST_F(PdfPages, EveryCallReturnsExactlyItsOwnPages) {
    std::vector<int64_t> images;
    std::vector<std::string> files;
    EXPECT_EQ(ConvertPdfToPng(pdf_, "orvane_preview", images, files, 1), 0);
    ASSERT_EQ(files.size(), 3u);
    ASSERT_EQ(images.size(), 3u);
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(fs::exists(files[i]));
        EXPECT_EQ(fs::path(files[i]).filename().string(), "orvane_preview-00000" + std::to_string(i + 1) + ".png");
        EXPECT_TRUE(gui::IsImage(static_cast<int>(images[i])));
        EXPECT_GT(gui::ImageWidth(static_cast<int>(images[i])), 0);
    }
    const std::string kept = fs::path(files[0]).parent_path().string();
    // The mask drops special bits and compares the nine permission bits, which must be exactly
    // 0700.
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_all) << "a private folder";

    const std::string onePage = dir_ + "eine.pdf";
    ASSERT_TRUE(WriteBytes(onePage, MakeGreyPdf({90})));
    // The next call overwrites `files`, so the names of the kept pages are copied first. That call
    // uses the same name prefix on purpose: collecting pages by name across folders would return
    // four instead of one.
    std::vector<std::string> keptFiles = files;
    ConvertPdfToPng(onePage, "orvane_preview", images, files, 0);
    ASSERT_EQ(files.size(), 1u) << "the pages of the earlier call are not collected";
    EXPECT_EQ(images.size(), 1u);
    EXPECT_FALSE(fs::exists(files[0])) << "keep 0 removes the page files";
    EXPECT_FALSE(fs::exists(fs::path(files[0]).parent_path()));
    for (const std::string& f : keptFiles) EXPECT_TRUE(fs::exists(f)) << "kept files stay";

    // Both vectors still hold the previous result here, so a failed conversion has to empty them.
    ConvertPdfToPng(dir_ + "fehlt.pdf", "orvane_preview", images, files, 0);
    EXPECT_TRUE(images.empty());
    EXPECT_TRUE(files.empty());
}

TEST_F(PdfPages, AToolThatHangsIsKilledAndAStopEndsTheWait) {
    const std::string stubBin = dir_ + "stub bin/";
    const std::string started = dir_ + "started";
    fs::create_directories(stubBin);
    // The stub notes its process id and then turns into `sleep` through exec, which keeps that id.
    // The number in the file therefore names the sleeping process itself, and killing it leaves no
    // child behind.
    ASSERT_TRUE(WriteBytes(stubBin + "pdftopng", "#!/bin/sh\necho $$ > '" + started + "'\nexec sleep 60\n"));
    fs::permissions(stubBin + "pdftopng", fs::perms::owner_all);
    proc::SetOwnHelperFolder(stubBin);
    // A wait that does not end as it should is ended by killing the tool, and fails the test.
    const auto killTool = [&] {
        const std::string pid = ReadBytes(started);
        // An empty text would make std::stol throw, so nothing is killed before the stub has
        // written its id.
        if (!pid.empty()) kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
    };
    // The stub never produces a page, so this limit of 300 ms has to end the call long before the
    // 60 seconds of sleep are over.
    gPdfToolLimits.noPageMs = 300;
    std::string folder;
    CallWithin("the hanging tool to be killed",
               [&] { EXPECT_TRUE(RenderPdfPages(pdf_, "orvane_thread_preview", folder).empty()); }, killTool);
    RemovePdfPageFolder(folder);

    gPdfToolLimits = {10 * kWaitBoundMs, 10 * kWaitBoundMs};   // only the stop ends it within the bound
    // Without this the stopper would find the first run's marker and raise the stop before the
    // second tool had started.
    fs::remove(started);
    std::atomic<bool> stop{false};
    // Waits for the tool to start before raising the flag, so the stop has to end a running tool
    // and not merely prevent a start.
    std::thread stopper([&] {
        WaitUntilPolling("the tool to start", [&] { return fs::exists(started); });
        stop = true;
    });
    CallWithin("the stop to end the wait",
               [&] { EXPECT_TRUE(RenderPdfPages(pdf_, "orvane_thread_preview", folder, &stop).empty()); }, killTool);
    // The thread uses `stop` and `started` by reference and must end before they go out of scope.
    stopper.join();
    RemovePdfPageFolder(folder);
    EXPECT_TRUE(FilesIn(gTempDir).empty()) << "no page folder is left";
}

TEST_F(PdfPages, ZipPacksFilesByNameAndRefusesWhatItCannotPackWhole) {
    fs::create_directories(dir_ + "a");
    fs::create_directories(dir_ + "b");
    // 5000 equal letters shrink to a few bytes, so a pack under 1000 bytes shows that they were
    // compressed and not just stored. The second file has the same name in another folder: both
    // entries appear as "seite.png", in the order given.
    ASSERT_TRUE(WriteBytes(dir_ + "a/seite.png", std::string(5000, 'a')));
    ASSERT_TRUE(WriteBytes(dir_ + "b/seite.png", "zwei"));
    const std::string pack = ZipFilesToTemp("vorschau.opi", {dir_ + "a/seite.png", dir_ + "b/seite.png"});
    EXPECT_EQ(pack, gTempDir + "vorschau.opi");
    const auto entries = ReadZipEntries(pack);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "seite.png");
    EXPECT_TRUE(entries[0].second == std::string(5000, 'a')) << "first entry: " << entries[0].second.size() << " bytes";
    EXPECT_EQ(entries[1], (std::pair<std::string, std::string>{"seite.png", "zwei"}));
    EXPECT_LT(fs::file_size(pack), 1000u) << "deflated";

    // Refused are an empty pack name, an empty file list, a name with a slash and a list with a
    // missing file. The last reuses the name of the good pack, so the checks below show that a
    // failure part way neither replaces it nor leaves a scrap beside it.
    const struct {
        const char* name;
        std::vector<std::string> files;
    } refused[] = {{"", {dir_ + "a/seite.png"}},
                   {"leer.opi", {}},
                   {"a/b", {dir_ + "a/seite.png"}},
                   {"vorschau.opi", {dir_ + "a/seite.png", dir_ + "fehlt.png"}}};
    for (const auto& r : refused) EXPECT_EQ(ZipFilesToTemp(r.name, r.files), "") << r.name;
    EXPECT_EQ(ReadZipEntries(pack).size(), 2u) << "a failed pack leaves the earlier one whole";
    EXPECT_EQ(FilesIn(gTempDir), std::vector<std::string>{"vorschau.opi"});
}

class ExtensionIcons : public ::testing::Test {
protected:
    // The loader finds the icons by a path relative to the working directory, so the fixture
    // builds gfx/file_extensions in its own folder and moves there, remembering the old directory
    // first.
    void SetUp() override {
        char pattern[] = "/tmp/orvane-icons-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        previousDir_ = fs::current_path();
        fs::create_directories(dir_ + "/gfx/file_extensions");
        fs::current_path(dir_);
        // Four by three pixels with every byte 255; the test recognises a loaded icon by its width
        // of 4.
        imagecodec::RgbaImage red{4, 3, true, std::vector<uint8_t>(4 * 3 * 4, 255)};
        const std::vector<uint8_t> png = imagecodec::EncodePng(red, true);
        const std::string bytes(png.begin(), png.end());
        for (const char* name : {"file_extension_pdf.png", "FILE_EXTENSION_DOC.PNG", "file_extension_.png", "other.png"})
            ASSERT_TRUE(WriteBytes(dir_ + "/gfx/file_extensions/" + name, bytes));
        ASSERT_TRUE(WriteBytes(dir_ + "/gfx/file_extensions/file_extension_kaputt.png", "kein Bild"));
    }
    // Leaves the folder before deleting it, and empties the global icon map so that a later test
    // starts with nothing loaded.
    void TearDown() override {
        fs::current_path(previousDir_);
        fs::remove_all(dir_);
        gExtensionImages.clear();
    }
    std::string dir_;
    fs::path previousDir_;
};

TEST_F(ExtensionIcons, LookupsFindTheIconsOnceTheLoaderHasFinished) {
    EXPECT_EQ(GetExtensionImage("pdf"), IMG_FILE) << "nothing before the loader ran";
    std::thread loader(LoadExtensionImages, 12);
    loader.join();
    // Asked for in capitals and again in small letters below: both must give the same image.
    const int pdf = GetExtensionImage("PDF");
    EXPECT_NE(pdf, IMG_FILE);
    ASSERT_TRUE(gui::IsImage(pdf));
    EXPECT_EQ(gui::ImageWidth(pdf), 4);
    EXPECT_EQ(GetExtensionImage("pdf"), pdf);
    EXPECT_NE(GetExtensionImage(""), IMG_FILE) << "an icon for the empty key serves files without extension";
    // A full copy, since a lookup that inserted missing keys, as operator[] on a map does, would
    // go unnoticed in the returned images.
    const std::map<std::string, int64_t> before = gExtensionImages;
    const struct {
        const char* extension;
        const char* why;
    } generic[] = {{"xyz", "no icon"}, {"doc", "upper-case prefix skipped"}, {"kaputt", "undecodable icon"}};
    for (const auto& g : generic) EXPECT_EQ(GetExtensionImage(g.extension), IMG_FILE) << g.why;
    EXPECT_EQ(gExtensionImages, before) << "lookups add nothing";
    // The undecodable icon does have an entry, with image 0, and the lookup answers that with the
    // generic icon just as it does for an unknown extension.
    EXPECT_EQ(gExtensionImages.count("kaputt"), 1u);
    EXPECT_EQ(gExtensionImages.at("kaputt"), 0);
}

}  // namespace
