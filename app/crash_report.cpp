/*
 * Turns a fatal signal into a readable report and a restart that shows it. Installation does the
 * work that may allocate: it notes the thread's stack bounds, maps a signal stack, and fills the
 * static path, argument and environment buffers before the handlers go live. On a fault, OnFault
 * collects the registers, formats the text into a static buffer, writes the file, starts the
 * reporter, copies the text to stderr and exits. The restarted process takes the other route,
 * through CrashReportFileArgument and RunCrashReportOnly, with a simpler handler that cannot start
 * a further reporter.
 */
#include "app/crash_report.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "app/entry.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_requester.h"
#include "platform/process/process.h"

namespace {

constexpr const char* kReportTitle = "Programmfehler";
constexpr const char* kReportFilePrefix = "orvane-crash-";
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
constexpr size_t kReportCapacity = 4096;
constexpr size_t kPathCapacity = 4096;
constexpr size_t kSignalStack = 128 * 1024;
// Distance on either side of the stack pointer, and below the stack's low end, within which
// IsStackOverflowFault takes a fault for a stack overflow.
constexpr uintptr_t kNearStackPointer = 64 * 1024;
constexpr uintptr_t kGuardArea = 1024 * 1024;

// ---------------------------------------------------------------- text without allocation

struct TextSink {
    char* buffer;
    size_t capacity;
    size_t length = 0;
    // Keeps one byte free for the terminating zero, so text that does not fit is cut and the
    // buffer stays a valid string after each call. With capacity 0 nothing is written.
    void Append(const char* s) {
        while (*s && length + 1 < capacity) buffer[length++] = *s++;
        if (capacity) buffer[length] = 0;
    }
    // Digits come out last first and are then reversed. For -305 the remainders are -5, 0 and -3;
    // subtracting each from '0' gives '5', '0', '3', and the result is "-305".
    void AppendSigned(int64_t value) {
        char digits[24];
        int n = 0;
        // Work on the negative side so that INT64_MIN needs no special case.
        int64_t v = value < 0 ? value : -value;
        do {
            digits[n++] = (char)('0' - (v % 10));
            v /= 10;
        } while (v != 0);
        char text[26];
        int t = 0;
        if (value < 0) text[t++] = '-';
        while (n > 0) text[t++] = digits[--n];
        text[t] = 0;
        Append(text);
    }
};

// ---------------------------------------------------------------- state shared with the handler

// Everything the handler needs is prepared at install time: in the handler only system calls run.
std::atomic<bool> gInstalled{false};
std::atomic<bool> gReporting{false};   // one thread reports; later faults of others wait for the end
char gReportText[kReportCapacity];
char gReportPath[kPathCapacity];       // empty: no report file, no restart
char gProgramName[kPathCapacity];
char gOptionArgument[32];
char* gRestartArgv[4];
std::vector<std::string> gRestartEnvironment;   // the user's, without the program's own switches
// Points into the strings of gRestartEnvironment, so that vector must not change once these
// pointers are taken.
std::vector<char*> gRestartEnvp;

// Per thread, so that a fault inside the handler can be told from a fault on another thread, which
// gReporting covers.
thread_local bool tInFaultHandler = false;
// Both bounds stay 0 on a thread that never noted them; the guard area test is then skipped and
// only the distance to the stack pointer counts.
thread_local uintptr_t tStackLow = 0;
thread_local uintptr_t tStackHigh = 0;

// The signal stack of one thread, released when the thread ends.
struct SignalStack {
    void* memory = nullptr;
    size_t size = 0;
    // The stack is disabled before it is unmapped; otherwise a late signal on this thread would be
    // delivered onto memory that is gone.
    ~SignalStack() {
        if (!memory) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory, size);
    }
};
thread_local SignalStack tSignalStack;

// write may take only part of the text, so the loop goes on from where it stopped. An error or a
// result of 0 gives up with false.
bool WriteAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, text, length);
        if (n <= 0) return false;
        text += n;
        length -= (size_t)n;
    }
    return true;
}

void WriteStderrLine(const char* text) {
    WriteAll(STDERR_FILENO, text, strlen(text));
    WriteAll(STDERR_FILENO, "\n", 1);
}

// The report with "\n" line ends, as a terminal or log expects.
void WriteReportToStderr(const char* report, size_t length) {
    // Converts a copy in pieces, leaving the report itself unchanged: 600 bytes go out as 256, 256
    // and 88.
    char chunk[256];
    while (length > 0) {
        size_t n = length < sizeof chunk ? length : sizeof chunk;
        for (size_t i = 0; i < n; ++i) chunk[i] = report[i] == '\r' ? '\n' : report[i];
        WriteAll(STDERR_FILENO, chunk, n);
        report += n;
        length -= n;
    }
}

