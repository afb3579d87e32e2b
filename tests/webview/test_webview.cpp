// The editor view: its waits, what the page may not do, the JSON helpers; and the read-only HTML view
// of the GUI layer, which must load nothing a received mail points at.
#include <gtest/gtest.h>

#include <QImage>
#include <QTextBrowser>
#include <QTextDocument>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_internal.h"
#include "platform/webview/webview.h"
#include "../support/gui_wait.h"
#include "loopback_listener.h"

namespace {

using Clock = std::chrono::steady_clock;

class WebView : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("orvane-webview-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        window_ = gui::OpenWindow(gui::ANY, 0, 0, 500, 400, "Test", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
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

TEST_F(WebView, WaitForAPageNeverReadyEndsAtItsLimitOrAtAClose) {
    ASSERT_EQ(webview::OpenView(window_, 0, 0, 300, 200, Page("never.html", "<html><body>kein Editor</body></html>"),
                                10000, nullptr),
              "");
    std::string json;
    const auto start = Clock::now();
    EXPECT_EQ(webview::RunScript(window_, "1", json, 1500, [this] { return CloseQueued(); }), webview::SCRIPT_NOT_READY);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1400));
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

TEST_F(WebView, MailBodyViewLoadsNothing) {
    const std::string image = (dir_ / "hoch.png").string();
    QImage tall(10, 600, QImage::Format_RGB32);
    tall.fill(Qt::red);
    ASSERT_TRUE(tall.save(QString::fromStdString(image)));
    LoopbackListener server;
    gui::UseGadgetList(window_);
    const int gadget = gui::HtmlGadget(gui::ANY, 0, 0, 400, 300);
    auto* browser = qobject_cast<QTextBrowser*>(gui::internal::PeekGadget(gadget)->widget());
    ASSERT_NE(browser, nullptr);
    const std::string body = "<p>Hallo</p><img src='http://127.0.0.1:" + std::to_string(server.port) +
                             "/pixel.png'><img src='file://" + image +
                             "'><img src='" + image + "'><script>document.title='lief'</script>";
    gui::SetGadgetText(gadget, body);
    // Laid out, the text asks for its three images; the view answers each itself, fetching nothing.
    EXPECT_TRUE(WaitUntil("the view's answer to the three images", [&] {
        browser->document()->size();
        return gui::internal::HtmlResourcesAnswered(gadget) >= 3;
    }));
    EXPECT_EQ(server.Accepted(), 0);
    // A loaded 600 pixel image would make the document at least that tall.
    EXPECT_LT(browser->document()->size().height(), 300);
    EXPECT_EQ(browser->documentTitle().toStdString(), "");
}

// The engine refuses to start its sandbox for root, which is how a fresh machine first starts the
// program: then it runs without the sandbox (our page is local and stays local) and says so once.
TEST(WebViewAsRoot, TheEditorStartsWithoutTheSandboxAndSaysSoOnce) {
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
    const std::string line = "ORVANE: running as root, so the HTML editor runs without the web engine's sandbox.";
    const size_t first = said.find(line);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "said more than once";
    std::filesystem::remove_all(dir);
}
