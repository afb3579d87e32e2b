// The update check against a local HTTPS server with a test CA (tests/core/stubs/update_server.py):
// what counts as a newer release, which answers count at all, the offer, and the stop at shutdown.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "core/update_check.h"
#include "platform/clock/clock.h"
#include "gui_wait.h"
#include "platform/process/process.h"
#include "scripted_responder.h"

namespace {

namespace fs = std::filesystem;

// The stub gets this directory as its argument, and the tests read its port file, CA files and
// request log from here. The whole suite shares one directory and one stub.
std::string gStubDir;
int64_t gStub = 0;
int gPort = 0;

// A file that cannot be opened reads as an empty string, so a port file or request log that does
// not exist yet needs no extra handling.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class UpdateCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/orvane-update-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        gStubDir = pattern;
        // A process group of its own lets TearDownTestSuite end the stub together with whatever it
        // has started.
        gStub = proc::RunProgram("python3", {std::string(ORVANE_SOURCE_DIR) + "/tests/core/stubs/update_server.py", gStubDir},
                                 "", proc::RUN_OWN_GROUP);
        ASSERT_NE(gStub, 0) << "python3 is needed for the update tests";
        // It makes three RSA keys first, which takes a while on a busy machine.
        WaitUntilPolling("the HTTPS stub's port file",
                         [] { return fs::exists(gStubDir + "/port") || !proc::IsProgramRunning(gStub); }, 120000);
        // The wait also ends when the stub dies, so the port file may not exist here. from_chars
        // then leaves gPort at 0, which fails the assertion below and makes SetUp skip the tests.
        const std::string port = ReadFile(gStubDir + "/port");
        std::from_chars(port.data(), port.data() + port.size(), gPort);
        ASSERT_GT(gPort, 0) << "the HTTPS stub did not start";
    }
    static void TearDownTestSuite() {
        if (gStub) proc::KillProgramGroup(gStub);
        proc::CloseProgram(gStub);
        fs::remove_all(gStubDir);
    }
    void SetUp() override {
        if (gPort <= 0) GTEST_SKIP() << "no stub";
        gCheck4Updates = 1;
        SetUpdateCheckTestOptions(gStubDir + "/ca.pem", 10000);
        // The opener records the address instead of starting a browser and reports success. It
        // captures this, so TearDown has to put the previous one back before the fixture object
        // goes.
        previousOpener_ = proc::SetDesktopOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }
    void TearDown() override {
        proc::SetDesktopOpener(previousOpener_);
        SetServer("");
        SetUpdateCheckTestOptions("", 10000);
    }
    static std::string Base(const std::string& path) { return "https://localhost:" + std::to_string(gPort) + "/" + path; }
    static void SetServer(const std::string& base) {
        // PublishArchivPfad follows the assignment here, so tests change the address through
        // SetServer and not by writing gUpdateServer.
        gUpdateServer = base;
        PublishArchivPfad();
    }
    // Runs one check against the stub's path and returns what it found.
    static std::string Check(const std::string& path) {
        SetServer(Base(path));
        // The check runs on a thread of its own, and the join makes sure it has ended before its
        // result is read.
        std::thread check(CheckForUpdate, 0);
        check.join();
        return NewVersionText();
    }
    static std::string Requests() { return ReadFile(gStubDir + "/requests"); }

    std::vector<std::string> opened;

private:
    proc::DesktopOpener previousOpener_;
};

}  // namespace