// _exit skips the exit handlers and static destructors, which could wait for a lock the faulting
// thread holds.
[[noreturn]] void EndAfterCrash() { _exit(EXIT_CODE_CRASH); }

// pause returns after any handled signal, hence the loop. The wait ends when the reporting thread
// ends the whole process.
[[noreturn]] void WaitForTheEnd() {
    for (;;) pause();
}

// Runs ahead of any fault, because pthread_getattr_np may allocate and so has no place in the
// handler. On failure the bounds keep their old values.
void NoteThreadStackBounds() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    void* address = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &address, &size) == 0 && address && size) {
        tStackLow = (uintptr_t)address;
        tStackHigh = (uintptr_t)address + size;
    }
    pthread_attr_destroy(&attr);
}

// A thread that already has a stack keeps it. The size is raised to four times the system's
// minimum where that is larger: a minimum of 8192 leaves 131072 as it is, one of 65536 gives
// 262144.
void GiveThreadSignalStack(size_t size) {
    if (tSignalStack.memory) return;
    long minimum = sysconf(_SC_SIGSTKSZ);
    if (minimum > 0 && size < (size_t)minimum * 4) size = (size_t)minimum * 4;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size;
    stack.ss_flags = 0;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, size);
        return;
    }
    // Recorded only after sigaltstack succeeded, so the destructor releases just what is really in
    // use.
    tSignalStack.memory = memory;
    tSignalStack.size = size;
}

// Reads the registers saved at the moment of the fault, not the handler's own. On other processors
// than x86-64 they stay 0, and a stack pointer of 0 switches off the proximity test.
CrashFacts FactsFromSignal(int signalNumber, const siginfo_t* info, const void* context) {
    CrashFacts facts;
    uintptr_t stackPointer = 0;
#if defined(__x86_64__)
    const greg_t* regs = static_cast<const ucontext_t*>(context)->uc_mcontext.gregs;
    facts.codeAddress = (uint64_t)regs[REG_RIP];
    facts.rax = (uint64_t)regs[REG_RAX];
    facts.rbx = (uint64_t)regs[REG_RBX];
    facts.rcx = (uint64_t)regs[REG_RCX];
    facts.rdx = (uint64_t)regs[REG_RDX];
    facts.rbp = (uint64_t)regs[REG_RBP];
    facts.rsi = (uint64_t)regs[REG_RSI];
    facts.rdi = (uint64_t)regs[REG_RDI];
    facts.rsp = (uint64_t)regs[REG_RSP];
    stackPointer = (uintptr_t)regs[REG_RSP];
#else
    (void)context;
#endif
    uintptr_t faultAddress = (uintptr_t)info->si_addr;
    bool stackOverflow = signalNumber == SIGSEGV &&
                         IsStackOverflowFault(faultAddress, stackPointer, tStackLow, tStackHigh);
    facts.code = CrashCodeForSignal(signalNumber, info->si_code, stackOverflow);
    // For these two signals si_addr is the memory address that was accessed; for SIGFPE and SIGILL
    // it is the instruction, so the target stays 0.
    if (signalNumber == SIGSEGV || signalNumber == SIGBUS) facts.targetAddress = faultAddress;
    return facts;
}

