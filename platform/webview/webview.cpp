// The editor view on QtWebEngine. The program's thread waits here while the engine works: the waits
// let Qt deliver its events (the numbered windows still queue theirs for the program's loops) and
// take nothing off the program's queue.
#include "platform/webview/webview.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_internal.h"

namespace webview {

namespace {

using gui::internal::Q;
using gui::internal::S;
using Clock = std::chrono::steady_clock;

// What the page's own script writes to the console for its window: an Escape that reached no menu or
// dialog of the editor, or one that did (the page takes every Escape and tells which), and a change
// the user made to the text (the layer sees no gadget change inside the page).
constexpr const char* kEscapeUntaken = "orvane:escape";
constexpr const char* kEscapeTaken = "orvane:escape-taken";
constexpr const char* kChangedByUser = "orvane:changed";

// Stays on its page: no link, form or script takes it elsewhere, and nothing opens a window.
class EditorPage final : public QWebEnginePage {
public:
    EditorPage(QWebEngineProfile* profile, QObject* parent, const QUrl& home, int window)
        : QWebEnginePage(profile, parent), home_(home), window_(window) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (isMainFrame) {
            if (url.adjusted(QUrl::RemoveFragment) == home_) return true;
            ++refused_;
            return false;
        }
        // The editor writes into frames of its own, which start empty.
        return url.scheme() == "about" || url.isEmpty();
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString& source) override {
        if (QUrl(source).adjusted(QUrl::RemoveFragment) != home_) return;
        if (message == QLatin1String(kEscapeUntaken) || message == QLatin1String(kEscapeTaken))
            gui::internal::PageToldEscape(window_, message == QLatin1String(kEscapeUntaken));
        else if (message == QLatin1String(kChangedByUser)) gui::NoteUserChange(window_);
    }

public:
    int refused() const { return refused_; }

private:
    QUrl home_;
    int window_;
    int refused_ = 0;
};

struct ViewRec {
    QPointer<QWebEngineView> view;
    QPointer<EditorPage> page;
    QPointer<QWebEngineProfile> profile;
};

std::map<int, ViewRec> gViews;

ViewRec* FindView(int window) {
    auto it = gViews.find(window);
    if (it == gViews.end()) return nullptr;
    if (!it->second.view || !it->second.page) {   // the window went and took the view with it
        gViews.erase(it);
        return nullptr;
    }
    return &it->second;
}

enum WaitEnd { WAIT_DONE, WAIT_TIMEOUT, WAIT_STOPPED };

// The wait goes through the GUI layer: a window waiting to be shown (the one the view is for) shows at
// its start, so that what the user types while the page loads reaches it. The deadline is on the
// program's clock (clk::ElapsedMs).
WaitEnd WaitUntil(const std::function<bool()>& done, int64_t deadline, const StopCheck& stop) {
    gui::internal::ShowWindowsDue();
    for (;;) {
        if (done()) return WAIT_DONE;
        if (stop && stop()) return WAIT_STOPPED;
        if (clk::ElapsedMs() >= deadline) return WAIT_TIMEOUT;
        gui::ProcessPendingInput(10);
        if (done()) return WAIT_DONE;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

struct ScriptState {
    bool finished = false;
    QVariant result;
};

// Runs the script and waits for its result; the state outlives an early end of the wait.
WaitEnd Evaluate(ViewRec& rec, const QString& script, QVariant& result, int64_t deadline, const StopCheck& stop) {
    if (!rec.page) return WAIT_TIMEOUT;
    auto state = std::make_shared<ScriptState>();
    rec.page->runJavaScript(script, [state](const QVariant& value) {
        state->result = value;
        state->finished = true;
    });
    const WaitEnd end = WaitUntil([&] { return state->finished; }, deadline, stop);
    if (end == WAIT_DONE) result = state->result;
    return end;
}

std::string ToJson(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return "null";
    QJsonArray wrapper;
    wrapper.append(QJsonValue::fromVariant(value));
    const QByteArray text = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
    return std::string(text.constData() + 1, static_cast<size_t>(text.size() - 2));
}

}  // namespace

std::string OpenView(int window, int x, int y, int width, int height, const std::string& pageFile, int timeoutMs,
                     const StopCheck& stop) {
    gui::internal::PrepareWebEngine();   // when the toolkit was started without it
    CloseView(window);
    QWidget* parent = gui::internal::WindowWidget(window);
    if (!parent) return "Das Fenster " + std::to_string(window) + " gibt es nicht.";
    gui::internal::PrepareWindowForWebEngine(parent, "webview::OpenView");
    const QFileInfo file(Q(pageFile));
    if (!file.isFile()) return "Die Seite \"" + pageFile + "\" fehlt.";
    const QUrl home = QUrl::fromLocalFile(file.absoluteFilePath());

    ViewRec rec;
    rec.profile = new QWebEngineProfile();   // no storage name: nothing is kept on disk
    rec.profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    rec.profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    rec.view = new QWebEngineView(parent);
    rec.view->setProperty(gui::internal::kPageJudgesEscape, true);
    rec.page = new EditorPage(rec.profile, rec.view, home, window);
    QWebEngineSettings* settings = rec.page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    rec.view->setPage(rec.page);
    // The profile must outlive its page: it goes after the view (and the page with it) is gone.
    QPointer<QWebEngineProfile> profile = rec.profile;
    QObject::connect(rec.view, &QObject::destroyed, [profile] {
        if (profile) profile->deleteLater();
    });
    rec.view->setGeometry(x, y, width, height);
    rec.view->show();

    auto outcome = std::make_shared<std::pair<int, std::string>>(0, std::string());   // 1 loaded, -1 failed
    QObject::connect(rec.page, &QWebEnginePage::loadingChanged, [outcome](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) outcome->first = 1;
        else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
            outcome->first = -1;
            outcome->second = S(info.errorString());
        }
    });
    QObject::connect(rec.page, &QWebEnginePage::renderProcessTerminated,
                     [outcome](QWebEnginePage::RenderProcessTerminationStatus, int code) {
                         outcome->first = -1;
                         outcome->second = "Der Prozess der Anzeige endete (" + std::to_string(code) + ").";
                     });
    gViews[window] = rec;
    rec.page->load(home);
    const WaitEnd end = WaitUntil([&] { return outcome->first != 0; }, clk::ElapsedMs() + timeoutMs, stop);
    std::string reason;
    if (end == WAIT_STOPPED) reason = "Abgebrochen.";
    else if (end == WAIT_TIMEOUT) reason = "Die Seite wurde nicht rechtzeitig geladen.";
    else if (outcome->first < 0) reason = outcome->second.empty() ? "Die Seite konnte nicht geladen werden." : outcome->second;
    if (!reason.empty()) CloseView(window);
    return reason;
}

