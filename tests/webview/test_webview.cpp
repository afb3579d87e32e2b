// The editor view: its waits, what the page may not do, the JSON helpers; and the HTML view of the GUI
// layer, which shows received mail closed to the world.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QString>
#include <QWidget>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_qt.h"
#include "platform/webview/webview.h"
#include "../support/gui_wait.h"
#include "../support/html_view.h"
#include "html_view_window.h"
#include "loopback_listener.h"

namespace {

class WebView : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("orvane-webview-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        window_ = gui::OpenWindow(gui::ANY, 0, 0, 500, 400, "Test",
                                  gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_WEB_VIEW);
        ASSERT_GT(window_, 0);
    }
    void TearDown() override {
        webview::CloseView(window_);
        gui::CloseWindow(window_);
        while (gui::WaitWindowEvent(0) != gui::EVENT_NONE) {}
        std::filesystem::remove_all(dir_);
    }
    std::string Page(const std::string& name, const std::string& html) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path) << html;
        return path;
    }
    bool CloseQueued() { return gui::IsEventQueued(gui::EVENT_CLOSE_WINDOW, window_); }
    std::string Run(const std::string& script, int timeoutMs = 5000) {
        std::string json;
        EXPECT_EQ(webview::RunScript(window_, script, json, timeoutMs, nullptr), webview::SCRIPT_DONE) << script;
        return json;
    }

    std::filesystem::path dir_;
    int window_ = 0;
};

const char* kReadyPage = "<html><body><p id='p'>x</p><script>window.orvaneEditorReady = true;</script></body></html>";

}  // namespace

TEST_F(WebView, MissingPageLeavesNoView) {
    const std::string reason = webview::OpenView(window_, 2, 105, 400, 200, (dir_ / "fehlt.html").string(), 5000, nullptr);
    EXPECT_NE(reason.find("fehlt.html"), std::string::npos) << reason;
    EXPECT_FALSE(webview::HasView(window_));
    std::string json;
    EXPECT_EQ(webview::RunScript(window_, "1", json, 1000, nullptr), webview::SCRIPT_NO_VIEW);
}

// The window a view is made for shows while the page loads, not only at the program's next wait:
// what the user types meanwhile reaches that window, not the one below.
TEST_F(WebView, ItsWindowShowsWhileThePageLoads) {
    ASSERT_FALSE(gui::QtWidgetOfWindow(window_)->isVisible()) << "opened, and shown once the program waits";
    ASSERT_EQ(webview::OpenView(window_, 2, 105, 496, 258, Page("ready.html", kReadyPage), 10000, nullptr), "");
    EXPECT_TRUE(gui::QtWidgetOfWindow(window_)->isVisible());
}

TEST_F(WebView, ScriptResultsComeBackAsJson) {
    ASSERT_EQ(webview::OpenView(window_, 2, 105, 496, 258, Page("ready.html", kReadyPage), 10000, nullptr), "");
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(webview::ViewBounds(window_, x, y, w, h));
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({2, 105, 496, 258}));
    EXPECT_EQ(Run("'a\"b\\\\c ä €'"), "\"a\\\"b\\\\c ä €\"");
    EXPECT_EQ(Run("undefined"), "null");
    EXPECT_EQ(Run("document.getElementById('p').textContent = " + webview::JsonStringLiteral("\"\\\n</script>ä") +
                  "; document.getElementById('p').textContent"),
              "\"\\\"\\\\\\n</script>ä\"");
}

TEST_F(WebView, PageStaysHomeAndOpensNoWindow) {
    const std::string page = Page("home.html", kReadyPage);
    ASSERT_EQ(webview::OpenView(window_, 0, 0, 300, 200, page, 10000, nullptr), "");
    EXPECT_EQ(Run("window.open('" + (dir_ / "home.html").string() + "') === null"), "true");
    Run("location.href = 'http://127.0.0.1:9/'; 1");
    Run("document.body.innerHTML += \"<a id='a' href='https://127.0.0.1:9/'>a</a>\"; document.getElementById('a').click(); 1");
    WaitUntilPolling("both navigations refused", [this] {
        gui::ProcessPendingInput(10);
        return webview::RefusedNavigations(window_) >= 2;
    });
    const std::string location = webview::ParseJsonString(Run("location.href"));
    EXPECT_EQ(location, "file://" + page);
}