// O_EXCL and O_NOFOLLOW: a file or link someone else put under that name is never written through.
bool WriteReportFile(const char* report, size_t length) {
    // An empty path means PrepareRestart failed. Any false returned here also keeps OnFault from
    // starting the reporter, which would have no complete file to show.
    if (!gReportPath[0]) return false;
    int fd = open(gReportPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = WriteAll(fd, report, length);
    close(fd);
    return written;
}

// Starts the program anew in report-only mode. _Fork, unlike fork, runs no fork handlers and takes
// none of the allocator's locks; the child only resets its signal mask, drops the dying program's
// files and replaces itself.
void StartReporter() {
    pid_t pid = _Fork();
    // Both the parent and a failed _Fork (-1) return here, so the handler goes on to stderr in
    // either case.
    if (pid != 0) return;
    // The signal mask survives execve, so without this reset the new program would start with
    // whatever the faulting thread had blocked.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Descriptors 0 to 2 stay open, so the reporter can still write its own errors to stderr.
    close_range(3, ~0u, 0);
    // The link names the running executable even if its file was since renamed. execve returns
    // only on failure, and the child must then end here instead of continuing in the handler.
    execve("/proc/self/exe", gRestartArgv, gRestartEnvp.data());
    _exit(EXIT_CODE_CRASH);
}

// The check for a repeated fault must come before gReporting is claimed: a second fault on the
// reporting thread would otherwise find the flag set and wait forever for itself.
void OnFault(int signalNumber, siginfo_t* info, void* context) {
    if (tInFaultHandler) {
        WriteStderrLine("Programmfehler: a second fault occurred while the crash report was being written.");
        EndAfterCrash();
    }
    tInFaultHandler = true;

    // Another thread reports already and ends the process in a moment.
    bool expected = false;
    if (!gReporting.compare_exchange_strong(expected, true)) WaitForTheEnd();

    CrashFacts facts = FactsFromSignal(signalNumber, info, context);
    size_t length = FormatCrashReport(facts, gReportText, sizeof gReportText);
    // The file and the reporter first: stderr may be a pipe that nobody drains.
    if (WriteReportFile(gReportText, length)) StartReporter();
    WriteReportToStderr(gReportText, length);
    EndAfterCrash();
}

// In report-only mode a fault ends the program at once; there is nobody left to report to.
void OnFaultWhileShowingReport(int, siginfo_t*, void*) {
    WriteStderrLine("Programmfehler: a second fault occurred while the crash report was being shown.");
    EndAfterCrash();
}

// Handlers apply to the whole process, but the stack that SA_ONSTACK selects belongs to one
// thread. Without such a stack, an overflow leaves no room to run the handler, so each worker
// needs PrepareThreadForCrashReport.
void InstallFaultHandler(void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER: a fault inside the handler itself enters it again, which then ends at once.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    for (int signalNumber : kFaultSignals) sigaction(signalNumber, &action, nullptr);
}

// Copies text into a fixed buffer; false when it does not fit.
bool CopyInto(char* buffer, size_t capacity, const std::string& text) {
    // The extra byte is for the terminating zero: a buffer of 32 takes at most 31 characters.
    if (text.size() + 1 > capacity) return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    return true;
}

// A name of its own per run, in the user's temporary folder.
std::string NewReportPath() {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    std::random_device random;
    // Two 32-bit values of eight hex digits each, plus the terminating zero, fill the 17 bytes
    // exactly.
    char suffix[17];
    snprintf(suffix, sizeof suffix, "%08x%08x", (unsigned)random(), (unsigned)random());
    return dir + "/" + kReportFilePrefix + std::to_string(getpid()) + "-" + suffix + ".txt";
}

// All or nothing: if any of the three texts cannot be had or does not fit, the report path is
// emptied. The handler then still reports to stderr, but writes no file and starts no reporter.
void PrepareRestart() {
    std::error_code error;
    std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error || !CopyInto(gProgramName, sizeof gProgramName, program) ||
        !CopyInto(gOptionArgument, sizeof gOptionArgument, CRASH_REPORT_OPTION) ||
        !CopyInto(gReportPath, sizeof gReportPath, NewReportPath())) {
        gReportPath[0] = 0;
        return;
    }
    gRestartArgv[0] = gProgramName;
    gRestartArgv[1] = gOptionArgument;
    gRestartArgv[2] = gReportPath;
    gRestartArgv[3] = nullptr;
    gRestartEnvironment = proc::ChildEnvironment();
    gRestartEnvp.clear();
    // The pointers are taken only after the vector is complete, since growing it could move the
    // strings. execve needs the null pointer at the end of the list.
    for (std::string& entry : gRestartEnvironment) gRestartEnvp.push_back(entry.data());
    gRestartEnvp.push_back(nullptr);
}

}  // namespace

