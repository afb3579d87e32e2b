// On a real X server under a window manager (the parent test starts Xvfb and openbox and sets DISPLAY
// and QT_QPA_PLATFORM=xcb): a window that the program opens right before work that takes no events is
// on screen while that work runs: mapped, taken on by the window manager and drawn. A watcher thread
// reads the X server on a connection of its own while the interface thread works, and holds the work
// until it has looked (or its bound has passed).
// argv[1]: "splash" (the start-up, held while it opens the databases; APPDATA names a data folder
// whose databases exist) or "imap" ("Teste Zugang" against a server that accepts and never answers);
// argv[2]: the file that receives the requesters shown (answered with OK); argv[3]: the program's
// runnable tree, its current directory. Exit code 0 when the window was seen; what failed goes to
// standard error.
#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/entry.h"
#include "app/images.h"
#include "app/startup.h"
#include "child_output.h"
#include "core/numbers/gadgets_mail_settings.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "loopback_listener.h"
#include "mail/mail.h"
#include "platform/gui/gui.h"

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// What the X server holds of one window.
struct Look {
    bool viewable = false;
    bool managed = false;   // WM_STATE NormalState: the window manager has taken it on
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // 0x00RRGGBB, row by row
};

class XView {
public:
    XView() : connection_(xcb_connect(nullptr, nullptr)) {
        if (!xcb_connection_has_error(connection_)) root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~XView() { xcb_disconnect(connection_); }
    XView(const XView&) = delete;
    XView& operator=(const XView&) = delete;

    bool Usable() const { return root_ != 0; }

    // A window whose title (_NET_WM_NAME) begins with title, below the window manager's frames; 0 when none.
    xcb_window_t Find(const std::string& title) { return FindBelow(root_, title, 0); }

    Look LookAt(xcb_window_t window) {
        Look look;
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr), &std::free);
        look.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        const std::string state = Property(window, "WM_STATE");
        look.managed = state.size() >= 4 && state[0] == 1;
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr),
                                                 &std::free);
        if (!look.viewable || !geometry || geometry->depth != 24) return look;
        Reply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width,
                                              geometry->height, ~0u),
                                nullptr),
            &std::free);
        const size_t count = (size_t)geometry->width * geometry->height;
        if (!image || (size_t)xcb_get_image_data_length(image.get()) < count * 4) return look;
        look.width = geometry->width;
        look.height = geometry->height;
        look.pixels.resize(count);
        std::memcpy(look.pixels.data(), xcb_get_image_data(image.get()), count * 4);
        for (uint32_t& pixel : look.pixels) pixel &= 0xFFFFFF;
        return look;
    }

private:
    std::string Property(xcb_window_t window, const char* name) {
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, (uint16_t)std::strlen(name), name), nullptr),
            &std::free);
        if (!atom) return {};
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                   nullptr),
            &std::free);
        if (!reply) return {};
        const int bytes = xcb_get_property_value_length(reply.get());
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())), (size_t)std::max(bytes, 0));
    }

    xcb_window_t FindBelow(xcb_window_t parent, const std::string& title, int depth) {
        if (depth > 3) return 0;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr),
                                           &std::free);
        if (!tree) return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (Property(children[i], "_NET_WM_NAME").rfind(title, 0) == 0) return children[i];
            if (const xcb_window_t found = FindBelow(children[i], title, depth + 1)) return found;
        }
        return 0;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

int gFailures = 0;

void Fail(const std::string& what) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++gFailures;
}

// Watches on a thread of its own, from before the work starts: once the work is under way (working()),
// looks for the window until it is mapped, taken on and drawn (drawn() says so of its pixels), at most
// 15 s (the work is held no longer than 20 s), then calls release() to let the work end, and keeps
// what it saw last.
class Watcher {
public:
    Watcher(std::string title, std::function<bool()> working, std::function<bool(const Look&)> drawn,
            std::function<void()> release)
        : title_(std::move(title)), working_(std::move(working)), drawn_(std::move(drawn)), release_(std::move(release)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~Watcher() {
        if (thread_.joinable()) thread_.join();
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // After the work: what was seen while it ran.
    void Report() {
        thread_.join();
        if (!sawWork_) return Fail("the work of \"" + title_ + "\" did not get under way within 15 s");
        if (!found_) return Fail("\"" + title_ + "\" was never on the X server while the work ran");
        if (!last_.viewable) Fail("\"" + title_ + "\" was not mapped while the work ran");
        if (!last_.managed) Fail("\"" + title_ + "\" was not taken on by the window manager while the work ran");
        if (!seenDrawn_) Fail("\"" + title_ + "\" was not drawn while the work ran");
    }

private:
    void Run() {
        XView x;
        if (!x.Usable()) {
            release_();
            return;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            if (!working_()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));   // paces the look at the work
                continue;
            }
            sawWork_ = true;
            if (const xcb_window_t window = x.Find(title_)) {
                found_ = true;
                last_ = x.LookAt(window);
                seenDrawn_ = last_.viewable && last_.managed && drawn_(last_);
                if (seenDrawn_) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));   // paces the reads of the server
        }
        release_();
    }

    std::string title_;
    std::function<bool()> working_;
    std::function<bool(const Look&)> drawn_;
    std::function<void()> release_;
    bool sawWork_ = false, found_ = false, seenDrawn_ = false;
    Look last_;
    std::thread thread_;
};