TEST(UpdateVersionFile, OnlyANewerReleaseOfAtMostSixDigitsCounts) {
    struct Case {
        const char* file;
        const char* release;
    };
    // The number before the bar is the release times 100: 1005 gives 10.05. It must exceed the
    // running 2.20, so 220 and 219 give nothing. Blanks, a tab and a zero in front are accepted; a
    // point, a seventh digit or letters are not.
    const Case cases[] = {
        {"221|20240101", "2.21"}, {"220|20240101", ""}, {"219", ""},      {" 1000 ", "10.00"},
        {"1005|x", "10.05"},      {"2.21", ""},         {"\t 221|x", "2.21"}, {"0221", "2.21"},
        {"999999|x", "9999.99"},  {"1234567|x", ""},    {"", ""},          {"abc|221", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NewerReleaseText(c.file), c.release) << c.file;
}

TEST_F(UpdateCheckTest, OnlyAVerifiedAnswerWithStatus200Counts) {
    struct Case {
        const char* path;
        const char* release;
        int end;
    };
    const Case cases[] = {
        {"c221", "2.21", UPDATE_ANSWERED},   {"c1000", "10.00", UPDATE_ANSWERED}, {"c220x", "", UPDATE_ANSWERED},
        {"cpoint", "", UPDATE_ANSWERED},     {"cdigits", "", UPDATE_ANSWERED},    {"c404", "", UPDATE_FAILED},
        {"cbig", "", UPDATE_FAILED},         {"tohttp", "", UPDATE_FAILED},       {"tohttps", "2.21", UPDATE_ANSWERED},
        {"c221/", "2.21", UPDATE_ANSWERED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Check(c.path), c.release) << c.path;
        // An empty release alone is ambiguous: c220x was answered but holds nothing newer, while
        // c404 failed. The kind of end tells them apart.
        EXPECT_EQ(LastUpdateCheckEnd(), c.end) << c.path;
    }
    EXPECT_NE(Requests().find("/c221/download/orvane_current_version_v2.txt\tORVANE/2.20\n"), std::string::npos);
}

TEST_F(UpdateCheckTest, CertificatesOfAnotherAuthorityOrHostAreRefused) {
    SetUpdateCheckTestOptions(gStubDir + "/other_ca.pem", 10000);
    EXPECT_EQ(Check("c221"), "");
    EXPECT_EQ(LastUpdateCheckEnd(), UPDATE_FAILED);
    SetUpdateCheckTestOptions(gStubDir + "/ca.pem", 10000);
    SetServer("https://127.0.0.1:" + std::to_string(gPort) + "/c221");   // the certificate names localhost only
    std::thread(CheckForUpdate, 0).join();
    EXPECT_EQ(NewVersionText(), "");
    EXPECT_EQ(LastUpdateCheckEnd(), UPDATE_FAILED);
    SetUpdateCheckTestOptions("", 10000);   // the system's store does not know the test CA
    EXPECT_EQ(Check("c221"), "");
    EXPECT_EQ(LastUpdateCheckEnd(), UPDATE_FAILED);
}

TEST_F(UpdateCheckTest, ALateAnswerGivesNoOffer) {
    SetUpdateCheckTestOptions(gStubDir + "/ca.pem", 1000);   // the stub answers after 12 s
    EXPECT_EQ(Check("slow"), "");
    EXPECT_EQ(LastUpdateCheckEnd(), UPDATE_TIMED_OUT);
}

TEST_F(UpdateCheckTest, SwitchedOffOrWithoutServerNothingIsAsked) {
    // The log as it stood before; equal text at the end shows that neither attempt reached the
    // stub.
    const std::string before = Requests();
    gCheck4Updates = 0;
    EXPECT_EQ(Check("c221"), "");
    EXPECT_EQ(LastUpdateCheckEnd(), UPDATE_NOT_ASKED);
    gCheck4Updates = 1;
    SetServer("");
    std::thread(CheckForUpdate, 0).join();
    EXPECT_EQ(LastUpdateCheckEnd(), UPDATE_NOT_ASKED);
    EXPECT_EQ(Requests(), before);
}

TEST_F(UpdateCheckTest, YesOpensTheDownloadPageThenAsksToEndTheProgram) {
    ASSERT_EQ(Check("c221"), "2.21");
    {
        ScriptedResponder responder;
        responder
            .ExpectMessage("Update verfügbar",
                           "Gute Nachrichten!\r\rORVANE steht in der Version 2.21 zum Download bereit!\r\rWollen Sie "
                           "das Setup für die neue Version herunterladen?",
                           gui::ID_YES, gui::MB_YESNOCANCEL | gui::MB_ICONINFORMATION)
            .ExpectMessage("Hinweis", "Bitte beenden Sie die Software, bevor Sie das Update installieren!", gui::ID_OK,
                           gui::MB_OK | gui::MB_ICONINFORMATION);
        OfferUpdate();
    }
    EXPECT_EQ(opened, (std::vector<std::string>{Base("c221/download/")}));
    // The release found by the check above survives an answer, so OfferUpdate shows the box again
    // in both rounds. No and Cancel open nothing, which the unchanged count of one address
    // confirms.
    for (int answer : {gui::ID_NO, gui::ID_CANCEL}) {
        ScriptedResponder responder;
        responder.ExpectMessage("Update verfügbar", "Version 2.21", answer);
        OfferUpdate();
    }
    EXPECT_EQ(opened.size(), 1u);
    // A check that finds nothing newer replaces the 2.21 found before.
    Check("c220x");
    OfferUpdate();   // nothing newer: no box (the responder would fail on one)
}

TEST_F(UpdateCheckTest, StopEndsARequestInFlightAtOnce) {
    // A stop that does not work ends the request at its time limit, which the end's kind tells apart.
    SetUpdateCheckTestOptions(gStubDir + "/ca.pem", kWaitBoundMs);
    SetServer(Base("stall"));
    // Check() would join at once, but the stop has to come while the request is running. So the
    // thread is handled here, and the stop waits until the stub's log shows the request.
    std::thread check(CheckForUpdate, 0);
    const bool asked = WaitUntilPolling("the request at the stalling server",
                                        [] { return Requests().find("/stall/") != std::string::npos; });
    StopUpdateCheck();
    check.join();
    // Asserted after the join: a fatal failure returns from the test, and destroying a thread that
    // is still joinable would terminate the process.
    ASSERT_TRUE(asked);
    EXPECT_EQ(LastUpdateCheckEnd(), UPDATE_STOPPED) << "ended by the stop, not by its time limit";
    EXPECT_EQ(NewVersionText(), "");
    // After the stop no later check of this run asks.
    std::thread(CheckForUpdate, 0).join();
    // The stop outlasts the request it ended, so tests that need an answer belong above this one.
    EXPECT_EQ(LastUpdateCheckEnd(), UPDATE_NOT_ASKED);
}