// Returns string literals only, so the handler can call it without allocating.
const char* CrashMessage(uint32_t code) {
    switch (code) {
        case CRASH_ACCESS_VIOLATION: return "Invalid memory access";
        case CRASH_ARRAY_BOUNDS_EXCEEDED: return "Array bounds exceeded";
        case CRASH_BREAKPOINT: return "Debugger breakpoint reached";
        case CRASH_DATATYPE_MISALIGNMENT: return "Misaligned data access";
        case CRASH_FLT_DENORMAL_OPERAND: return "Denormal floating-point operand";
        case CRASH_FLT_DIVIDE_BY_ZERO: return "Division by zero (floating-point)";
        case CRASH_FLT_INEXACT_RESULT: return "Inexact floating-point result";
        case CRASH_FLT_INVALID_OPERATION: return "Invalid floating-point operation";
        case CRASH_FLT_OVERFLOW: return "Floating-point overflow (exponent to great)";
        case CRASH_FLT_STACK_CHECK: return "Floating-point stack overflow or underflow";
        case CRASH_FLT_UNDERFLOW: return "Floating-point underflow (exponent too small)";
        case CRASH_ILLEGAL_INSTRUCTION: return "Illegal instruction";
        case CRASH_IN_PAGE_ERROR: return "Memory page error";
        case CRASH_INT_DIVIDE_BY_ZERO: return "Division by zero ";
        case CRASH_INT_OVERFLOW: return "Integer overflow";
        case CRASH_INVALID_DISPOSITION: return "Exception handler returned unknown value";
        case CRASH_NONCONTINUABLE: return "Exception handler tried to continue after non-continuable exception";
        case CRASH_PRIVILEGED_INSTRUCTION: return "Privileged instruction";
        case CRASH_SINGLE_STEP: return "Single step trap";
        case CRASH_STACK_OVERFLOW: return "Stack overflow";
        default: return "Unknown error code";
    }
}

// Works from the two numbers alone, without any state. A signal sent by another process carries a
// different si_code, so a SIGFPE from kill, for example, becomes CRASH_UNKNOWN.
uint32_t CrashCodeForSignal(int signalNumber, int signalCode, bool stackOverflow) {
    switch (signalNumber) {
        case SIGSEGV:
            return stackOverflow ? CRASH_STACK_OVERFLOW : CRASH_ACCESS_VIOLATION;
        case SIGBUS:
            // Anything but a misaligned access lands on the page error, such as reading a mapped
            // file beyond its end.
            return signalCode == BUS_ADRALN ? CRASH_DATATYPE_MISALIGNMENT : CRASH_IN_PAGE_ERROR;
        case SIGFPE:
            switch (signalCode) {
                // On x86-64 this also covers dividing the smallest integer by -1, as the processor
                // raises the same exception for it.
                case FPE_INTDIV: return CRASH_INT_DIVIDE_BY_ZERO;
                case FPE_INTOVF: return CRASH_INT_OVERFLOW;
                case FPE_FLTDIV: return CRASH_FLT_DIVIDE_BY_ZERO;
                case FPE_FLTOVF: return CRASH_FLT_OVERFLOW;
                case FPE_FLTUND: return CRASH_FLT_UNDERFLOW;
                case FPE_FLTRES: return CRASH_FLT_INEXACT_RESULT;
                case FPE_FLTINV: return CRASH_FLT_INVALID_OPERATION;
                case FPE_FLTSUB: return CRASH_ARRAY_BOUNDS_EXCEEDED;
                default: return CRASH_UNKNOWN;
            }
        case SIGILL:
            return (signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG) ? CRASH_PRIVILEGED_INSTRUCTION
                                                                          : CRASH_ILLEGAL_INSTRUCTION;
        case SIGTRAP:
            if (signalCode == TRAP_BRKPT) return CRASH_BREAKPOINT;
            if (signalCode == TRAP_TRACE) return CRASH_SINGLE_STEP;
            return CRASH_UNKNOWN;
        default:
            return CRASH_UNKNOWN;
    }
}

// Applies two tests, either of which is enough. With stackLow 0x7f0000100000, a fault at
// 0x7f00000ff000 lies 4096 bytes below and counts; one more than 1 MiB below does not. The second
// test needs no bounds and so also serves threads that never noted theirs. Distances are added to
// the fault address instead of subtracted from the other side, where a small value would wrap
// around.
bool IsStackOverflowFault(uintptr_t faultAddress, uintptr_t stackPointer, uintptr_t stackLow,
                          uintptr_t stackHigh) {
    // A null pointer access is reported as a plain memory fault, whatever the bounds are.
    if (faultAddress == 0) return false;
    if (stackLow != 0 && stackHigh > stackLow && faultAddress < stackLow &&
        faultAddress + kGuardArea >= stackLow)
        return true;
    // Inside the stack everything is mapped: a fault right beside the stack pointer means it has
    // run past the stack's end.
    if (stackPointer != 0 && faultAddress + kNearStackPointer >= stackPointer &&
        faultAddress < stackPointer + kNearStackPointer)
        return true;
    return false;
}

