// The preview worker on temporary databases: which documents get preview pages, how they look, how
// a hanging PDF tool and a stop request are handled; and which main database a thumbnail file serves.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "archive/preview_worker.h"
#include "archive_fixture.h"
#include "core/open_databases.h"
#include "core/pdf_pages.h"
#include "core/settings.h"
#include "gui_wait.h"
#include "platform/imagecodec/imagecodec.h"
#include "platform/process/process.h"
#include "preview_images.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kImported = "15.03.2026 10:00:00";   // stored below 2026/03/
// A pass that decodes a photo of 256 million pixels or renders pages of 150 inches takes a minute and
// more on a machine whose cores are all busy several times over.
constexpr int kPassBoundMs = 6 * kWaitBoundMs;

struct PreviewRow {
    std::string extension;
    imagecodec::RgbaImage image;
};

std::string RunBinDir() {
    const char* tests = std::getenv("ORVANE_TEST_BIN");
    return std::string(tests && *tests ? tests : fs::read_symlink("/proc/self/exe").parent_path().string()) +
           "/../run/bin/";
}

int CentreGrey(const imagecodec::RgbaImage& image) {
    return image.pixels[(static_cast<size_t>(image.height / 2) * image.width + image.width / 2) * 4];
}

}  // namespace

// An archive with a thumbnail file beside it and the worker's two connections to both.
class PreviewWorker : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        if (HasFatalFailure()) return;
        savedTemp_ = gTempDir;
        savedBin_ = gBinDir;
        savedTiming_ = gPreviewTiming;
        savedLimits_ = gPdfToolLimits;
        gTempDir = dir_ + "/temp/";
        fs::create_directories(gTempDir);
        gBinDir = RunBinDir();
        PublishArchivPfad();
        thumbFile_ = dir_ + "/thumbs.db";
        ASSERT_TRUE(DB_CreateFile(thumbFile_));
        gThumbDB = DB_Open(thumbFile_);
        ASSERT_TRUE(DB_Update(gThumbDB, "CREATE TABLE IF NOT EXISTS archiv_preview_data (ID INTEGER PRIMARY KEY "
                                        "AUTOINCREMENT, archivID INT, file_extension VARCHAR(8), file_content BLOB);"));
        gPreviewThreadDB = DB_Open(dir_ + "/main.db");
        gPreviewThreadThumbDB = DB_Open(thumbFile_);
        ASSERT_NE(gPreviewThreadDB, 0);
        ASSERT_NE(gPreviewThreadThumbDB, 0);
        gPreviewTiming = {0, 0, 300000};
        fs::create_directories(archiv_ + "2026/03");
    }
    void TearDown() override {
        PreviewImage_StopThread();
        for (DbHandle* db : {&gPreviewThreadDB, &gPreviewThreadThumbDB, &gThumbDB}) {
            DB_Close(*db);
            *db = 0;
        }
        gTempDir = savedTemp_;
        gBinDir = savedBin_;
        gPreviewTiming = savedTiming_;
        proc::SetOwnHelperFolder(RunBinDir());
        gPdfToolLimits = savedLimits_;
        gArchivPfad = saved_.archiv;
        PublishArchivPfad();
        ArchiveFixture::TearDown();
    }
    // A document whose stored file holds these bytes.
    void Store(int64_t id, const std::string& name, const std::string& archivName, const std::string& bytes) {
        AddDocument(id, name, archivName, kImported);
        WriteBytes(archiv_ + "2026/03/" + archivName, bytes);
    }
    std::vector<PreviewRow> Rows(int64_t id) {
        std::vector<PreviewRow> rows;
        if (!DB_Query(gThumbDB, "SELECT file_extension, file_content FROM archiv_preview_data WHERE archivID=? "
                                "ORDER BY ID;", {id}))
            return rows;
        while (DB_NextRow(gThumbDB)) {
            PreviewRow row{DB_GetText(gThumbDB, 0), {}};
            const std::vector<uint8_t> png = DB_GetBlob(gThumbDB, 1);
            EXPECT_TRUE(imagecodec::DecodePng(png.data(), png.size(), row.image)) << "document " << id;
            rows.push_back(std::move(row));
        }
        DB_Finish(gThumbDB);
        return rows;
    }
    static int64_t ThumbCount(const std::string& sql) {
        std::swap(gDB, gThumbDB);   // Count reads gDB
        const int64_t count = Count(sql);
        std::swap(gDB, gThumbDB);
        return count;
    }
    // Starts the worker and waits until it finished that many passes since the start.
    void RunPasses(int64_t passes) {
        PreviewImage_StartThread();
        ASSERT_TRUE(WaitUntilPolling("the worker's passes", [passes] { return PreviewImage_PassCount() >= passes; },
                                     kPassBoundMs));
    }

    std::string thumbFile_, savedTemp_, savedBin_;
    PreviewTiming savedTiming_;
    PdfToolLimits savedLimits_;
};

