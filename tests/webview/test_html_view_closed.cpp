// What a received mail's own markup may not make the HTML view do: ask a name server for the hosts
// it names, load its page again, or send a form.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_qt.h"
#include "../support/gui_wait.h"
#include "../support/html_view.h"
#include "html_view_window.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ChildRun {
    int exitCode = -1;
    std::string out;
    std::vector<std::string> asked;   // the names of the "frage" lines, in order
};

// Runs the helper that shows a mail under a name server of its own (helpers/html_view_dns_child.cpp).
ChildRun RunDnsChild(const std::filesystem::path& dir, const std::string& arguments) {
    const char* bin = std::getenv("ORVANE_TEST_BIN");
    const std::string binDir =
        bin && *bin ? std::string(bin) : std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    const std::filesystem::path out = dir / "out.txt", err = dir / "err.txt";
    // Without the engine's flags of this process: the plain engine runs as the engine comes, and the
    // view with those its own start sets.
    const std::string command = "env -u QTWEBENGINE_CHROMIUM_FLAGS '" + binDir + "/html_view_dns_child' " + arguments + " >'" + out.string() + "' 2>'" +
                                err.string() + "'";
    const int status = std::system(command.c_str());
    ChildRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(out);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("frage ", 0) == 0) run.asked.push_back(line.substr(6));
    if (run.exitCode != 0 && run.exitCode != 77) run.out += ReadFile(err);
    return run;
}

}  // namespace

// A mail that switches the engine's link prefetching on (in its head and in a frame of its own) and
// names hosts in links, an image map, hints and rules for prefetching makes the program's view ask the
// name server nothing.
// A plain engine asks for each of those names in the same setting: that shows that the server hears
// the engine. The helper's own question, asked once the view has refused the frame's move a second
// after it was read (by then a plain engine has asked), shows that the server was listening.
TEST(HtmlViewNames, ATrackingMailMakesTheViewAskNoName) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orvane-html-names-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<std::string> linked = {"anker.verfolger.example", "ohne-schema.verfolger.example",
                                             "bereich.verfolger.example", "rahmen.verfolger.example"};
    const std::string mail =
        "<html><head><meta http-equiv=\"x-dns-prefetch-control\" content=\"on\">"
        "<link rel=dns-prefetch href=\"//hinweis.verfolger.example\">"
        "<link rel=preconnect href=\"https://verbindung.verfolger.example\">"
        "<link rel=prefetch href=\"https://vorab.verfolger.example/seite\">"
        "<link rel=prerender href=\"https://vorab-gezeigt.verfolger.example/\">"
        "<script type=speculationrules>{\"prefetch\": [{\"source\": \"list\", "
        "\"urls\": [\"https://regel.verfolger.example/\"]}]}</script></head><body>"
        "<p>Unser Angebot f\xC3\xBCr Sie</p>"
        "<p><a href=\"http://anker.verfolger.example/angebot?id=4711\">Zum Angebot</a> "
        "<a href=\"//ohne-schema.verfolger.example/abmelden\" ping=\"https://ping.verfolger.example/\">Abmelden</a></p>"
        "<map name=karte><area shape=rect coords=\"0,0,20,20\" href=\"https://bereich.verfolger.example/\"></map>"
        "<img usemap=\"#karte\" width=20 height=20 alt=\"\">"
        "<iframe srcdoc=\"<meta http-equiv='x-dns-prefetch-control' content='on'>"
        "<meta http-equiv=refresh content='1; url=http://weiter.verfolger.example/'>"
        "<a href='https://rahmen.verfolger.example/'>Rahmen</a>\"></iframe>"
        "</body></html>";
    std::ofstream(dir / "mail.html") << mail;
    const std::string mailArg = "'" + (dir / "mail.html").string() + "'";

    std::string names;
    for (const std::string& name : linked) names += " " + name;
    const ChildRun bare = RunDnsChild(dir, "bare " + mailArg + names);
    if (bare.exitCode == 77) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "no network and name server of the test's own (needs root): " << bare.out;
    }
    ASSERT_EQ(bare.exitCode, 0) << bare.out;
    for (const std::string& name : linked)
        EXPECT_NE(std::find(bare.asked.begin(), bare.asked.end(), name), bare.asked.end())
            << "a plain engine never asked the test's name server for " << name
            << " (are host names looked up through DNS here? see 'hosts' in /etc/nsswitch.conf)\n"
            << bare.out;

    const ChildRun view = RunDnsChild(dir, "view " + mailArg);
    ASSERT_EQ(view.exitCode, 0) << view.out;
    EXPECT_NE(view.out.find("links 4\n"), std::string::npos) << "the view showed the mail's links\n" << view.out;
    EXPECT_NE(view.out.find("kontrolle unbekannt\n"), std::string::npos) << view.out;
    EXPECT_EQ(std::set<std::string>(view.asked.begin(), view.asked.end()), std::set<std::string>{"kontrolle.example"})
        << view.out;
    std::filesystem::remove_all(dir);
}

