// The crash report: an unexpected fault (invalid memory access, division by zero, illegal
// instruction, ...) on any thread ends in one message box "Programmfehler" that lists the fault and
// the registers.
//
// The faulting process may hold any lock (the allocator's, the toolkit's), so its fault handler runs
// no toolkit code and allocates nothing: it writes the report to stderr and to a temporary file,
// starts the program anew in report-only mode with that file as argument, and ends with
// EXIT_CODE_CRASH. The restarted program shows the box, removes the file and ends with
// EXIT_CODE_CRASH too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Fault codes of the report (the values users and support know from the report).
constexpr uint32_t CRASH_ACCESS_VIOLATION = 0xC0000005;
constexpr uint32_t CRASH_IN_PAGE_ERROR = 0xC0000006;
constexpr uint32_t CRASH_ILLEGAL_INSTRUCTION = 0xC000001D;
constexpr uint32_t CRASH_NONCONTINUABLE = 0xC0000025;
constexpr uint32_t CRASH_INVALID_DISPOSITION = 0xC0000026;
constexpr uint32_t CRASH_ARRAY_BOUNDS_EXCEEDED = 0xC000008C;
constexpr uint32_t CRASH_FLT_DENORMAL_OPERAND = 0xC000008D;
constexpr uint32_t CRASH_FLT_DIVIDE_BY_ZERO = 0xC000008E;
constexpr uint32_t CRASH_FLT_INEXACT_RESULT = 0xC000008F;
constexpr uint32_t CRASH_FLT_INVALID_OPERATION = 0xC0000090;
constexpr uint32_t CRASH_FLT_OVERFLOW = 0xC0000091;
constexpr uint32_t CRASH_FLT_STACK_CHECK = 0xC0000092;
constexpr uint32_t CRASH_FLT_UNDERFLOW = 0xC0000093;
constexpr uint32_t CRASH_INT_DIVIDE_BY_ZERO = 0xC0000094;
constexpr uint32_t CRASH_INT_OVERFLOW = 0xC0000095;
constexpr uint32_t CRASH_PRIVILEGED_INSTRUCTION = 0xC0000096;
constexpr uint32_t CRASH_STACK_OVERFLOW = 0xC00000FD;
constexpr uint32_t CRASH_DATATYPE_MISALIGNMENT = 0x80000002;
constexpr uint32_t CRASH_BREAKPOINT = 0x80000003;
constexpr uint32_t CRASH_SINGLE_STEP = 0x80000004;
constexpr uint32_t CRASH_UNKNOWN = 0;   // a signal code without a fault code of its own

// What the report shows of one fault.
struct CrashFacts {
    uint32_t code = 0;
    uint64_t codeAddress = 0;     // the faulting instruction
    uint64_t targetAddress = 0;   // shown only for CRASH_ACCESS_VIOLATION
    int sourceLine = 0;           // 0: not recorded (the build records no source lines)
    const char* sourceFile = "";
    uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rbp = 0, rsi = 0, rdi = 0, rsp = 0;
};

// The report's message for a fault code; "Unknown error code" for any other code.
const char* CrashMessage(uint32_t code);
// The fault code of a signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP) and its si_code.
uint32_t CrashCodeForSignal(int signalNumber, int signalCode, bool stackOverflow);
// Whether a memory fault at faultAddress is the thread running out of stack: the address lies in
// the guard area just below the thread's stack [stackLow, stackHigh) (0, 0 when unknown), or
// right beside the stack pointer.
bool IsStackOverflowFault(uintptr_t faultAddress, uintptr_t stackPointer, uintptr_t stackLow,
                          uintptr_t stackHigh);

// The report text, every line ending in "\r". FormatCrashReport writes it without allocating
// (usable in a signal handler), cut to the capacity and zero-terminated; returns its length.
size_t FormatCrashReport(const CrashFacts& facts, char* buffer, size_t capacity);
std::string BuildCrashReport(const CrashFacts& facts);

// Installs the fault handlers for every thread and prepares everything the handler needs (the report
// file's name, the restart's arguments). Call once, on the interface thread.
void InstallCrashHandler();
// A worker thread calls this first thing: it gets its own signal stack, so that even running out
// of stack is reported, and its stack bounds are noted for telling a stack overflow.
void PrepareThreadForCrashReport();

// Report-only mode: the program started as  <program> --crash-report <report file>.
constexpr const char* CRASH_REPORT_OPTION = "--crash-report";
// The report file when the command line asks for report-only mode, nullptr otherwise.
const char* CrashReportFileArgument(int argc, char** argv);
// Starts the toolkit layer, shows the report read from reportPath in the "Programmfehler" box, removes
// the file (only a report file the handler wrote) and ends with EXIT_CODE_CRASH. A fault meanwhile
// ends the program at once with EXIT_CODE_CRASH.
[[noreturn]] void RunCrashReportOnly(int argc, char** argv, const char* reportPath);