TEST_F(PreviewWorker, PageHeightFollowsTheWidthRoundingHalvesToEven) {
    const struct {
        int width, height, expected;
    } cases[] = {{420, 630, 315}, {4000, 3000, 158}, {4, 3, 158}, {4, 1, 52}, {420, 1, 1}, {105, 105, 210},
                 // At most four times the width: beyond, the top of the page is shown.
                 {210, 840, 840}, {1, 100000, PREVIEW_MAX_HEIGHT}, {1, 2147483647, PREVIEW_MAX_HEIGHT}};
    for (const auto& c : cases)
        EXPECT_EQ(PreviewImage_Height(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

TEST_F(PreviewWorker, PassStoresImagesAndPdfPagesAndLeavesOtherFilesAlone) {
    const std::string pdf = MakeGreyPdf({40, 120, 200});
    Store(1, "Foto.JPG", "00000001.JPG", MakeJpeg(420, 630, 200, 30, 30));
    Store(2, "drei Seiten.pdf", "00000002.pdf", pdf);
    Store(3, "Brief.docx", "00000003.docx", "PK\x03\x04 kein Bild");
    Store(4, "kaputt.pdf", "00000004.pdf", pdf.substr(0, pdf.size() / 2));
    Store(5, "kein Bild.png", "00000005.png", "kein PNG");
    // Outside the archive folder: a name that climbs out, and a link that leads out.
    AddDocument(6, "fremd.jpg", "../../../fremd.jpg", kImported);
    WriteBytes(dir_ + "/fremd.jpg", MakeJpeg(40, 40, 0, 0, 0));
    AddDocument(7, "Link.jpg", "00000007.jpg", kImported);
    fs::create_symlink(dir_ + "/fremd.jpg", archiv_ + "2026/03/00000007.jpg");
    // Already previewed: never rendered again, even though its file would give a page.
    Store(8, "alt.jpg", "00000008.jpg", MakeJpeg(40, 40, 0, 0, 0));
    ASSERT_TRUE(DB_Update(gThumbDB, "INSERT INTO archiv_preview_data (archivID, file_extension, file_content) "
                                    "VALUES (8, 'jpg', x'00');"));

    RunPasses(1);
    PreviewImage_StopThread();

    const std::vector<PreviewRow> photo = Rows(1);
    ASSERT_EQ(photo.size(), 1u);
    EXPECT_EQ(photo[0].extension, "jpg");
    EXPECT_EQ(photo[0].image.width, 210);
    EXPECT_EQ(photo[0].image.height, 315);
    EXPECT_NEAR(photo[0].image.pixels[0], 200, 12);    // the left half kept its colour
    EXPECT_NEAR(photo[0].image.pixels[(209) * 4], 55, 12);

    const std::vector<PreviewRow> pages = Rows(2);
    ASSERT_EQ(pages.size(), 3u);
    const int greys[] = {40, 120, 200};
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].extension, "pdf");
        EXPECT_EQ(pages[i].image.width, 210);
        EXPECT_EQ(pages[i].image.height, 105);   // 200 x 100 points
        EXPECT_NEAR(CentreGrey(pages[i].image), greys[i], 4) << "page " << i + 1;
    }
    for (int64_t none : {3, 4, 5, 6, 7}) EXPECT_TRUE(Rows(none).empty()) << "document " << none;
    EXPECT_EQ(ThumbCount("SELECT COUNT(*) FROM archiv_preview_data WHERE archivID=8;"), 1);
    // The page files of the tool are gone.
    EXPECT_TRUE(fs::is_empty(gTempDir));
}