bool Dark(uint32_t pixel) { return ((pixel >> 16) & 0xFF) < 100 && ((pixel >> 8) & 0xFF) < 100 && (pixel & 0xFF) < 100; }

// A line of dark text on white, as the information window draws it.
bool TextOnWhite(const Look& look) {
    size_t white = 0, dark = 0;
    for (uint32_t pixel : look.pixels) {
        if (pixel == 0xFFFFFF) ++white;
        else if (Dark(pixel)) ++dark;
    }
    return !look.pixels.empty() && white * 2 > look.pixels.size() && dark >= 20;
}

// The splash picture's pixels as the toolkit holds them (0x00RRGGBB).
std::vector<uint32_t> SplashPixels(int& width, int& height) {
    std::vector<uint32_t> pixels;
    if (!LoadSplashImage() || !gui::StartDrawing(gui::ImageOutput(IMG_SPLASH))) return pixels;
    width = gui::OutputWidth();
    height = gui::OutputHeight();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int64_t colour = gui::Point(x, y);
            pixels.push_back((uint32_t)((gui::Red(colour) << 16) | (gui::Green(colour) << 8) | gui::Blue(colour)));
        }
    gui::StopDrawing();
    return pixels;
}

// The start-up: the splash is on screen with its picture while the main database is held locked by
// another connection, as a busy database or a slow disk holds the start.
void SplashWhileTheDatabasesOpen(const std::string& requesters) {
    int width = 0, height = 0;
    const std::vector<uint32_t> picture = SplashPixels(width, height);
    if (picture.empty()) return Fail("no splash picture");
    const char* appData = std::getenv("APPDATA");
    const std::string database = std::string(appData ? appData : "") + "/OrVaNe/OrVaNeDatenbank.db";
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(raw, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        return Fail("the database " + database + " could not be locked");
    }
    std::atomic<sqlite3*> holder{raw};
    const auto shows = [&picture, width, height](const Look& look) {
        if (look.width != width || look.height != height) return false;
        size_t same = 0;
        for (size_t i = 0; i < picture.size(); ++i) same += look.pixels[i] == picture[i];
        return same * 10 >= picture.size() * 9;
    };
    // Until the lock goes, the start cannot have opened the databases.
    Watcher watcher("OrVaNe Laden", [] { return true; }, shows, [&holder] {
        if (sqlite3* db = holder.exchange(nullptr)) {
            sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
    });
    child_output::LogRequestersAnsweringOk(requesters);
    InitGlobalState();
    InitApp();
    watcher.Report();
}

// "Teste Zugang" in the mail account form against a server that accepts and never answers: the
// information window is on screen with its text while the program waits for the server.
void TestZugangWhileTheServerIsSilent(const std::string& requesters) {
    child_output::LogRequestersAnsweringOk(requesters);
    gui::LoadFont(FONT_10, "Verdana", 10);
    gui::OpenWindow(WIN_MAIL_SETTINGS, 100, 100, 680, 470, "E-Mail Einstellungen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::StringGadget(GAD_MAILSET_IMAP_SERVER, 10, 10, 200, 22, "127.0.0.1");
    gui::StringGadget(GAD_MAILSET_IMAP_PORT, 10, 40, 200, 22, "");
    gui::StringGadget(GAD_MAILSET_LOGIN, 10, 70, 200, 22, "testuser");
    gui::StringGadget(GAD_MAILSET_PASS, 10, 100, 200, 22, "secret");
    gui::CheckBoxGadget(GAD_MAILSET_SSL, 10, 130, 200, 22, "SSL");
    gui::SetGadgetState(GAD_MAILSET_SSL, 1);
    auto silent = std::make_unique<LoopbackListener>();
    gui::SetGadgetText(GAD_MAILSET_IMAP_PORT, std::to_string(silent->port));
    gMailTimeoutSeconds = 60;   // only the watcher ends the wait, by closing the listener
    gui::WaitWindowEvent(0);    // the form is shown, as the user's click finds it
    std::atomic<LoopbackListener*> listening{silent.get()};
    // The program waits for the server once its connection waits, unanswered, to be taken.
    const auto waitsForTheServer = [fd = silent->fd] {
        pollfd pending{fd, POLLIN, 0};
        return poll(&pending, 1, 0) == 1;
    };
    Watcher watcher("Teste Zugang", waitsForTheServer, TextOnWhite, [&listening] {
        // Closing the listener resets the connection it holds unanswered.
        if (LoopbackListener* l = listening.exchange(nullptr)) {
            close(l->fd);
            l->fd = -1;
        }
    });
    TestImapSettings();
    watcher.Report();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || chdir(argv[3]) != 0) return 64;
    gui::Init(argc, argv);
    const std::string mode = argv[1];
    const std::string requesters = argv[2];
    if (mode == "splash") SplashWhileTheDatabasesOpen(requesters);
    else if (mode == "imap") TestZugangWhileTheServerIsSilent(requesters);
    else return 64;
    if (mode == "splash") EndProgram(gFailures == 0 ? EXIT_CODE_OK : EXIT_CODE_FAILURE);
    return gFailures == 0 ? 0 : 1;
}
