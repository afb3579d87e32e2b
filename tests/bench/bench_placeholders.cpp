// How long the placeholder scan and the replacement take on a large text: 1 MB with 10,000
// placeholders (1,000 distinct) and stray braces ("{ x }", "}}" without an opening, "{{" that the next
// "{{" meets first). Prints, in milliseconds, the best of the runs for the scan and for the
// replacement of all values. Run by hand (not by ctest): build/tests/bench_placeholders [runs]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "letters/letters.h"
#include "letters/placeholders.h"
#include "bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string BuildText() {
    std::string text;
    text.reserve(1100000);
    const std::string filler = "Sehr geehrte Damen und Herren, { hier } steht }} Text über Zähler und Daten. ";
    for (int i = 0; text.size() < 1000000; ++i) {
        if (i < 10000) {
            text += (i % 97 == 0) ? "{{offen " : "";   // an opening that the next one meets first
            text += "{{Feld" + std::to_string(i % 1000) + "}} ";
        }
        text += filler.substr(0, 20 + i % 40);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) BenchPrintf("load average: %.1f\n", load[0]);
    const std::string text = BuildText();
    double bestScan = 1e9, bestReplace = 1e9;
    size_t found = 0, unclosed = 0, length = 0;
    for (int run = 0; run < runs; ++run) {
        std::vector<PlatzhalterData> list;
        const Clock::time_point start = Clock::now();
        unclosed = static_cast<size_t>(ExtractPlatzhalter(text, list));
        bestScan = std::min(bestScan, MillisecondsSince(start));
        found = list.size();
        for (PlatzhalterData& element : list) element.wert = "Wert";
        gPlatzhalterList = std::move(list);
        const Clock::time_point replaceStart = Clock::now();
        length = ReplacePlatzhalter(text).size();
        bestReplace = std::min(bestReplace, MillisecondsSince(replaceStart));
    }
    std::printf("text %zu bytes: %zu distinct placeholders, %zu unclosed openings\n", text.size(), found, unclosed);
    BenchPrintf("scan (ExtractPlatzhalter): %.2f ms\n", bestScan);
    BenchPrintf("replace (ReplacePlatzhalter, %zu values): %.2f ms, result %zu bytes\n", found, bestReplace, length);
    return 0;
}