// The limit is on the program's clock, which the stop check moves here: to just short of the limit at
// its tenth call and onto it at its twentieth. A wait that ended before its limit ends before that; one
// that ignored it runs to the test's bound.
TEST_F(WebView, WaitForAPageNeverReadyEndsAtItsLimitOrAtAClose) {
    ASSERT_EQ(webview::OpenView(window_, 0, 0, 300, 200, Page("never.html", "<html><body>kein Editor</body></html>"),
                                10000, nullptr),
              "");
    clk::SetManual(0, clk::MakeDate(2024, 5, 17, 10, 0, 0));
    std::atomic<bool> givenUp{false};
    int checks = 0;
    bool limitReached = false;
    const auto moveTheClock = [&] {
        if (++checks == 10) clk::Advance(1499);
        if (checks == 20) {
            limitReached = true;
            clk::Advance(1);
        }
        return givenUp.load() || CloseQueued();
    };
    std::string json;
    int status = -1;
    CallWithin("the wait's end at its limit", [&] { status = webview::RunScript(window_, "1", json, 1500, moveTheClock); },
               [&] { givenUp = true; });
    clk::SetReal();
    EXPECT_EQ(status, webview::SCRIPT_NOT_READY);
    EXPECT_TRUE(limitReached) << "ended before its limit";
    EXPECT_EQ(json, "null");

    // A close request ends the wait and stays queued for the window's own loop.
    gui::PostEvent(gui::EVENT_CLOSE_WINDOW, window_, 0);
    EXPECT_EQ(webview::RunScript(window_, "1", json, 60000, [this] { return CloseQueued(); }), webview::SCRIPT_STOPPED);
    EXPECT_TRUE(CloseQueued());
}

