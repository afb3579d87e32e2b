// On a real X server (xcb; the test starts an Xvfb of its own and sets DISPLAY): builds the main
// window as the program does, shows its first mail on the mail page, then opens the compose window
// with its HTML editor. Writes one line per window to argv[1]: its name, the surface type it ends
// with ("opengl" when the engine's drawing reached it through OpenGL, else "raster"/"other") and every
// native window it was given, in order ("main opengl 0x400007 0x40002b"). Exit 0 when both engines
// drew; 1 with the reason on stderr otherwise.
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app_operations.h"
#include "app/entry.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "core/db.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "mail/compose.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "platform/webview/webview.h"
#include "../started_app.h"

namespace {

// Every native window each of our windows is given, as Qt announces it to the widget.
class NativeWindowLog final : public QObject {
public:
    std::map<const QWidget*, std::vector<WId>> ids;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::WinIdChange && object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if (widget->isWindow() && widget->internalWinId() != 0) ids[widget].push_back(widget->internalWinId());
        }
        return false;
    }
};

bool WaitFor(const char* what, const std::function<bool()>& ready) {
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > 120000) {
            std::fprintf(stderr, "waited in vain for %s\n", what);
            return false;
        }
        gui::ProcessPendingInput(20);   // the program's wait shows what it opened
    }
    return true;
}

bool Exposed(int window) {
    QWidget* widget = gui::QtWidgetOfWindow(window);
    return widget && widget->windowHandle() && widget->windowHandle()->isExposed();
}

std::string Line(const char* name, const NativeWindowLog& log, int window) {
    QWidget* widget = gui::QtWidgetOfWindow(window);
    std::string line = name;
    const QWindow* handle = widget ? widget->windowHandle() : nullptr;
    line += !handle                                              ? " none"
            : handle->surfaceType() == QSurface::OpenGLSurface ? " opengl"
            : handle->surfaceType() == QSurface::RasterSurface ? " raster"
                                                               : " other";
    const auto found = log.ids.find(widget);
    if (found != log.ids.end())
        for (WId id : found->second) {
            char text[32];
            std::snprintf(text, sizeof text, " 0x%llx", static_cast<unsigned long long>(id));
            line += text;
        }
    return line + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    gui::Init(argc, argv);
    NativeWindowLog log;
    qApp->installEventFilter(&log);

    std::optional<started_app::FreshDataFolder> data;
    data.emplace("orvane-web-surface");
    if (data->root.empty()) return 1;
    const started_app::ScopedAppData appData(data->root);
    std::filesystem::current_path(started_app::RunDir());
    clk::SetManual(100000, clk::MakeDate(2024, 5, 17, 10, 0, 0));   // no splash wait
    InitGlobalState();
    gDispatch.CreateSampleData = [] { return 0; };
    InitApp();
    gMailEditorTimeoutMs = 120000;

    // The main window as the program shows it; then the user opens the mail page and a mail.
    BuildMainWindow();
    if (!WaitFor("the main window on the screen", [] { return Exposed(WIN_MAIN); })) return 1;
    gDispatch.ShowPage(GAD_PAGE_MAIL);
    MailData mail;
    mail.bodyHTML = "<p>Die erste E-Mail</p>";
    ShowMailBody(GAD_MAIL_BODY, mail);
    if (!WaitFor("the first mail", [] { return gui::HtmlViewShown(GAD_MAIL_BODY); })) return 1;
    if (!WaitFor("the main window on the screen", [] { return Exposed(WIN_MAIN); })) return 1;

    // The compose window of an account, with its editor (the account reaches no server: port 9).
    if (!DB_Update(gDB,
                   "INSERT INTO mail_accounts (name, imap_server, imap_port, login, pass, useSSL, altInboxName, "
                   "altOutBoxName, isActive, useSMTP, SMTPHost, SMTPUser, SMTPPass, SMTPPort, SMTPSSL, SMTPTLS, "
                   "SMTPDisplayName, HTMLTemplateFile, HTMLTemplateFileResponse, copy2imap) VALUES "
                   "('Büro', 'localhost', 9, 'buero', '', 1, 'INBOX', 'Sent', 0, 0, 'localhost', 'buero', '', 9, 1, 0, "
                   "'Büro', '', '', 0);",
                   {}))
        return 1;
    LoadMailAccountList(1);
    if (OpenMailComposeWindow(DB_LastInsertID(gDB)) != 1 || !webview::HasView(gMailComposeWindow)) {
        std::fputs("the compose window did not open its editor\n", stderr);
        return 1;
    }
    const int compose = gMailComposeWindow;
    if (!WaitFor("the compose window on the screen", [compose] { return Exposed(compose); })) return 1;

    std::ofstream(argv[1], std::ios::binary) << Line("main", log, WIN_MAIN) << Line("compose", log, compose);
    data.reset();
    std::fflush(nullptr);
    std::_Exit(0);   // nothing else to keep: the engine's processes end with this one
}
