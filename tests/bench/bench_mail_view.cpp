// Showing an HTML mail in the mail page's body view: the first click on a mail (the view starts its
// engine) and a later click (another mail in the same view), in the browser engine's view and in the
// rich-text view that came before it (rebuilt here as it was: its own loads refused, the body's sources
// renamed). Times are CPU time of this process and of the engine's processes, and wall time; the
// yardstick is the plain read of the mail's row and picture from a cache file through SQLite. The
// memory is the resident size of this process and of the engine's processes before and after.
//   build/tests/bench_mail_view [later clicks]
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench_data.h"
#include "bench_support.h"
#include "core/db.h"
#include "mail/mail_cache.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_qt.h"

namespace {

// ---------------------------------------------------------------- this process and its children

struct ProcessFigures {
    double cpuMs = 0;   // user + system of the processes below this one (the engine's)
    double ownRssMb = 0;
    double childRssMb = 0;
    double ownPssMb = 0;     // the resident size with shared pages split among their sharers
    double childPssMb = 0;
};

// The proportional resident size of a process in MB, 0 when it cannot be read.
double PssMb(int pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);)
        if (line.rfind("Pss:", 0) == 0) return std::atof(line.c_str() + 4) / 1024.0;
    return 0;
}

// Reads the figures of every process whose parent chain leads to this one.
ProcessFigures Figures() {
    ProcessFigures figures;
    std::map<int, int> parents;
    std::map<int, std::pair<double, double>> usage;   // pid -> CPU ms, RSS MB
    const double tick = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    const double page = static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            const int pid = std::atoi(entry->d_name);
            if (pid <= 0) continue;
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            const size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            // After the name: state ppid ... utime(14) stime(15) ... rss(24), counted from the state as 3.
            std::vector<std::string> fields;
            std::string field;
            for (size_t i = close + 2; i <= line.size(); ++i) {
                if (i == line.size() || line[i] == ' ') {
                    fields.push_back(field);
                    field.clear();
                } else {
                    field += line[i];
                }
            }
            if (fields.size() < 22) continue;
            parents[pid] = std::atoi(fields[1].c_str());
            usage[pid] = {(std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) * tick,
                          std::atof(fields[21].c_str()) * page};
        }
        closedir(proc);
    }
    const int self = getpid();
    for (const auto& [pid, values] : usage) {
        if (pid == self) {
            figures.ownRssMb = values.second;
            figures.ownPssMb = PssMb(pid);
            continue;
        }
        for (int up = parents[pid], steps = 0; up > 1 && steps < 64; up = parents[up], ++steps)
            if (up == self) {
                figures.cpuMs += values.first;
                figures.childRssMb += values.second;
                figures.childPssMb += PssMb(pid);
                break;
            }
    }
    return figures;
}

bool WaitFor(const std::function<bool()>& ready, int boundMs = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        gui::ProcessPendingInput(5);
    }
    return true;
}

// ---------------------------------------------------------------- the mails