// Strips and huge pages give previews of a sane size, quickly: the top of a tall image at the preview's
// scale, a huge PDF page rendered at a resolution within the tool's pixel budget.
TEST_F(PreviewWorker, TallImagesAndHugePdfPagesGivePreviewsOfBoundedSize) {
    Store(1, "Streifen.png", "00000001.png", BandedPng(1, 100000, 1000));
    Store(2, "Beleg.png", "00000002.png", BandedPng(10, 20000, 40));   // 40 rows fill the preview's 840
    Store(3, "Plan.pdf", "00000003.pdf", PdfWithPageBox({120}, "10800 10800"));
    Store(4, "Band.pdf", "00000004.pdf", PdfWithPageBox({120}, "10800 100.0"));
    RunPasses(1);
    PreviewImage_StopThread();

    const struct {
        int64_t id;
        int height;
    } cases[] = {{1, PREVIEW_MAX_HEIGHT}, {2, PREVIEW_MAX_HEIGHT}, {3, 210}, {4, 2}};
    for (const auto& c : cases) {
        const std::vector<PreviewRow> rows = Rows(c.id);
        ASSERT_EQ(rows.size(), 1u) << "document " << c.id;
        EXPECT_EQ(rows[0].image.width, PREVIEW_WIDTH) << "document " << c.id;
        EXPECT_EQ(rows[0].image.height, c.height) << "document " << c.id;
    }
    // Only the red top of the strips is shown, down to the preview's last row.
    for (int64_t id : {1, 2}) {
        const std::vector<PreviewRow> rows = Rows(id);
        ASSERT_EQ(rows.size(), 1u);
        const imagecodec::RgbaImage& page = rows[0].image;
        const uint8_t* bottom = page.pixels.data() + (static_cast<size_t>(page.height - 1) * page.width + 105) * 4;
        EXPECT_EQ(std::vector<int>(bottom, bottom + 3), (std::vector<int>{255, 0, 0})) << "document " << id;
    }
}

// A file that gives no preview is marked with its size and time and left alone until it changes.
TEST_F(PreviewWorker, UnusableFilesAreMarkedAndTriedAgainWhenTheyChange) {
    const std::string good = BandedPng(42, 63, 0);
    std::string broken = good;
    broken[broken.size() / 2] = static_cast<char>(broken[broken.size() / 2] ^ 0x55);   // damaged, same size
    const std::string pdf = MakeGreyPdf({40});
    Store(1, "kaputt.png", "00000001.png", broken);
    Store(2, "kaputt.pdf", "00000002.pdf", pdf.substr(0, pdf.size() / 2));
    Store(3, "leer.jpg", "00000003.jpg", "");
    Store(4, "Brief.docx", "00000004.docx", "PK\x03\x04");   // no previews for its type: never marked
    const std::string brokenFile = archiv_ + "2026/03/00000001.png";
    auto marks = [] { return ThumbCount("SELECT COUNT(*) FROM archiv_preview_failed;"); };
    auto markedSize = [](int64_t id) {
        return ThumbCount("SELECT file_size FROM archiv_preview_failed WHERE archivID=" + std::to_string(id) + ";");
    };

    RunPasses(1);
    PreviewImage_StopThread();
    EXPECT_EQ(marks(), 3);
    EXPECT_EQ(markedSize(1), static_cast<int64_t>(broken.size()));
    EXPECT_EQ(markedSize(3), 0);
    for (int64_t id : {1, 2, 3, 4}) EXPECT_TRUE(Rows(id).empty()) << "document " << id;

    // The same size and time: taken as unchanged, so not tried (the good picture would give a row).
    const auto modified = fs::last_write_time(brokenFile);
    WriteBytes(brokenFile, good);
    fs::last_write_time(brokenFile, modified);
    RunPasses(1);
    PreviewImage_StopThread();
    EXPECT_TRUE(Rows(1).empty());

    // Changed: tried again, previewed, and the mark goes.
    fs::last_write_time(brokenFile, modified + std::chrono::seconds(1));
    RunPasses(1);
    PreviewImage_StopThread();
    EXPECT_EQ(Rows(1).size(), 1u);
    EXPECT_EQ(marks(), 2);
}

