// The HTML view gadget: received mail drawn by the browser engine, closed to the world. The page is
// served by the gadget itself under a scheme of ours, the mail's own parts under "cid:"; every other
// request is refused before it leaves the engine, and no host name is looked up. No script runs, the
// page loads once and nothing navigates (a clicked link is reported to the program), no window opens,
// no plug-in loads. The engine starts with the first text
// shown, and each gadget keeps its one view for every later text.
#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QGridLayout>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_qt.h"
#include "platform/process/process.h"

namespace gui {
using namespace internal;

namespace {

const QByteArray kPageScheme = "orvane-mail";
const QByteArray kPartScheme = "cid";

// Before the mail's own markup: the engine looks up the host of every link once a page switches its
// prefetching on, whatever the settings say, and a page that said "off" first cannot switch it on
// again. Plain text comes as <pre>: it wraps at the view's width and keeps its fixed-width font.
const QByteArray kPageHead =
    "<meta http-equiv=\"x-dns-prefetch-control\" content=\"off\"><meta charset=\"utf-8\">"
    "<style>pre{white-space:pre-wrap;overflow-wrap:break-word}</style>";

// The engine tells that a page has loaded a frame or two before it draws it: the cover stays that long.
constexpr int kCoverAfterLoadMs = 100;

// What a gadget shows and what its engine did; shared with the engine's objects, which may outlive
// the gadget by a moment.
struct ViewState {
    const GadgetImpl* owner = nullptr;   // nullptr once the gadget is gone
    int serial = 0;
    QUrl home;        // the page of the text shown
    QUrl loading;     // the page the gadget asked the engine for and the engine has not yet started
    QByteArray page;
    std::vector<HtmlPart> parts;
    std::string lastLink;
    int loadedSerial = 0;
    int refusedRequests = 0;
    int refusedNavigations = 0;
    int partsServed = 0;
    int pagesServed = 0;
};
using State = std::shared_ptr<ViewState>;

// The text as the page served: our head goes behind a doctype, so that the mail keeps its mode.
QByteArray PageBytes(const std::string& html) {
    QByteArray page = QByteArray::fromStdString(html);
    qsizetype at = page.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < page.size() && std::isspace(static_cast<unsigned char>(page[at]))) ++at;
    if (page.mid(at, 9).toLower() == "<!doctype") {
        const qsizetype end = page.indexOf('>', at);
        at = end < 0 ? page.size() : end + 1;
    } else {
        at = 0;
    }
    return page.insert(at, kPageHead);
}

// Where the shown text's part of that ID (as the "cid:" address wrote it) is served.
QUrl PartUrl(const ViewState& state, const QString& encodedId) {
    return QUrl(QString::fromLatin1(kPageScheme) + "://part-" + QString::number(state.serial) + "/" + encodedId);
}

void ReportLink(const State& state, const QUrl& url) {
    state->lastLink = S(url.toString(QUrl::FullyEncoded));
    if (state->owner && state->owner->number > 0) PostGadgetEvent(state->owner->number, ET_CHANGE);
}

// Only our two schemes pass; everything else (network, files, data of other kinds) is refused.
class RefuseTheWorld final : public QWebEngineUrlRequestInterceptor {
public:
    RefuseTheWorld(QObject* parent, State state) : QWebEngineUrlRequestInterceptor(parent), state_(std::move(state)) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QByteArray scheme = info.requestUrl().scheme().toLatin1();
        if (scheme == kPageScheme || scheme == kPartScheme) return;
        info.block(true);
        ++state_->refusedRequests;
    }

private:
    State state_;
};

// Serves the page of the text shown and the parts it was given with, nothing else.
class ServeShown final : public QWebEngineUrlSchemeHandler {
public:
    ServeShown(QObject* parent, State state) : QWebEngineUrlSchemeHandler(parent), state_(std::move(state)) {}
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QUrl url = job->requestUrl();
        if (job->requestMethod() != "GET") return job->fail(QWebEngineUrlRequestJob::RequestDenied);
        if (url.scheme().toLatin1() == kPartScheme) {
            // The engine keeps what such an address gave for as long as its process lives, and the next
            // mail may name a part of the same ID: it goes on to an address of the shown mail alone.
            if (!find(S(url.path(QUrl::FullyDecoded)))) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return job->redirect(PartUrl(*state_, url.path(QUrl::FullyEncoded)));
        }
        if (url == state_->home) {
            ++state_->pagesServed;
            return reply(job, "text/html", state_->page);
        }
        if (url.host() == PartUrl(*state_, "").host())
            if (const HtmlPart* part = find(S(url.path(QUrl::FullyDecoded).mid(1)))) {
                ++state_->partsServed;
                return reply(job, part->mimeType.empty() ? "application/octet-stream" : QByteArray::fromStdString(part->mimeType),
                             QByteArray::fromStdString(part->bytes));
            }
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }

private:
    // Content-IDs are matched without regard to ASCII case, as the mail's pictures were chosen.
    const HtmlPart* find(const std::string& id) const {
        const QByteArray wanted = QByteArray::fromStdString(id).toLower();
        for (const HtmlPart& part : state_->parts)
            if (QByteArray::fromStdString(part.contentId).toLower() == wanted) return &part;
        return nullptr;
    }
    static void reply(QWebEngineUrlRequestJob* job, const QByteArray& type, const QByteArray& bytes) {
        auto* buffer = new QBuffer(job);
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        job->reply(type, buffer);
    }
    State state_;
};

// A page the engine asks for when a link wants a new window: it never shows, hands the link's address
// to the program like any clicked link and goes.
class LinkCatcher final : public QWebEnginePage {
public:
    LinkCatcher(QWebEngineProfile* profile, QObject* parent, State state)
        : QWebEnginePage(profile, parent), state_(std::move(state)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override {
        if (!done_ && type != NavigationTypeFormSubmitted) ReportLink(state_, url);
        done_ = true;
        ++state_->refusedNavigations;
        deleteLater();
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    State state_;
    bool done_ = false;
};

class MailPage final : public QWebEnginePage {
public:
    MailPage(QWebEngineProfile* profile, QObject* parent, State state)
        : QWebEnginePage(profile, parent), state_(std::move(state)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        // Each text's page loads once, when the gadget asks for it: no refresh, redirect or form of
        // the page's own loads it again (each load is served on this thread) or leaves it blank.
        if (isMainFrame && type == NavigationTypeTyped && url == state_->loading) {
            state_->loading.clear();
            return true;
        }
        // A clicked link to an anchor of the page shown scrolls there.
        if (isMainFrame && type == NavigationTypeLinkClicked && url.hasFragment() &&
            url.adjusted(QUrl::RemoveFragment) == state_->home)
            return true;
        if (type == NavigationTypeLinkClicked) ReportLink(state_, url);
        ++state_->refusedNavigations;
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return new LinkCatcher(profile(), this, state_); }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    State state_;
};

void CloseTheEngine(QWebEngineSettings* settings) {
    using S = QWebEngineSettings;
    for (S::WebAttribute off :
         {S::JavascriptEnabled, S::JavascriptCanOpenWindows, S::JavascriptCanAccessClipboard, S::JavascriptCanPaste,
          S::LocalStorageEnabled, S::LocalContentCanAccessRemoteUrls, S::LocalContentCanAccessFileUrls,
          S::HyperlinkAuditingEnabled, S::ErrorPageEnabled, S::PluginsEnabled, S::FullScreenSupportEnabled,
          S::ScreenCaptureEnabled, S::WebGLEnabled, S::Accelerated2dCanvasEnabled, S::AutoLoadIconsForPage,
          S::TouchIconsEnabled, S::FocusOnNavigationEnabled, S::AllowRunningInsecureContent,
          S::AllowGeolocationOnInsecureOrigins, S::AllowWindowActivationFromJavaScript, S::DnsPrefetchEnabled,
          S::PdfViewerEnabled, S::NavigateOnDropEnabled})
        settings->setAttribute(off, false);
    settings->setAttribute(S::AutoLoadImages, true);   // the mail's own parts; the rest is refused
    settings->setAttribute(S::PlaybackRequiresUserGesture, true);
    settings->setAttribute(S::WebRTCPublicInterfacesOnly, true);
}

class HtmlGadgetImpl final : public LinkedGadget {
public:
    explicit HtmlGadgetImpl(const std::string& html)
        : box_(new QWidget), cover_(new QWidget(box_)), state_(std::make_shared<ViewState>()) {
        state_->owner = this;
        auto* layout = new QGridLayout(box_);
        layout->setContentsMargins(0, 0, 0, 0);
        // The cover lies over the view while the engine loads the next text, which it draws later than
        // the program draws what stands around it: no text shows beside the header of another.
        cover_->setAutoFillBackground(true);
        cover_->setBackgroundRole(QPalette::Base);
        cover_->hide();
        layout->addWidget(cover_, 0, 0);
        show(html, {});
    }
    ~HtmlGadgetImpl() override {
        state_->owner = nullptr;
        DeleteIfOrphan(box_);
    }

    QWidget* widget() override { return box_; }
    void applyFont(const QFont& font) override {
        box_->setFont(font);
        font_ = font;
        if (page_) applyFontToPage();
    }
    void setText(const std::string& html) override { show(html, {}); }
    std::string text() override { return html_; }
    std::string itemText(int item, int) override {
        if (item != 0) {
            unsupported("GetGadgetItemText");
            return "";
        }
        return state_->lastLink;
    }

    void show(const std::string& html, std::vector<HtmlPart> parts) {
        html_ = html;
        state_->parts = std::move(parts);
        state_->page = PageBytes(html);
        ++state_->serial;
        state_->home = QUrl(QString::fromLatin1(kPageScheme) + "://mail/" + QString::number(state_->serial));
        if (!page_ && html.empty()) {   // the engine starts with the first text
            state_->loadedSerial = state_->serial;
            return;
        }
        if (!page_) makeView();
        state_->loading = state_->home;
        if (cover_) {
            cover_->show();
            cover_->raise();
        }
        page_->load(state_->home);
    }

    const State& state() const { return state_; }
    QWebEnginePage* page() { return page_; }
    bool covered() const { return cover_ && cover_->isVisible(); }
    QWebEngineView* view() { return view_; }

private:
    void makeView() {
        auto* profile = new QWebEngineProfile();   // no storage name: nothing is kept on disk
        profile->setHttpCacheType(QWebEngineProfile::NoCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setSpellCheckEnabled(false);
        profile->setUrlRequestInterceptor(new RefuseTheWorld(profile, state_));
        auto* schemes = new ServeShown(profile, state_);
        profile->installUrlSchemeHandler(kPageScheme, schemes);
        profile->installUrlSchemeHandler(kPartScheme, schemes);
        view_ = new QWebEngineView(box_);
        page_ = new MailPage(profile, view_, state_);
        CloseTheEngine(page_->settings());
        view_->setPage(page_);
        // The profile must outlive its page: it goes after the view, and the page with it, is gone.
        QPointer<QWebEngineProfile> owned = profile;
        QObject::connect(view_, &QObject::destroyed, [owned] {
            if (owned) owned->deleteLater();
        });
        view_->setAcceptDrops(false);
        view_->setContextMenuPolicy(Qt::ActionsContextMenu);
        view_->addAction(page_->action(QWebEnginePage::Copy));
        view_->addAction(page_->action(QWebEnginePage::SelectAll));
        State state = state_;
        QPointer<QWidget> cover = cover_;
        link(QObject::connect(page_, &QWebEnginePage::loadingChanged, [state, cover](const QWebEngineLoadingInfo& info) {
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus || info.url() != state->home) return;
            state->loadedSerial = state->serial;
            if (!cover) return;
            QTimer::singleShot(kCoverAfterLoadMs, cover, [cover, state, serial = state->serial] {
                if (cover && state->serial == serial) cover->hide();
            });
        }));
        if (font_) applyFontToPage();
        static_cast<QGridLayout*>(box_->layout())->addWidget(view_, 0, 0);
        if (cover_) cover_->raise();
    }
    void applyFontToPage() {
        QWebEngineSettings* settings = page_->settings();
        settings->setFontFamily(QWebEngineSettings::StandardFont, font_->family());
        settings->setFontFamily(QWebEngineSettings::SansSerifFont, font_->family());
        // Points to CSS pixels (96 per inch).
        const int pixels = font_->pixelSize() > 0 ? font_->pixelSize() : static_cast<int>(std::lround(font_->pointSizeF() * 4 / 3));
        if (pixels > 0) {
            settings->setFontSize(QWebEngineSettings::DefaultFontSize, pixels);
            settings->setFontSize(QWebEngineSettings::DefaultFixedFontSize, pixels);
        }
    }

    QPointer<QWidget> box_;
    QPointer<QWidget> cover_;
    QPointer<QWebEngineView> view_;
    QPointer<QWebEnginePage> page_;
    State state_;
    std::string html_;
    std::optional<QFont> font_;
};

HtmlGadgetImpl* HtmlImpl(int gadget, const char* operation) {
    auto* impl = dynamic_cast<HtmlGadgetImpl*>(operation ? FindGadget(gadget, operation) : PeekGadget(gadget));
    if (!impl && operation) std::fprintf(stderr, "gui: %s: gadget %d is no HTML view\n", operation, gadget);
    return impl;
}

}  // namespace

void internal::PrepareWebEngine() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The engine shares its GL contexts with the toolkit; Qt wants this before the application object.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        // The engine reads its switches from the environment when it starts. They are set for this
        // program alone: a browser the user opens from here, built on the same engine, gets none.
        auto forEngine = [](const char* name, const std::string& value) {
            if (!proc::SetOwnEnvironmentVariable(name, value))
                std::fprintf(stderr, "ORVANE: the web engine's switch %s could not be set.\n", name);
        };
        // The engine builds the accessibility tree of a page on Linux only when asked before it starts:
        // a screen reader reads the mail's text.
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
            forEngine("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
        // The engine will not start its sandbox for root (a fresh machine starts the program so): then
        // it runs without, and we say so once.
        if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
            forEngine("QTWEBENGINE_DISABLE_SANDBOX", "1");
            std::fputs("ORVANE: running as root, so the web engine (HTML editor, mail view) runs without its sandbox.\n",
                       stderr);
        }
        // No name is looked up for any page, mail or editor: a mail's frame that switches the engine's
        // link prefetching on would tell the name server, and so its sender, that the mail was
        // opened. The mail view refuses every address outside the mail, and the editor's local page
        // may not reach remote ones, so no page needs a name. Behind the flags the user set: it holds.
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        flags += (flags.isEmpty() ? "" : " ") + QByteArray("--host-resolver-rules=\"MAP * ~NOTFOUND\"");
        forEngine("QTWEBENGINE_CHROMIUM_FLAGS", flags.toStdString());
        // Every mail's page has the one origin, so that the next mail is drawn by the same process.
        QWebEngineUrlScheme page(kPageScheme);
        page.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        QWebEngineUrlScheme::registerScheme(page);
        QWebEngineUrlScheme part(kPartScheme);
        part.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(part);
    });
}