size_t FormatCrashReport(const CrashFacts& facts, char* buffer, size_t capacity) {
    TextSink out{buffer, capacity};
    if (capacity) buffer[0] = 0;
    out.Append("A program error was detected:\r");
    out.Append("\r");
    out.Append("Error Message:   ");
    out.Append(CrashMessage(facts.code));
    out.Append("\r");
    out.Append("Error Code:      ");
    // The cast makes the code a signed 32-bit number: 0xC0000005 appears as -1073741819.
    out.AppendSigned((int32_t)facts.code);
    out.Append("\r");
    out.Append("Code Address:    ");
    // Addresses and registers are printed as signed decimals, so a value with the top bit set
    // appears negative.
    out.AppendSigned((int64_t)facts.codeAddress);
    out.Append("\r");
    if (facts.code == CRASH_ACCESS_VIOLATION) {
        out.Append("Target Address:  ");
        out.AppendSigned((int64_t)facts.targetAddress);
        out.Append("\r");
    }
    // FactsFromSignal leaves sourceLine at 0, so reports from the handler take this branch.
    if (facts.sourceLine <= 0) {
        out.Append("Sourcecode line: Enable OnError lines support to get code line information.\r");
    } else {
        out.Append("Sourcecode line: ");
        out.AppendSigned(facts.sourceLine);
        out.Append("\r");
        out.Append("Sourcecode file: ");
        out.Append(facts.sourceFile ? facts.sourceFile : "");
        out.Append("\r");
    }
    out.Append("\r");
    out.Append("Register content:\r");
    const struct {
        const char* label;
        uint64_t value;
    } registers[] = {{"RAX = ", facts.rax}, {"RBX = ", facts.rbx}, {"RCX = ", facts.rcx},
                     {"RDX = ", facts.rdx}, {"RBP = ", facts.rbp}, {"RSI = ", facts.rsi},
                     {"RDI = ", facts.rdi}, {"RSP = ", facts.rsp}};
    for (const auto& r : registers) {
        out.Append(r.label);
        out.AppendSigned((int64_t)r.value);
        out.Append("\r");
    }
    out.Append("Display of registers R8-R15 skipped.\r");
    return out.length;
}

std::string BuildCrashReport(const CrashFacts& facts) {
    // The same capacity as the handler's buffer, so both cut an overlong report at the same place.
    char buffer[kReportCapacity];
    size_t length = FormatCrashReport(facts, buffer, sizeof buffer);
    return std::string(buffer, length);
}

void PrepareThreadForCrashReport() {
    NoteThreadStackBounds();
    GiveThreadSignalStack(kSignalStack);
}

void InstallCrashHandler() {
    // The exchange lets only the first call through; later calls change nothing.
    if (gInstalled.exchange(true)) return;
    NoteThreadStackBounds();
    GiveThreadSignalStack(kSignalStack);
    PrepareRestart();
    // Comes last, because from here on a fault may use the stack, path and arguments prepared
    // above.
    InstallFaultHandler(OnFault);
}

const char* CrashReportFileArgument(int argc, char** argv) {
    // The option must be the first argument and the path after it must not be empty; further
    // arguments are ignored. The result points into argv.
    if (argc < 3 || std::strcmp(argv[1], CRASH_REPORT_OPTION) != 0 || !argv[2][0]) return nullptr;
    return argv[2];
}

void RunCrashReportOnly(int argc, char** argv, const char* reportPath) {
    // Replaces the full handler's role in this mode: a fault here must not start another reporter,
    // which could fail in the same way and so on without end.
    InstallFaultHandler(OnFaultWhileShowingReport);
    std::ifstream in(reportPath, std::ios::binary);
    std::string report(kReportCapacity, '\0');   // no more than the handler writes
    in.read(report.data(), (std::streamsize)report.size());
    // A file shorter than the buffer ends the read early, and gcount tells how much arrived: 700
    // bytes shrink the string to 700. A file that could not be opened gives 0 and takes the error
    // branch.
    report.resize((size_t)in.gcount());
    if (report.empty()) {
        std::fprintf(stderr, "Programmfehler: the crash report %s could not be read.\n", reportPath);
        EndProgram(EXIT_CODE_CRASH);
    }
    // Only a file the handler wrote is removed, never one that was merely named on a command line.
    const std::filesystem::path path(reportPath);
    // rfind with position 0 tests whether the file name begins with the prefix; the folder does
    // not matter. The text is already in memory, and removing the file before the toolkit starts
    // means it is gone even if gui::Init fails.
    if (path.filename().string().rfind(kReportFilePrefix, 0) == 0) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    if (!gui::Init(argc, argv)) {
        std::fputs("Programmfehler: the user interface could not be started.\n", stderr);
        EndProgram(EXIT_CODE_CRASH);
    }
    gui::MessageRequester(kReportTitle, report, gui::MB_OK);
    EndProgram(EXIT_CODE_CRASH);
}