// Memory that runs out while a preview is made ends nothing: the document gets no mark (the file may be
// fine) and waits for the next start; the worker goes on with the next one.
TEST_F(PreviewWorker, RunningOutOfMemoryEndsNothingAndTheDocumentWaitsForTheNextStart) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator ends the program where memory runs out";
#endif
    Store(1, "Foto.jpg", "00000001.jpg", MakeJpeg(8192, 8192, 10, 10, 10));   // 256 MB of pixels
    Store(2, "klein.jpg", "00000002.jpg", MakeJpeg(42, 63, 10, 10, 10));
    std::ifstream statm("/proc/self/statm");
    size_t mappedPages = 0;
    ASSERT_TRUE(statm >> mappedPages);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    // Room for the worker's thread and its small needs, not for the photo's pixels.
    rlimit tight = saved;
    tight.rlim_cur = mappedPages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t(160) << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    PreviewImage_StartThread();
    WaitUntilPolling("the worker's pass", [] { return PreviewImage_PassCount() >= 1; }, kPassBoundMs);
    PreviewImage_StopThread();
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
    EXPECT_TRUE(Rows(1).empty());
    EXPECT_EQ(Rows(2).size(), 1u);
    EXPECT_EQ(ThumbCount("SELECT COUNT(*) FROM archiv_preview_failed;"), 0);

    RunPasses(1);
    PreviewImage_StopThread();
    EXPECT_EQ(Rows(1).size(), 1u);
}

TEST_F(PreviewWorker, HangingPdfToolIsKilledAndItsDocumentWaitsForTheNextStart) {
    const std::string stubBin = dir_ + "/stub bin/";
    fs::create_directories(stubBin);
    WriteBytes(stubBin + "pdftopng", "#!/bin/sh\necho run >> '" + dir_ + "/runs'\nexec sleep 60\n");
    fs::permissions(stubBin + "pdftopng", fs::perms::owner_all);
    proc::SetOwnHelperFolder(stubBin);
    gPdfToolLimits = {5000, 10000};   // long enough for the stub to start on a busy machine
    gPreviewTiming = {0, 0, 0};
    Store(1, "hängt.pdf", "00000001.pdf", MakeGreyPdf({100}));
    Store(2, "Foto.jpg", "00000002.jpg", MakeJpeg(420, 630, 10, 10, 10));
    auto runs = [&] {
        const std::string text = ReadBytes(dir_ + "/runs");
        return std::count(text.begin(), text.end(), '\n');
    };

    RunPasses(3);
    PreviewImage_StopThread();
    EXPECT_EQ(runs(), 1) << "a timed-out document is not tried again in the same run";
    EXPECT_TRUE(Rows(1).empty());
    EXPECT_EQ(Rows(2).size(), 1u) << "the next document is done";

    RunPasses(1);
    PreviewImage_StopThread();
    EXPECT_EQ(runs(), 2) << "a new start tries it again";
}

TEST_F(PreviewWorker, StopWakesTheWorkerInItsLongPause) {
    // A worker that sleeps the pause out would hold the stop for twice the bound.
    const int pauseMs = 2 * kWaitBoundMs;
    gPreviewTiming = {0, 0, pauseMs};
    RunPasses(1);
    auto stopped = std::async(std::launch::async, [] { PreviewImage_StopThread(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::milliseconds(kWaitBoundMs)), std::future_status::ready);
    EXPECT_EQ(PreviewImage_PassCount(), 1);
    // A stop during the first wait ends it too, before any pass.
    gPreviewTiming = {pauseMs, 0, 0};
    PreviewImage_StartThread();
    auto stoppedEarly = std::async(std::launch::async, [] { PreviewImage_StopThread(); });
    ASSERT_EQ(stoppedEarly.wait_for(std::chrono::milliseconds(kWaitBoundMs)), std::future_status::ready);
    EXPECT_EQ(PreviewImage_PassCount(), 0);
}

TEST_F(PreviewWorker, UnreadablePreviewRowsSkipThePass) {
    Store(1, "Foto.jpg", "00000001.jpg", MakeJpeg(42, 63, 10, 10, 10));
    std::vector<PreviewPending> pending;
    ASSERT_TRUE(PreviewImage_LoadPending(gPreviewThreadDB, gPreviewThreadThumbDB, pending));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].archiv_name, "00000001.jpg");
    EXPECT_EQ(pending[0].import_datum, kImported);

    ASSERT_TRUE(DB_Update(gThumbDB, "DROP TABLE archiv_preview_data;"));
    EXPECT_FALSE(PreviewImage_LoadPending(gPreviewThreadDB, gPreviewThreadThumbDB, pending));
    EXPECT_TRUE(pending.empty());
}