bool HasView(int window) { return FindView(window) != nullptr; }

void SetViewBounds(int window, int x, int y, int width, int height) {
    if (ViewRec* rec = FindView(window)) rec->view->setGeometry(x, y, width, height);
}

bool ViewBounds(int window, int& x, int& y, int& width, int& height) {
    ViewRec* rec = FindView(window);
    if (!rec) return false;
    const QRect r = rec->view->geometry();
    x = r.x();
    y = r.y();
    width = r.width();
    height = r.height();
    return true;
}

void CloseView(int window) {
    auto it = gViews.find(window);
    if (it == gViews.end()) return;
    ViewRec rec = it->second;
    gViews.erase(it);
    if (rec.view) {
        rec.view->hide();
        delete rec.view.data();   // takes the page along; the profile follows later
    } else if (rec.profile) {
        rec.profile->deleteLater();
    }
}

int RefusedNavigations(int window) {
    const auto it = gViews.find(window);
    return it != gViews.end() && it->second.page ? it->second.page->refused() : 0;
}

int RunScript(int window, const std::string& script, std::string& resultJson, int timeoutMs, const StopCheck& stop) {
    resultJson = "null";
    ViewRec* rec = FindView(window);
    if (!rec) return SCRIPT_NO_VIEW;
    const int64_t deadline = clk::ElapsedMs() + timeoutMs;
    // The page says it is ready by its global flag; it is asked again until then.
    for (;;) {
        QVariant ready;
        const WaitEnd end = Evaluate(*rec, "window.orvaneEditorReady === true", ready, deadline, stop);
        if (end == WAIT_STOPPED) return SCRIPT_STOPPED;
        if (end == WAIT_TIMEOUT) return SCRIPT_NOT_READY;
        if (ready.toBool()) break;
        // A pause on the real clock: a manual one stands still while the page is asked again.
        const Clock::time_point pauseEnd = Clock::now() + std::chrono::milliseconds(50);
        if (WaitUntil([pauseEnd] { return Clock::now() >= pauseEnd; }, deadline, stop) == WAIT_STOPPED)
            return SCRIPT_STOPPED;
        rec = FindView(window);
        if (!rec) return SCRIPT_NO_VIEW;
        if (clk::ElapsedMs() >= deadline) return SCRIPT_NOT_READY;
    }
    QVariant result;
    const WaitEnd end = Evaluate(*rec, Q(script), result, deadline, stop);
    if (end == WAIT_STOPPED) return SCRIPT_STOPPED;
    if (end == WAIT_TIMEOUT) return SCRIPT_TIMEOUT;
    resultJson = ToJson(result);
    return SCRIPT_DONE;
}

std::string ParseJsonString(const std::string& json, bool* ok) {
    if (ok) *ok = false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString("[" + json + "]"), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) return "";
    const QJsonValue value = doc.array().at(0);
    if (!value.isString()) return "";
    if (ok) *ok = true;
    return S(value.toString());
}

std::string JsonStringLiteral(const std::string& text) {
    QJsonArray wrapper;
    wrapper.append(Q(text));
    const QByteArray json = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
    std::string literal(json.constData() + 1, static_cast<size_t>(json.size() - 2));
    // Inside a script these two end a line although JSON allows them raw.
    std::string safe;
    for (size_t i = 0; i < literal.size(); ++i) {
        if (literal.compare(i, 3, "\xE2\x80\xA8") == 0) { safe += "\\u2028"; i += 2; }
        else if (literal.compare(i, 3, "\xE2\x80\xA9") == 0) { safe += "\\u2029"; i += 2; }
        else safe += literal[i];
    }
    return safe;
}

}  // namespace webview