std::string Picture() {
    QImage image(300, 120, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A newsletter of about 40 KB: a table layout, styled blocks, a picture of its own and links.
std::string NewsletterHtml(int n) {
    std::string html = "<!DOCTYPE html><html><head><style>body{font-family:sans-serif} .k{padding:8px;border:1px solid #ccc}"
                       "td.l{text-align:right;font-weight:bold}</style></head><body>"
                       "<table width=\"100%\"><tr><td class=l>Ausgabe:</td><td width=\"100%\">Nr. " + std::to_string(n) +
                       "</td></tr></table><p><img src=\"cid:kopf@versand.example\" alt=\"Kopf\"></p>";
    for (int block = 0; html.size() < 40000; ++block) {
        html += "<div class=k><h2>Thema " + std::to_string(block) + "</h2><div>Grüße aus München";
        for (int i = 0; i < 12; ++i) html += ", das Angebot " + std::to_string(i) + " folgt in Kürze";
        html += ".<div><a href=\"https://versand.example/artikel/" + std::to_string(block) + "\">Weiterlesen</a></div>"
                "</div><table><tr><td class=l>Preis:</td><td>" + std::to_string(10 + block) + ",00 EUR</td></tr></table></div>";
    }
    return html + "</body></html>";
}

// The account's cache file, made as the program makes one, with the mails and their picture in its
// folder "INBOX"; the yardstick reads the rows of one click.
void MakeCache(const std::string& file, const std::vector<std::string>& bodies, const std::string& picture) {
    BenchCheck(DB_CreateFile(file), "the cache file " + file);
    const DbHandle db = DB_Open(file);
    std::string error;
    if (!db || !EnsureMailCacheTables(db, error)) BenchFail("the cache's tables: %s", error.c_str());
    const DbBlob bytes{std::vector<uint8_t>(picture.begin(), picture.end())};
    for (size_t i = 0; i < bodies.size(); ++i) {
        Run(db, "INSERT INTO Mails (accountID, UID, accountFolder, bodyHTML) VALUES (1, ?, 'INBOX', ?);",
            {static_cast<int64_t>(i), bodies[i]});
        Run(db, "INSERT INTO InlineParts (accountID, MailUID, accountFolder, contentId, mimeType, bytes) "
                "VALUES (1, ?, 'INBOX', 'kopf@versand.example', 'image/png', ?);",
            {static_cast<int64_t>(i), bytes});
    }
    DB_Close(db);
}

// ---------------------------------------------------------------- the rich-text view before

// As the body view was: every resource the text asks for answered by the view itself.
class RichTextView final : public QTextBrowser {
public:
    QVariant loadResource(int type, const QUrl&) override {
        if (type == QTextDocument::ImageResource) {
            QImage blank(1, 1, QImage::Format_ARGB32);
            blank.fill(Qt::transparent);
            return blank;
        }
        return type == QTextDocument::StyleSheetResource ? QVariant(QString(" ")) : QVariant(QByteArray(" "));
    }
};

// The body's sources renamed, as the page did before it handed the body to that view.
std::string RenamedSources(std::string html) {
    for (const auto& [what, with] : std::vector<std::pair<std::string, std::string>>{
             {"src=", "data-blocked-source="}, {"background=", "data-blocked-backdrop="}, {"url(", "blocked("},
             {"<link", "<blocked-link"}, {"<script", "<blocked-script"}})
        for (size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + with.size()))
            html.replace(at, what.size(), with);
    return html;
}

struct Click {
    double cpuMs = 0;   // this process and the engine's
    double wallMs = 0;
};

Click Measure(const std::function<void()>& click) {
    const double engineBefore = Figures().cpuMs;
    const double ownBefore = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    click();
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
    return {ProcessCpuMs() - ownBefore + Figures().cpuMs - engineBefore, wall.count()};
}

void Print(const char* view, const Click& first, const std::vector<Click>& later, double floorMs) {
    std::vector<double> cpu, wall;
    for (const Click& c : later) {
        cpu.push_back(c.cpuMs);
        wall.push_back(c.wallMs);
    }
    BenchPrintf("%-22s first click %7.1f ms CPU (%6.0f x the read), %7.1f ms wall; later click %6.1f ms CPU "
                "(%6.0f x the read), %6.1f ms wall\n",
                view, first.cpuMs, first.cpuMs / floorMs, first.wallMs, Median(cpu), Median(cpu) / floorMs, Median(wall));
}

}  // namespace

