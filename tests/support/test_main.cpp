// Every test program starts the GUI layer headless before the tests run, under the modal guard.
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "modal_guard.h"
#include "screen_seen.h"
#include "platform/gui/gui.h"
#include "platform/mail/mail_lib.h"
#include "platform/process/process.h"

namespace {

std::mutex gWarningMutex;
std::string gGraphicsWarning;
QtMessageHandler gPreviousHandler = nullptr;

void NoteGraphicsWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (const std::string warning = GraphicsWarningIn(message.toStdString()); !warning.empty()) {
        std::lock_guard<std::mutex> lock(gWarningMutex);
        if (gGraphicsWarning.empty()) gGraphicsWarning = warning;
    }
    if (gPreviousHandler) gPreviousHandler(type, context, message);
    else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// After every test: no child widget became a native window, and Qt's graphics reported no broken
// surface, either of which leaves a window that no longer draws.
class WindowInvariants : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        if (const std::string natives = NativeChildWidgets(); !natives.empty())
            ADD_FAILURE() << "Child widgets became native windows: " << natives;
        std::lock_guard<std::mutex> lock(gWarningMutex);
        if (!gGraphicsWarning.empty()) ADD_FAILURE() << "Qt's graphics warned: " << gGraphicsWarning;
        gGraphicsWarning.clear();
    }
};

// A part of a program's tests run side by side with its other parts (gtest's shards) starts its child
// programs whole: those that are tests too would otherwise run only their own share of their tests.
class ShardsStayHere : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest&) override {
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    gui::Init(argc, argv);
    // The program's helpers (the mail fetch's parse workers, the page tool): its tree beside the tests.
    const std::string helpers = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../run/bin/").string();
    proc::SetOwnHelperFolder(helpers);
    maillib::SetMailParseWorker(helpers + "mailparse");
    testing::InitGoogleTest(&argc, argv);
    gPreviousHandler = qInstallMessageHandler(NoteGraphicsWarning);
    testing::UnitTest::GetInstance()->listeners().Append(new ShardsStayHere);
    testing::UnitTest::GetInstance()->listeners().Append(new WindowInvariants);
    InstallModalGuard();
    int result = RUN_ALL_TESTS();
    RemoveModalGuard();
    gui::Shutdown();
    return result;
}
