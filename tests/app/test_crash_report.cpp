/*
 * Checks how a fault becomes a readable report, first through plain function calls and then with
 * processes that really crash. The text tests fill CrashFacts by hand and compare the report built
 * from them; the signal tests turn signal numbers and addresses into fault codes without raising a
 * signal. The CrashChild tests start separate programs in a temporary folder and judge them by
 * exit code and by the text written in place of the message box. There the order matters: the
 * faulting child is reaped first, then its reporter, and only then is the written text read.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/crash_report.h"
#include "app/entry.h"
#include "gui_wait.h"
#include "platform/process/process.h"

namespace {

// ORVANE_TEST_BIN wins if it is set and not empty. Otherwise the folder is that of the running
// test binary, found through the /proc/self/exe link and not through the working directory, which
// may be anywhere.
std::string TestBinDir() {
    if (const char* dir = std::getenv("ORVANE_TEST_BIN"); dir && *dir) return dir;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// A file that cannot be opened gives an empty string, so a report that was never written shows up
// as a failed comparison in the test.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// Compares the whole text, which pins down the order of the lines, their spacing and the carriage
// return that ends each of them.
TEST(CrashReportText, InvalidAccessReportHasEveryLineInOrder) {
    CrashFacts facts;
    facts.code = CRASH_ACCESS_VIOLATION;
    facts.codeAddress = 4198400;
    facts.targetAddress = 0;
    facts.rax = 0xFFFFFFFFFFFFFFFFull;   // shown signed
    facts.rbx = 1;
    facts.rcx = 2;
    facts.rdx = 3;
    // Only the top bit is set, which read as a signed 64-bit number is the smallest one,
    // -9223372036854775808. The stack pointer below is under 2^63 and therefore prints unchanged.
    facts.rbp = 0x8000000000000000ull;
    facts.rsi = 5;
    facts.rdi = 6;
    facts.rsp = 140737488347136ull;
    const std::string expected =
        "A program error was detected:\r"
        "\r"
        "Error Message:   Invalid memory access\r"
        "Error Code:      -1073741819\r"
        "Code Address:    4198400\r"
        "Target Address:  0\r"
        "Sourcecode line: Enable OnError lines support to get code line information.\r"
        "\r"
        "Register content:\r"
        "RAX = -1\r"
        "RBX = 1\r"
        "RCX = 2\r"
        "RDX = 3\r"
        "RBP = -9223372036854775808\r"
        "RSI = 5\r"
        "RDI = 6\r"
        "RSP = 140737488347136\r"
        "Display of registers R8-R15 skipped.\r";
    EXPECT_EQ(BuildCrashReport(facts), expected);
}

// Looks for the parts of the report that vary with the facts: message, signed code, target address
// and source position.
TEST(CrashReportText, MessageCodeAndOptionalLinesFollowTheFacts) {
    // targetLine says whether the target address may appear at all, and sourceLines is the text
    // expected for the source position, either the hint or line and file.
    struct Case {
        uint32_t code;
        int sourceLine;
        const char* sourceFile;
        const char* messageLine;
        const char* codeLine;
        bool targetLine;
        const char* sourceLines;
    };
    // Codes are printed as signed 32-bit numbers: 0x12345678 has its top bit clear and stays
    // positive as 305419896, while the others here come out negative. A source line of 0 means
    // unknown and gives the hint; 412 gives the number and the file.
    const Case cases[] = {
        {CRASH_INT_DIVIDE_BY_ZERO, 0, "", "Error Message:   Division by zero \r", "Error Code:      -1073741676\r",
         false, "Sourcecode line: Enable OnError lines support to get code line information.\r"},
        {CRASH_STACK_OVERFLOW, 0, "", "Error Message:   Stack overflow\r", "Error Code:      -1073741571\r", false,
         "Sourcecode line: Enable OnError lines support to get code line information.\r"},
        {CRASH_BREAKPOINT, 0, "", "Error Message:   Debugger breakpoint reached\r",
         "Error Code:      -2147483645\r", false, "Enable OnError"},
        {0x12345678, 0, "", "Error Message:   Unknown error code\r", "Error Code:      305419896\r", false,
         "Enable OnError"},
        {CRASH_ACCESS_VIOLATION, 412, "/src/app/main.cpp", "Error Message:   Invalid memory access\r",
         "Error Code:      -1073741819\r", true,
         "Sourcecode line: 412\rSourcecode file: /src/app/main.cpp\r\rRegister content:\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CrashFacts facts;
        facts.code = c.code;
        facts.sourceLine = c.sourceLine;
        facts.sourceFile = c.sourceFile;
        // Set for each case, so a missing target line is due to the fault code and not to a
        // missing address.
        facts.targetAddress = 77;
        std::string report = BuildCrashReport(facts);
        EXPECT_NE(report.find(c.messageLine), std::string::npos) << report;
        EXPECT_NE(report.find(c.codeLine), std::string::npos) << report;
        // Compares presence with expectation, so the line must be there for the access violation
        // and must be absent for the other codes.
        EXPECT_EQ(report.find("Target Address:  77\r") != std::string::npos, c.targetLine) << report;
        EXPECT_NE(report.find(c.sourceLines), std::string::npos) << report;
        // Lines are separated by carriage returns alone; a line feed anywhere would break that.
        EXPECT_EQ(report.find('\n'), std::string::npos);
    }
}

// The texts are compared to the letter, so a change of wording in CrashMessage has to be made in
// this table too.
TEST(CrashReportText, MessagesOfTheFloatingPointAndOtherCodes) {
    const std::pair<uint32_t, const char*> cases[] = {
        {CRASH_ARRAY_BOUNDS_EXCEEDED, "Array bounds exceeded"},
        {CRASH_DATATYPE_MISALIGNMENT, "Misaligned data access"},
        {CRASH_FLT_DENORMAL_OPERAND, "Denormal floating-point operand"},
        {CRASH_FLT_DIVIDE_BY_ZERO, "Division by zero (floating-point)"},
        {CRASH_FLT_INEXACT_RESULT, "Inexact floating-point result"},
        {CRASH_FLT_INVALID_OPERATION, "Invalid floating-point operation"},
        {CRASH_FLT_OVERFLOW, "Floating-point overflow (exponent to great)"},
        {CRASH_FLT_STACK_CHECK, "Floating-point stack overflow or underflow"},
        {CRASH_FLT_UNDERFLOW, "Floating-point underflow (exponent too small)"},
        {CRASH_ILLEGAL_INSTRUCTION, "Illegal instruction"},
        {CRASH_IN_PAGE_ERROR, "Memory page error"},
        {CRASH_INT_OVERFLOW, "Integer overflow"},
        {CRASH_INVALID_DISPOSITION, "Exception handler returned unknown value"},
        {CRASH_NONCONTINUABLE, "Exception handler tried to continue after non-continuable exception"},
        {CRASH_PRIVILEGED_INSTRUCTION, "Privileged instruction"},
        {CRASH_SINGLE_STEP, "Single step trap"},
        {CRASH_UNKNOWN, "Unknown error code"},
    };
    // EXPECT_STREQ compares the characters; a plain comparison would only compare the two
    // pointers.
    for (const auto& [code, message] : cases) EXPECT_STREQ(CrashMessage(code), message) << std::hex << code;
}

// The formatter is told of 20 bytes and may use them for 19 characters and the terminator. The
// returned length leaves the terminator out: "A program error was" has 19 characters.
TEST(CrashReportText, FormattingIntoASmallBufferIsCutAndTerminated) {
    CrashFacts facts;
    facts.code = CRASH_INT_DIVIDE_BY_ZERO;
    // One byte larger than the size passed on, so that the last byte can show a write past the
    // limit.
    char buffer[21];
    std::memset(buffer, 'x', sizeof buffer);
    size_t length = FormatCrashReport(facts, buffer, 20);
    EXPECT_EQ(length, 19u);
    EXPECT_EQ(std::string(buffer), "A program error was");
    EXPECT_EQ(buffer[20], 'x');
}

// Goes through the mapping as a table, without raising any signal. A signal code with no entry of
// its own, such as 0 for SIGFPE or SIGTRAP, ends in CRASH_UNKNOWN.
TEST(CrashSignals, SignalAndSignalCodeGiveTheFaultCode) {
    struct Case {
        int signalNumber;
        int signalCode;
        // Handed in separately because the signal alone cannot tell: SIGSEGV with SEGV_MAPERR is
        // an access violation or a stack overflow depending on this flag.
        bool stackOverflow;
        uint32_t code;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, CRASH_ACCESS_VIOLATION},
        {SIGSEGV, SEGV_ACCERR, false, CRASH_ACCESS_VIOLATION},
        {SIGSEGV, SEGV_MAPERR, true, CRASH_STACK_OVERFLOW},
        {SIGBUS, BUS_ADRALN, false, CRASH_DATATYPE_MISALIGNMENT},
        {SIGBUS, BUS_ADRERR, false, CRASH_IN_PAGE_ERROR},
        {SIGBUS, BUS_OBJERR, false, CRASH_IN_PAGE_ERROR},
        {SIGFPE, FPE_INTDIV, false, CRASH_INT_DIVIDE_BY_ZERO},
        {SIGFPE, FPE_INTOVF, false, CRASH_INT_OVERFLOW},
        {SIGFPE, FPE_FLTDIV, false, CRASH_FLT_DIVIDE_BY_ZERO},
        {SIGFPE, FPE_FLTOVF, false, CRASH_FLT_OVERFLOW},
        {SIGFPE, FPE_FLTUND, false, CRASH_FLT_UNDERFLOW},
        {SIGFPE, FPE_FLTRES, false, CRASH_FLT_INEXACT_RESULT},
        {SIGFPE, FPE_FLTINV, false, CRASH_FLT_INVALID_OPERATION},
        {SIGFPE, FPE_FLTSUB, false, CRASH_ARRAY_BOUNDS_EXCEEDED},
        {SIGFPE, 0, false, CRASH_UNKNOWN},
        {SIGILL, ILL_PRVOPC, false, CRASH_PRIVILEGED_INSTRUCTION},
        {SIGILL, ILL_PRVREG, false, CRASH_PRIVILEGED_INSTRUCTION},
        {SIGILL, ILL_ILLOPC, false, CRASH_ILLEGAL_INSTRUCTION},
        {SIGTRAP, TRAP_BRKPT, false, CRASH_BREAKPOINT},
        {SIGTRAP, TRAP_TRACE, false, CRASH_SINGLE_STEP},
        {SIGTRAP, 0, false, CRASH_UNKNOWN},
        {SIGABRT, 0, false, CRASH_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashCodeForSignal(c.signalNumber, c.signalCode, c.stackOverflow), c.code)
            << "signal " << c.signalNumber << " code " << c.signalCode;
}

// Decides from addresses alone whether a fault came from a stack that ran out. With known bounds
// the stack's lower end counts; with both bounds 0 the distance to the stack pointer has to do.
TEST(CrashSignals, StackOverflowIsAFaultBelowTheStackOrBesideTheStackPointer) {
    // A stack of 8 MiB. With these bounds a fault 8 bytes below the end is an overflow even though
    // the stack pointer is 100008 bytes away from it, while 2 MiB below is too far. Without
    // bounds, 4160 bytes below the stack pointer still counts and 4 MiB does not.
    const uintptr_t low = 0x7ff000000000, high = low + 8 * 1024 * 1024;
    struct Case {
        uintptr_t fault, stackPointer, stackLow, stackHigh;
        bool overflow;
    };
    const Case cases[] = {
        {0, low + 16, low, high, false},                    // null pointer
        {low - 8, low + 100000, low, high, true},           // just below the stack: the guard area
        {low - 2 * 1024 * 1024, low + 100000, low, high, false},
        {0x1000, low + 64, low, high, false},               // far away
        {low + 64 - 8, low + 64, 0, 0, true},               // bounds unknown, right beside the stack pointer
        {low - 4096, low + 64, 0, 0, true},
        {low - 4 * 1024 * 1024, low + 64, 0, 0, false},
        {0xdeadbeef, 0, 0, 0, false},                       // nothing known
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsStackOverflowFault(c.fault, c.stackPointer, c.stackLow, c.stackHigh), c.overflow)
            << std::hex << c.fault;
}

// A child process installs the handler and faults. The report is shown by the program started anew
// in report-only mode; its message box answers are written to a file. This test process adopts that
// orphaned reporter (as a subreaper) so that it can wait for it and read its exit status.
class CrashChild : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be in force before a child is started. Otherwise the orphaned reporter would go
        // to another process, and waiting for it here would look as if none had been started.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/orvane_crash_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        helper_ = TestBinDir() + "/crash_child";
        ASSERT_TRUE(std::filesystem::exists(helper_)) << helper_;
    }
    void TearDown() override {
        // The setting belongs to the whole process and would otherwise carry over into later
        // tests.
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        std::filesystem::remove_all(dir_);
    }

    // A normal end sets exitCode and leaves endSignal at 0; an end by signal is the reverse, with
    // exitCode -1. The starting values match neither, so a process that was never seen to end
    // cannot pass ExpectCrashEnd.
    struct Ending {
        bool ended = false;
        int exitCode = -1;
        int endSignal = -1;
    };
    struct Outcome {
        Ending child;      // the process that faulted
        Ending reporter;   // the program started anew to show the report
        // What the reporter's message box would have shown, read from the output file.
        std::string shown;
    };

    // The reporter, once the faulting child has been reaped, is the only child left.
    static Ending WaitForReporter() {
        Ending e;
        // The wait is done by polling so that a reporter that hangs cannot block the test in
        // waitpid.
        WaitUntilPolling("the reporter to end", [&] {
            int status = 0;
            // The reporter's process ID is not known here, so any child is accepted; that is
            // correct only while the faulting child has already been reaped. WNOHANG returns 0 as
            // long as the reporter is still running.
            const pid_t r = waitpid(-1, &status, WNOHANG);
            if (r < 0) return true;   // no reporter was started
            if (r == 0) return false;
            e.ended = true;
            // Only one of the two values is meaningful: an exit with code 3 gives 3 and 0, a death
            // by SIGSEGV gives -1 and 11.
            e.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            e.endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            return true;
        });
        return e;
    }

    // Starts the helper with a fault mode, sees the faulting process and then the reporter to
    // their ends, and collects what was shown. The output file is named after the mode, so several
    // runs in one test do not mix their texts.
    Outcome Run(const std::string& mode) {
        Outcome o;
        std::string out = dir_ + "/" + mode + ".txt";
        int64_t h = proc::RunProgram(helper_, {mode, out}, "", proc::RUN_HIDE_OUTPUT);
        EXPECT_NE(h, 0);
        o.child.ended = proc::WaitProgram(h, kWaitBoundMs);
        // A child that hangs is killed, so that it leaves no process behind; ended stays false and
        // the test fails on that.
        if (!o.child.ended) proc::KillProgram(h);
        o.child.exitCode = proc::ProgramExitCode(h);
        o.child.endSignal = proc::ProgramEndSignal(h);
        // Must come before the wait for the reporter, which accepts any child and could otherwise
        // pick up this one.
        proc::CloseProgram(h);
        o.reporter = WaitForReporter();
        // Read only now, because the reporter writes the file and may still be at it until it has
        // ended.
        o.shown = ReadFile(out);
        return o;
    }

    // The report file lies in the child's temporary folder (this fixture's); the reporter removes it.
    std::vector<std::string> LeftReportFiles() const {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            // rfind with start position 0 tests for the prefix only. The output files of Run, such
            // as "divide.txt", do not match and are not counted.
            if (name.rfind("orvane-crash-", 0) == 0) left.push_back(name);
        }
        return left;
    }

    // The handler ends the process with a code of its own instead of letting the signal kill it,
    // so the end signal must be 0. The same rule holds for the faulting program and for the
    // reporter.
    static void ExpectCrashEnd(const Ending& e, const char* who) {
        EXPECT_TRUE(e.ended) << who << " did not end";
        EXPECT_EQ(e.endSignal, 0) << who << " died by the signal itself";
        EXPECT_EQ(e.exitCode, EXIT_CODE_CRASH) << who;
    }

    std::string dir_;
    std::string helper_;
};

// Runs each kind of fault in the main program and in its "worker-" variant, and expects the same
// report from both.
TEST_F(CrashChild, FaultShowsTheReportOnceAndEndsWithTheCrashCode) {
    struct Case {
        const char* mode;
        const char* messageLine;
        const char* codeLine;
        // True for the null accesses, whose target address is 0. Division and stack overflow must
        // not show such a line.
        bool targetZero;
    };
    const Case cases[] = {
        {"divide", "Error Message:   Division by zero \r", "Error Code:      -1073741676\r", false},
        {"null", "Error Message:   Invalid memory access\r", "Error Code:      -1073741819\r", true},
        {"worker-null", "Error Message:   Invalid memory access\r", "Error Code:      -1073741819\r", true},
        {"worker-divide", "Error Message:   Division by zero \r", "Error Code:      -1073741676\r", false},
        {"stack", "Error Message:   Stack overflow\r", "Error Code:      -1073741571\r", false},
        {"worker-stack", "Error Message:   Stack overflow\r", "Error Code:      -1073741571\r", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Outcome o = Run(c.mode);
        ExpectCrashEnd(o.child, "the faulting program");
        ExpectCrashEnd(o.reporter, "the reporter");
        // Position 0 means that the box is the very first thing in the file, with this title and
        // these flags.
        EXPECT_EQ(o.shown.find("TITLE:Programmfehler\nFLAGS:0\nTEXT:A program error was detected:\r"), 0u) << o.shown;
        EXPECT_NE(o.shown.find(c.messageLine), std::string::npos) << o.shown;
        EXPECT_NE(o.shown.find(c.codeLine), std::string::npos) << o.shown;
        EXPECT_EQ(o.shown.find("Target Address:  0\r") != std::string::npos, c.targetZero) << o.shown;
        // The last line of the report directly before END shows that the text arrived whole and
        // was not cut.
        EXPECT_NE(o.shown.find("Display of registers R8-R15 skipped.\r\nEND\n"), std::string::npos) << o.shown;
        // Exactly one box.
        EXPECT_EQ(o.shown.find("TITLE:", 1), std::string::npos) << o.shown;
#if defined(__x86_64__)
        // The report uses the register names of x86-64, so a real code address and stack pointer
        // are asked for only on that processor.
        EXPECT_EQ(o.shown.find("Code Address:    0\r"), std::string::npos) << o.shown;
        EXPECT_EQ(o.shown.find("RSP = 0\r"), std::string::npos) << o.shown;
#endif
        // The reporter must have removed the report file after showing it, in each of the cases.
        EXPECT_EQ(LeftReportFiles(), std::vector<std::string>{});
    }
}

// The faulting process may hold the allocator's lock (the fault came from inside it), or another
// thread may: the dying process must not need the allocator, or it would wait for good.
TEST_F(CrashChild, FaultWhileTheAllocatorIsLockedStillEndsAndIsReported) {
    for (const char* mode : {"allocator-held-here", "allocator-held-by-worker"}) {
        SCOPED_TRACE(mode);
        Outcome o = Run(mode);
        // This is where a deadlock would show: the child would not end within the time limit,
        // would be killed by Run and would fail here.
        ExpectCrashEnd(o.child, "the faulting program");
        ExpectCrashEnd(o.reporter, "the reporter");
        EXPECT_EQ(o.shown.find("TITLE:Programmfehler\nFLAGS:0\nTEXT:A program error was detected:\r"), 0u) << o.shown;
        EXPECT_NE(o.shown.find("Error Message:   Invalid memory access\r"), std::string::npos) << o.shown;
    }
}

// The reporter itself faults here while its box is being shown. It must still end with the crash
// code and not by the signal; of the text only the title is required.
TEST_F(CrashChild, FaultWhileShowingTheReportEndsAtOnceWithTheCrashCode) {
    Outcome o = Run("fault-in-report");
    ExpectCrashEnd(o.child, "the faulting program");
    ExpectCrashEnd(o.reporter, "the reporter");
    EXPECT_NE(o.shown.find("TITLE:Programmfehler"), std::string::npos);
}

// Report-only mode started by hand: the named file is shown but, not being one the handler wrote,
// left in place.
TEST_F(CrashChild, ReportOnlyModeShowsANamedFileAndKeepsIt) {
    // The name lacks the "orvane-crash-" prefix that LeftReportFiles looks for in the handler's
    // own files.
    const std::string report = dir_ + "/Notizen.txt";
    const std::string out = dir_ + "/shown.txt";
    std::ofstream(report) << "A program error was detected:\r\rError Message:   Illegal instruction\r";
    // The command line is taken up by the report option, so the output path travels in the
    // environment. The child receives its own copy when it starts, and the variable can be removed
    // right afterwards.
    setenv("CRASH_CHILD_OUTPUT", out.c_str(), 1);
    int64_t h = proc::RunProgram(helper_, {CRASH_REPORT_OPTION, report}, "", proc::RUN_HIDE_OUTPUT);
    unsetenv("CRASH_CHILD_OUTPUT");
    ASSERT_NE(h, 0);
    ASSERT_TRUE(proc::WaitProgram(h, kWaitBoundMs));
    EXPECT_EQ(proc::ProgramExitCode(h), EXIT_CODE_CRASH);
    proc::CloseProgram(h);
    // The file's text is passed on unchanged, carriage returns included; only the title, the flags
    // and the end mark are added around it.
    EXPECT_EQ(ReadFile(out),
              "TITLE:Programmfehler\nFLAGS:0\nTEXT:A program error was detected:\r\rError Message:   Illegal "
              "instruction\r\nEND\n");
    EXPECT_TRUE(std::filesystem::exists(report));
}

// The program itself goes straight into report-only mode: with a report that cannot be read it ends
// with the crash code before it touches its data folder.
TEST_F(CrashChild, TheProgramInReportOnlyModeDoesNotStart) {
    // Starts the real program and not the helper; it is expected in the "run" folder beside the
    // one with the test binaries.
    const std::string program = TestBinDir() + "/../run/orvane";
    ASSERT_TRUE(std::filesystem::exists(program)) << program << " (build the target orvane)";
    // Points the data folder into the temporary folder, so a program that starts by mistake
    // creates its "OrVaNe" folder where the last check finds it and not among the user's own data.
    setenv("APPDATA", dir_.c_str(), 1);
    int64_t h = proc::RunProgram(program, {CRASH_REPORT_OPTION, dir_ + "/orvane-crash-missing.txt"}, "",
                                 proc::RUN_HIDE_OUTPUT);
    unsetenv("APPDATA");
    ASSERT_NE(h, 0);
    const bool ended = proc::WaitProgram(h, kWaitBoundMs);
    // A program that started normally would go on running, so it is killed here and the test then
    // fails on ended.
    if (!ended) proc::KillProgram(h);
    const int exitCode = proc::ProgramExitCode(h);
    proc::CloseProgram(h);
    EXPECT_TRUE(ended);
    EXPECT_EQ(exitCode, EXIT_CODE_CRASH);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/OrVaNe"));
}