namespace {

class HtmlViewLoads : public HtmlViewWindow {
protected:
    gui::HtmlViewCounts Counts() const { return gui::HtmlViewCountsOf(gadget_); }
};

}  // namespace

// Each mail's page is loaded once: a refresh, with or without an address, and a form sent to the page
// itself or elsewhere are refused, and the mail stays shown as it was.
TEST_F(HtmlViewLoads, AMailsPageLoadsOnceWhateverItAsks) {
    const std::string text = "<p id=inhalt>Inhalt der Mail</p><p style='margin-top:900px' id=unten>Ende</p>";
    struct Case {
        const char* what;
        std::string html;
        const char* click;   // the element to press, nullptr when the page acts by itself
    } cases[] = {
        {"refresh", "<meta http-equiv=refresh content=0>" + text, nullptr},
        {"refresh to an anchor", "<meta http-equiv=refresh content='0; url=#unten'>" + text, nullptr},
        {"refresh elsewhere", "<meta http-equiv=refresh content='0; URL=http://verfolger.example/gelesen'>" + text, nullptr},
        {"post to the page", "<form method=post action=''><input name=a value=1><button id=senden>Senden</button></form>" + text,
         "senden"},
        {"get to the page", "<form action=''><button id=senden>Senden</button></form>" + text, "senden"},
        {"post to an anchor", "<form method=post action='#unten'><button id=senden>Senden</button></form>" + text, "senden"},
        {"post elsewhere", "<form method=post action='http://verfolger.example/f'><button id=senden>Senden</button></form>" + text,
         "senden"},
        {"post to a new window",
         "<form method=post action='' target=_blank><button id=senden>Senden</button></form>" + text, "senden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const gui::HtmlViewCounts before = Counts();
        ASSERT_TRUE(ShowInHtmlView(gadget_, c.html));
        const std::string home = ReadHtmlView(gadget_, "location.href");
        if (c.click) {
            ASSERT_TRUE(ClickHtmlElement(gadget_, c.click));
        }
        EXPECT_TRUE(WaitUntil("the page's own navigation refused",
                              [&] { return Counts().refusedNavigations > before.refusedNavigations; }));
        EXPECT_EQ(Counts().pagesServed - before.pagesServed, 1);
        EXPECT_EQ(ReadHtmlView(gadget_, "location.href"), home);
        EXPECT_EQ(ReadHtmlView(gadget_, "document.getElementById('inhalt').textContent"), "Inhalt der Mail");
    }
    // None is a clicked link, which the program would open.
    EXPECT_EQ(gui::GetGadgetItemText(gadget_, 0), "");
}

// A link to an anchor of the mail still scrolls there, without loading the page again.
TEST_F(HtmlViewLoads, ALinkToAnAnchorOfTheMailScrollsThere) {
    ASSERT_TRUE(ShowInHtmlView(gadget_, "<p><a id=sprung href='#unten'>Zum Ende</a></p>"
                                        "<p style='margin-top:2000px' id=unten>Ende</p>"));
    const gui::HtmlViewCounts before = Counts();
    ASSERT_TRUE(ClickHtmlElement(gadget_, "sprung"));
    EXPECT_TRUE(HtmlViewReadsAs(gadget_, "location.hash + ' ' + (window.scrollY > 1000)", "#unten true"));
    EXPECT_EQ(Counts().pagesServed, before.pagesServed);
    EXPECT_EQ(Counts().refusedNavigations, before.refusedNavigations);
}