int main(int argc, char** argv) {
    if (!BenchStartGuiOffscreen(argc, argv, "bench_mail_view")) return 1;
    const int clicks = PositiveArgument(argc, argv, 1, 9);
    const std::filesystem::path dir = FreshBenchDir("orvane-bench-mail-view");
    const std::string cache = (dir / "MailData_1.db").string();
    const std::string picture = Picture();
    const std::vector<std::string> bodies = {NewsletterHtml(1), NewsletterHtml(2)};
    MakeCache(cache, bodies, picture);
    // One click reads its mail's row and picture, as the page does; that read alone is the yardstick.
    auto read = [&](int n) {
        const std::vector<PlainQuery> queries = {
            {"SELECT bodyHTML FROM Mails WHERE accountFolder='INBOX' AND UID=? AND accountID=1;", {n}},
            {"SELECT contentId, mimeType, bytes FROM InlineParts WHERE accountFolder='INBOX' AND MailUID=? AND "
             "accountID=1 ORDER BY ID;",
             {n}}};
        size_t rows = 0;
        return PlainReadMs(cache, queries, rows);
    };
    std::vector<double> floors;
    for (int i = 0; i < 21; ++i) floors.push_back(read(i % 2));
    const double floorMs = std::max(Median(floors), 0.001);
    BenchPrintf("mail of %.1f KB with a picture of %.1f KB; the plain read of its row: %.3f ms CPU\n",
                bodies[0].size() / 1024.0, picture.size() / 1024.0, floorMs);

    const int window = gui::OpenWindow(gui::ANY, 0, 0, 820, 620, "E-Mail", gui::WF_TITLEBAR | gui::WF_WEB_VIEW);
    gui::UseGadgetList(window);
    const ProcessFigures start = Figures();

    // Before: the rich-text view.
    {
        auto* parent = gui::QtWidgetOfWindow(window);
        RichTextView* view = nullptr;
        auto click = [&](int n) {
            read(n);
            if (!view) {
                view = new RichTextView;
                view->setParent(parent);
                view->setGeometry(0, 0, 800, 600);
                view->setOpenLinks(false);
                view->show();
            }
            view->setHtml(QString::fromStdString(RenamedSources(bodies[static_cast<size_t>(n)])));
            view->document()->size();    // laid out
            view->viewport()->grab();    // and drawn
        };
        const Click first = Measure([&] { click(0); });
        std::vector<Click> later;
        for (int i = 1; i <= clicks; ++i) later.push_back(Measure([&] { click(i % 2); }));
        const ProcessFigures after = Figures();
        Print("rich-text view before", first, later, floorMs);
        BenchPrintf("%-22s resident: this process +%.1f MB (proportional +%.1f MB)\n", "", after.ownRssMb - start.ownRssMb,
                    after.ownPssMb - start.ownPssMb);
        delete view;
    }

    // Now: the browser engine's view of the gadget.
    const ProcessFigures beforeEngine = Figures();
    const int gadget = gui::HtmlGadget(gui::ANY, 0, 0, 800, 600);
    bool drawn = true;
    auto click = [&](int n) {
        read(n);
        gui::SetHtmlGadgetContent(gadget, bodies[static_cast<size_t>(n)], {{"kopf@versand.example", "image/png", picture}});
        drawn = WaitFor([&] { return gui::HtmlViewShown(gadget); }) && drawn;
        // Laid out: the page answers with its height only after its layout.
        bool answered = false;
        gui::HtmlViewRunScript(gadget, "String(document.body.offsetHeight)", [&](const std::string&) { answered = true; });
        drawn = WaitFor([&] { return answered; }) && drawn;
    };
    const Click first = Measure([&] { click(0); });
    std::vector<Click> later;
    for (int i = 1; i <= clicks; ++i) later.push_back(Measure([&] { click(i % 2); }));
    const ProcessFigures after = Figures();
    if (!drawn || gui::HtmlViewCountsOf(gadget).partsServed < clicks + 1) {
        std::fprintf(stderr, "bench_mail_view: the engine did not show every mail with its picture\n");
        return 1;
    }
    Print("browser engine now", first, later, floorMs);
    BenchPrintf("%-22s resident: this process +%.1f MB, the engine's processes %.1f MB, together +%.1f MB\n", "",
                after.ownRssMb - beforeEngine.ownRssMb, after.childRssMb,
                after.ownRssMb - beforeEngine.ownRssMb + after.childRssMb - beforeEngine.childRssMb);
    BenchPrintf("%-22s proportional (shared pages split): this process +%.1f MB, the engine's processes %.1f MB, "
                "together +%.1f MB\n", "",
                after.ownPssMb - beforeEngine.ownPssMb, after.childPssMb,
                after.ownPssMb - beforeEngine.ownPssMb + after.childPssMb - beforeEngine.childPssMb);
    gui::CloseWindow(window);
    std::filesystem::remove_all(dir);
    gui::Shutdown();
    return 0;
}