TEST_F(PreviewWorker, ThumbnailFileOfAnotherDatabaseIsEmptied) {
    auto keyOf = [](DbHandle db, const std::string& sql) {
        std::string key;
        if (DB_Query(db, sql)) {
            if (DB_NextRow(db)) key = DB_GetText(db, 0);
            DB_Finish(db);
        }
        return key;
    };
    auto previewRows = [] { return ThumbCount("SELECT COUNT(*) FROM archiv_preview_data;"); };
    ASSERT_TRUE(DB_Update(gThumbDB, "INSERT INTO archiv_preview_data (archivID, file_extension, file_content) "
                                    "VALUES (1, 'png', x'00');"));
    ASSERT_EQ(previewRows(), 1);

    // A file without a key is adopted with its rows; the same key the next time changes nothing.
    BindThumbnailFile(gDB, gThumbDB);
    BindThumbnailFile(gDB, gThumbDB);
    const std::string key = keyOf(gDB, "SELECT set_value FROM Settings WHERE set_name='THUMB_DB_KEY';");
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(keyOf(gThumbDB, "SELECT db_key FROM thumb_owner;"), key);
    EXPECT_EQ(previewRows(), 1);

    // Another main database with its own key: the previews are not its documents'.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Settings SET set_value='anderer' WHERE set_name='THUMB_DB_KEY';"));
    BindThumbnailFile(gDB, gThumbDB);
    EXPECT_EQ(keyOf(gThumbDB, "SELECT db_key FROM thumb_owner;"), "anderer");
    EXPECT_EQ(previewRows(), 0);
}

// Each decoder refuses an image above the pixel limit it is given, and takes one at the limit.
TEST(PreviewImageCodec, DecodersKeepToTheirPixelLimit) {
    const std::string png = BandedPng(30, 20, 5);
    const std::string jpeg = MakeJpeg(30, 20, 10, 20, 30);
    const unsigned char tga[] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 20, 0, 24, 0x20,
                                 0xFF, 1, 2, 3, 0xFF, 1, 2, 3, 0xFF, 1, 2, 3, 0xFF, 1, 2, 3, 0xD7, 1, 2, 3};
    using Decoder = bool (*)(const void*, size_t, imagecodec::RgbaImage&, std::string*, int64_t);
    const struct {
        const char* name;
        Decoder decode;
        const void* data;
        size_t size;
    } cases[] = {{"png", imagecodec::Decode, png.data(), png.size()},
                 {"jpeg", imagecodec::Decode, jpeg.data(), jpeg.size()},
                 {"tga", imagecodec::DecodeTga, tga, sizeof tga}};
    for (const auto& c : cases) {
        imagecodec::RgbaImage image;
        std::string error;
        EXPECT_FALSE(c.decode(c.data, c.size, image, &error, 30 * 20 - 1)) << c.name;
        EXPECT_NE(error.find("size"), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(c.decode(c.data, c.size, image, &error, 30 * 20)) << c.name << ": " << error;
        EXPECT_EQ(image.width * image.height, 30 * 20) << c.name;
    }
}

TEST(PreviewImageCodec, TgaRunLengthBottomUpDecodes) {
    // 2 x 2, 24 bit, run-length encoded, bottom row first: bottom red red, top blue green.
    const unsigned char tga[] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0,
                                 0x81, 0, 0, 255,                  // run of 2 red (B G R)
                                 0x01, 255, 0, 0, 0, 255, 0};      // 2 raw: blue, green
    imagecodec::RgbaImage image;
    ASSERT_TRUE(imagecodec::DecodeTga(tga, sizeof tga, image));
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    const std::vector<uint8_t> expected = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    EXPECT_EQ(image.pixels, expected);
    EXPECT_FALSE(image.hasAlpha);
    // Cut short: refused, never read past the end.
    EXPECT_FALSE(imagecodec::DecodeTga(tga, sizeof tga - 2, image));
}
