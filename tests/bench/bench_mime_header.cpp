// The header mending of the mail library at size: a mail whose header has 100,000 lines (fields
// folded over lines of blanks, ">From" lines and MIME-Version fields among them, about 4.3 MB) is
// parsed, and as its floor the same mail with a field in place of each line of blanks, which the
// mending passes over. The bench prints the median CPU time of each parse, the peak resident size a
// child process adds while it parses (against a child that parses a tiny mail), and their ratios.
// Run it by hand:
//   build/tests/bench_mime_header [header lines] [runs]
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/mail/mail_lib.h"

namespace {

// The mail: groups of five header lines, the sender, subject and date after them, and a short text.
// blanks false: the floor, each line of blanks a field.
std::string HeaderMail(int lines, bool blanks) {
    std::string mail;
    char number[16];
    for (int group = 0; group < lines / 5; ++group) {
        snprintf(number, sizeof number, "%06d", group);
        mail += std::string("X-Alt-Feld-") + number + ": ein Wert aus einem alten Programm, vor langer Zeit\r\n";
        mail += blanks ? " \r\n" : "X-Leer: -\r\n";
        mail += "\tund seine Fortsetzung nach der Zeile aus Leerzeichen, weiter\r\n";
        mail += "MIME-Version: 1.0\r\n";
        mail += ">From anna@example.com Mon Feb  3 10:00:00 1997\r\n";
    }
    mail += "From: Anna Weber <anna@example.com>\r\nSubject: Langer Kopf\r\nDate: Mon, 3 Feb 1997 10:00:00 +0100\r\n\r\nText\r\n";
    return mail;
}

double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

bool Parse(const std::string& raw) {
    maillib::ParsedMail mail;
    std::string error;
    return maillib::ParseMail(raw, mail, error);
}

// The CPU time of one parse in this process; a negative time when it fails.
double ParseMs(const std::string& raw) {
    const double start = CpuMs();
    return Parse(raw) ? CpuMs() - start : -1;
}

// The peak resident size in MB of a child process that parses the mail; negative when it fails.
double ParsePeakMb(const std::string& raw) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) _exit(Parse(raw) ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss / 1024.0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::max(5, atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    if (!maillib::BindMailLibrary()) {
        fprintf(stderr, "the mail library does not start\n");
        return 1;
    }
    const std::string mended = HeaderMail(lines, true);
    const std::string floor = HeaderMail(lines, false);
    // The first parse of a process sets up the library; a child that parses a tiny mail holds what
    // every child holds before its parse.
    const std::string tiny = "From: a@b.c\r\nSubject: s\r\n\r\nText\r\n";
    const double basePeak = ParsePeakMb(tiny);
    if (ParseMs(tiny) < 0 || basePeak < 0) {
        fprintf(stderr, "the parse of a tiny mail failed\n");
        return 1;
    }
    std::vector<double> cpu[2], peak[2];
    for (int run = 0; run < runs; ++run)
        for (int which = 0; which < 2; ++which) {
            const std::string& raw = which == 0 ? mended : floor;
            const double ms = ParseMs(raw);
            const double peakMb = ParsePeakMb(raw);
            if (ms < 0 || peakMb < 0) {
                fprintf(stderr, "the parse of the %s failed\n", which == 0 ? "mail" : "floor");
                return 1;
            }
            cpu[which].push_back(ms);
            peak[which].push_back(peakMb - basePeak);
        }
    const double cpuMail = Median(cpu[0]), cpuFloor = Median(cpu[1]), peakMail = Median(peak[0]), peakFloor = Median(peak[1]);
    printf("header of %d lines, %.2f MB, median of %d runs\n", lines, mended.size() / 1e6, runs);
    printf("  with lines of blanks: %8.1f ms CPU, %7.1f MB added at its peak\n", cpuMail, peakMail);
    printf("  floor (none):         %8.1f ms CPU, %7.1f MB added at its peak\n", cpuFloor, peakFloor);
    printf("  ratio: %.2f x the floor's time, %.2f x its peak\n", cpuMail / cpuFloor, peakMail / peakFloor);
    return 0;
}