TEST(WebViewJson, StringsOnly) {
    struct Case {
        const char* json;
        const char* text;
        bool ok;
    } cases[] = {
        {"\"<p>a \\\"b\\\" C:\\\\x</p>\"", "<p>a \"b\" C:\\x</p>", true},
        {"\"\\u00e4\\n\"", "ä\n", true},
        {"null", "", false},
        {"42", "", false},
        {"\"offen", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(webview::ParseJsonString(c.json, &ok), c.text) << c.json;
        EXPECT_EQ(ok, c.ok) << c.json;
    }
    const std::string text = "\"\\\n\r\t</script>\xE2\x80\xA8 ä €";
    const std::string literal = webview::JsonStringLiteral(text);
    EXPECT_EQ(literal.find('\n'), std::string::npos);
    EXPECT_EQ(literal.find("\xE2\x80\xA8"), std::string::npos);
    EXPECT_EQ(webview::ParseJsonString(literal), text);
}

// ---------------------------------------------------------------- the HTML view of received mail

namespace {

// A gadget of the HTML view in a window of its own, and the page's own state read back.
class HtmlView : public HtmlViewWindow {
protected:
    bool Show(const std::string& html, std::vector<gui::HtmlPart> parts = {}) {
        return ShowInHtmlView(gadget_, html, std::move(parts));
    }
    std::string Read(const std::string& script) { return ReadHtmlView(gadget_, script); }
    bool ReadsAs(const std::string& script, const std::string& wanted) { return HtmlViewReadsAs(gadget_, script, wanted); }
};

std::string PngBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace

// Nothing a mail points at leaves the engine: no picture, style sheet, frame or font from the network
// or the disk; its script neither runs nor shows.
TEST_F(HtmlView, AMailReachesNothingAndRunsNoScript) {
    LoopbackListener server;
    const std::string remote = "http://127.0.0.1:" + std::to_string(server.port);
    ASSERT_TRUE(Show("<html><head><link rel=stylesheet href='" + remote + "/s.css'><link rel=preconnect href='" +
                     remote + "'><style>@import url('" + remote + "/i.css');</style></head>"
                     "<body style=\"background:url('" + remote + "/b.png')\"><p id=p>Hallo</p>"
                     "<img id=remote src='" + remote + "/pixel.png'><img id=local src='file:///usr/share/pixmaps/debian-logo.png'>"
                     "<iframe src='" + remote + "/frame.html'></iframe>"
                     "<script>document.title='lief'; document.getElementById('p').textContent='lief';</script></body></html>"));
    // Each address asked for is refused by the view itself (the picture, the style sheets, the frame ...).
    EXPECT_TRUE(WaitUntil("the requests refused", [this] { return gui::HtmlViewCountsOf(gadget_).refusedRequests >= 4; }));
    ReadsAs("document.getElementById('remote').complete + ' ' + document.getElementById('remote').naturalWidth", "true 0");
    ReadsAs("document.getElementById('local').complete + ' ' + document.getElementById('local').naturalWidth", "true 0");
    EXPECT_EQ(server.Accepted(), 0);
    EXPECT_EQ(Read("document.title"), "");
    EXPECT_EQ(Read("document.body.innerText.trim()"), "Hallo");
}

// The mail's own pictures are drawn; a part the shown mail does not carry is not served.
TEST_F(HtmlView, TheMailsOwnPicturesAreDrawn) {
    const std::string body = "<p>Bild:</p><img id=own src='cid:bild1@mail.example'><img id=other src='cid:bild2@mail.example'>";
    ASSERT_TRUE(Show(body, {{"bild1@mail.example", "image/png", PngBytes(24, 12)}}));
    ReadsAs("document.getElementById('own').complete + ' ' + document.getElementById('own').naturalWidth + 'x' + "
            "document.getElementById('own').naturalHeight",
            "true 24x12");
    ReadsAs("document.getElementById('other').complete + ' ' + document.getElementById('other').naturalWidth", "true 0");
    EXPECT_EQ(gui::HtmlViewCountsOf(gadget_).partsServed, 1);

    // The next mail has no parts: the picture of the one before is not there for it. The one after
    // names its own picture by the same ID and shows its own.
    ASSERT_TRUE(Show(body));
    ReadsAs("document.getElementById('own').complete + ' ' + document.getElementById('own').naturalWidth", "true 0");
    EXPECT_EQ(gui::HtmlViewCountsOf(gadget_).partsServed, 1);
    ASSERT_TRUE(Show(body, {{"bild1@mail.example", "image/png", PngBytes(10, 30)}}));
    ReadsAs("document.getElementById('own').complete + ' ' + document.getElementById('own').naturalWidth + 'x' + "
            "document.getElementById('own').naturalHeight",
            "true 10x30");
}

// Moving through the mail list, the next mail is given before the engine has drawn it: until it has,
// the view shows no text, never the one before under the next mail's header.
TEST_F(HtmlView, TheTextBeforeIsCoveredWhileTheNextLoads) {
    ASSERT_TRUE(Show("<p>Erste</p>"));
    QWidget* box = gui::QtWidgetOfGadget(gadget_);
    QWidget* view = gui::HtmlViewWidget(gadget_);
    ASSERT_TRUE(box && view);
    const auto viewOnTop = [&] {
        QWidget* at = box->childAt(box->rect().center());
        return at && (at == view || view->isAncestorOf(at));
    };
    EXPECT_TRUE(viewOnTop());
    for (const char* next : {"Zweite", "Dritte"}) {
        gui::SetHtmlGadgetContent(gadget_, std::string("<p>") + next + "</p>", {});
        EXPECT_FALSE(viewOnTop()) << "the text before stands in the view while " << next << " loads";
    }
    ASSERT_TRUE(WaitUntil("the last mail shown", [&] { return gui::HtmlViewShown(gadget_); }));
    EXPECT_TRUE(viewOnTop());
    EXPECT_EQ(Read("document.body.innerText.trim()"), "Dritte");
}

// A picture named in another letter case is the mail's own picture all the same, as the mail parser
// keeps it for the view.
TEST_F(HtmlView, APictureIsFoundWhateverTheCaseOfItsId) {
    ASSERT_TRUE(Show("<img id=upper src='cid:BILD1@Mail.Example'>", {{"bild1@mail.example", "image/png", PngBytes(24, 12)}}));
    ReadsAs("document.getElementById('upper').complete + ' ' + document.getElementById('upper').naturalWidth", "true 24");
}

// Blocks each start a line, as in every browser; plain text wraps at the view's width in its
// fixed-width font.
TEST_F(HtmlView, BlocksAreLinesAndPlainTextWraps) {
    ASSERT_TRUE(Show("<div>foo<div>bar</div>ttt<div>ololo</div>baz</div>"));
    EXPECT_EQ(Read("document.body.innerText"), "foo\nbar\nttt\nololo\nbaz");

    std::string line;
    for (int i = 0; i < 60; ++i) line += "Wort" + std::to_string(i) + " ";
    ASSERT_TRUE(Show("<pre id=t>" + line + "\nkurz</pre>"));
    EXPECT_EQ(Read("String(document.scrollingElement.scrollWidth <= document.scrollingElement.clientWidth)"), "true");
    const std::string lineHeight = Read("String(parseFloat(getComputedStyle(document.getElementById('t')).fontSize))");
    EXPECT_EQ(Read("String(document.getElementById('t').getBoundingClientRect().height > 4 * " + lineHeight + ")"), "true");
    EXPECT_NE(Read("getComputedStyle(document.getElementById('t')).fontFamily").find("monospace"), std::string::npos);
    // A doctype stays first (behind a byte order mark), so that the mail keeps the mode it asks for.
    ASSERT_TRUE(Show("\xEF\xBB\xBF <!DOCTYPE html><html><body><pre id=t>" + line + "</pre></body></html>"));
    EXPECT_EQ(Read("document.compatMode"), "CSS1Compat");
    EXPECT_EQ(Read("String(document.scrollingElement.scrollWidth <= document.scrollingElement.clientWidth)"), "true");
}

// A clicked link goes to the program as the gadget's event; the view stays on the mail, also for a
// link that asks for a new window.
TEST_F(HtmlView, AClickedLinkIsReportedAndNotFollowed) {
    ASSERT_TRUE(Show("<p><a id=same href='https://beispiel.de/a?x=1'>Hier</a></p>"
                     "<p><a id=window target=_blank href='https://beispiel.de/b'>Dort</a></p>"));
    const std::string home = Read("location.href");
    ASSERT_EQ(home.rfind("orvane-mail:", 0), 0u) << home;
    for (const auto& [element, url] : {std::pair<std::string, std::string>{"same", "https://beispiel.de/a?x=1"},
                                       {"window", "https://beispiel.de/b"}}) {
        ASSERT_TRUE(ClickHtmlElement(gadget_, element));
        EXPECT_TRUE(WaitForEvent("the link's event", [this](int kind) {
            return kind == gui::EVENT_GADGET && gui::EventGadget() == gadget_ && gui::EventType() == gui::ET_CHANGE;
        })) << element;
        EXPECT_EQ(gui::GetGadgetItemText(gadget_, 0), url);
        EXPECT_EQ(Read("location.href"), home);
    }
    EXPECT_GE(gui::HtmlViewCountsOf(gadget_).refusedNavigations, 2);
}

namespace {

// Whether an accessible node below root, within a bounded walk, gives the text as its name, value or text.
// The web engine's nodes are classes of its own library whose type information it keeps hidden, so the
// sanitizer's check of their dynamic type cannot tell them from a stray pointer; the walk is left out of it.
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
bool AccessibleTreeHolds(QAccessibleInterface* root, const QString& text) {
    std::vector<std::pair<QAccessibleInterface*, int>> open = {{root, 0}};
    for (int visited = 0; !open.empty() && visited < 20000; ++visited) {
        const auto [node, depth] = open.back();
        open.pop_back();
        if (!node || !node->isValid()) continue;
        QString said = node->text(QAccessible::Name) + "\n" + node->text(QAccessible::Value);
        if (auto* textOf = static_cast<QAccessibleTextInterface*>(node->interface_cast(QAccessible::TextInterface))) said += "\n" + textOf->text(0, textOf->characterCount());
        if (said.contains(text)) return true;
        if (depth >= 64) continue;
        for (int i = node->childCount() - 1; i >= 0; --i) open.push_back({node->child(i), depth + 1});
    }
    return false;
}

}  // namespace

// A screen reader reads a shown mail: its text is in the view's accessible tree once assistive
// technology is active. On Linux the engine builds that tree only when asked before it starts, which
// the toolkit's start does.
TEST_F(HtmlView, AScreenReaderReadsTheShownMail) {
    ASSERT_TRUE(Show("<p>Sehr geehrte Frau Müller,</p><p>anbei die Rechnung Nr. 4711.</p>"));
    QAccessible::setActive(true);   // as when a screen reader connects
    ASSERT_NE(QAccessible::queryAccessibleInterface(gui::HtmlViewWidget(gadget_)), nullptr);
    // The interfaces of the tree are made and dropped as the engine builds it: each look starts anew
    // from the view's, and no node is kept past the events the wait runs.
    EXPECT_TRUE(WaitUntil("the mail's text in the accessible tree", [this] {
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(gui::HtmlViewWidget(gadget_));
        return view && AccessibleTreeHolds(view, "Sehr geehrte Frau Müller") && AccessibleTreeHolds(view, "Rechnung Nr. 4711");
    }));
    QAccessible::setActive(false);
}

// The engine refuses to start its sandbox for root, which is how a fresh machine first starts the
// program: then it runs without the sandbox (our page is local and stays local) and says so once.
TEST(WebViewAsRoot, TheEngineStartsWithoutTheSandboxAndSaysSoOnce) {
    if (geteuid() != 0) GTEST_SKIP() << "only root meets the sandbox's refusal";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orvane-webview-root-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string page = (dir / "seite.html").string();
    std::ofstream(page) << kReadyPage;
    const char* bin = std::getenv("ORVANE_TEST_BIN");
    const std::string binDir =
        bin && *bin ? std::string(bin) : std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    const std::string helper = binDir + "/webview_child";
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    const std::string command =
        "env -u QTWEBENGINE_DISABLE_SANDBOX '" + helper + "' '" + page + "' >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string said = read(err);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read(out) << said;
    EXPECT_EQ(read(out), "42\n42\n");
    const std::string line = "ORVANE: running as root, so the web engine (HTML editor, mail view) runs without its sandbox.";
    const size_t first = said.find(line);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "said more than once";
    std::filesystem::remove_all(dir);
}