int HtmlGadget(int number, int x, int y, int width, int height, const std::string& html) {
    QWidget* parent = CurrentParentWidget("HtmlGadget");
    if (!parent) return 0;
    PrepareWindowForWebEngine(parent, "HtmlGadget");
    return RegisterGadget(number, GK_HTML, std::make_unique<HtmlGadgetImpl>(html), x, y, width, height);
}

void SetHtmlGadgetContent(int number, const std::string& html, std::vector<HtmlPart> parts) {
    if (HtmlGadgetImpl* impl = HtmlImpl(number, "SetHtmlGadgetContent")) impl->show(html, std::move(parts));
}

bool HtmlViewShown(int gadget) {
    HtmlGadgetImpl* impl = HtmlImpl(gadget, nullptr);
    return impl && impl->state()->loadedSerial == impl->state()->serial && !impl->covered();
}

HtmlViewCounts HtmlViewCountsOf(int gadget) {
    HtmlGadgetImpl* impl = HtmlImpl(gadget, nullptr);
    if (!impl) return {};
    const ViewState& state = *impl->state();
    return {state.refusedRequests, state.refusedNavigations, state.partsServed, state.pagesServed};
}

bool HtmlViewRunScript(int gadget, const std::string& script, std::function<void(const std::string&)> done) {
    HtmlGadgetImpl* impl = HtmlImpl(gadget, nullptr);
    if (!impl || !impl->page()) return false;
    // In a world of its own: the page's scripts stay off, this one reads the page as laid out.
    impl->page()->runJavaScript(Q(script), QWebEngineScript::ApplicationWorld,
                                [done = std::move(done)](const QVariant& value) { done(S(value.toString())); });
    return true;
}

QWidget* HtmlViewWidget(int gadget) {
    HtmlGadgetImpl* impl = HtmlImpl(gadget, nullptr);
    return impl ? impl->view() : nullptr;
}

}  // namespace gui
