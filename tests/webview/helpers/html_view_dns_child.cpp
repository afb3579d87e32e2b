// Shows a mail with a name server of its own and prints every name the server was asked for, one
// "frage <name>" line each, in the order asked. It first takes a network and a /etc/resolv.conf of its
// own (root only), so that every lookup of this process and of the engine's processes reaches the
// server on 127.0.0.1:53, which answers each "no such name".
//   html_view_dns_child bare <mail> <name>...  a plain engine view shows the mail; ends once every
//                                              name given was asked (or after its bound)
//   html_view_dns_child view <mail>             the program's HTML view shows the mail; once a frame of
//                                              it asked to go elsewhere, the helper asks for
//                                              "kontrolle.example" itself and ends
// Exit 0 when it ran, 77 (with the reason) when it could not have a network of its own, 1 otherwise.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"

namespace {

constexpr int kNoNamespace = 77;

std::mutex gAskedMutex;
std::vector<std::string> gAsked;

std::vector<std::string> Asked() {
    std::lock_guard<std::mutex> lock(gAskedMutex);
    return gAsked;
}

// A network with only "lo", up, and a resolv.conf naming 127.0.0.1; "" or why not.
std::string OwnNetwork() {
    if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) return std::string("unshare: ") + std::strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mount --make-rprivate /: ") + std::strerror(errno);
    char path[] = "/tmp/orvane-resolv-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return std::string("mkstemp: ") + std::strerror(errno);
    const char text[] = "nameserver 127.0.0.1\noptions attempts:1\n";
    const bool written = write(fd, text, sizeof text - 1) == static_cast<ssize_t>(sizeof text - 1);
    close(fd);
    const bool bound = written && mount(path, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    const int error = errno;
    unlink(path);
    if (!bound) return std::string("mount --bind over /etc/resolv.conf: ") + std::strerror(error);
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq lo{};
    std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = s >= 0 && ioctl(s, SIOCGIFFLAGS, &lo) == 0 && ((lo.ifr_flags |= IFF_UP), ioctl(s, SIOCSIFFLAGS, &lo) == 0);
    if (s >= 0) close(s);
    if (!up) return std::string("lo up: ") + std::strerror(errno);
    return "";
}

// The question's name ("a.b.example"); false for a message too short or malformed.
bool QuestionName(const unsigned char* message, size_t size, std::string& name) {
    size_t at = 12;
    name.clear();
    while (at < size && message[at] != 0) {
        const size_t length = message[at];
        if (length > 63 || at + 1 + length > size || name.size() > 255) return false;
        if (!name.empty()) name += '.';
        name.append(reinterpret_cast<const char*>(message) + at + 1, length);
        at += 1 + length;
    }
    return at < size && !name.empty();
}

// Answers every question on 127.0.0.1:53 "no such name" and notes its name; runs until the process ends.
bool StartNameServer() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::printf("kein Namensserver: %s\n", std::strerror(errno));
        return false;
    }
    std::thread([fd] {
        unsigned char message[1500];
        for (;;) {
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const ssize_t size = recvfrom(fd, message, sizeof message, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (size < 12) continue;
            std::string name;
            if (!QuestionName(message, static_cast<size_t>(size), name)) continue;
            {
                std::lock_guard<std::mutex> lock(gAskedMutex);
                gAsked.push_back(name);
            }
            message[2] = static_cast<unsigned char>(0x80 | (message[2] & 0x79));   // an answer, the question's RD
            message[3] = 0x83;                                                       // RA, NXDOMAIN
            sendto(fd, message, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr*>(&from), fromSize);
        }
    }).detach();
    return true;
}

bool WaitFor(const std::function<bool()>& ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

int ShowBare(int argc, char** argv, const QByteArray& mail, const std::vector<std::string>& names) {
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    auto* profile = new QWebEngineProfile();
    auto* view = new QWebEngineView;
    view->setPage(new QWebEnginePage(profile, view));
    view->resize(600, 400);
    view->show();
    view->setHtml(QString::fromUtf8(mail), QUrl("http://absender.example/"));
    const bool all = WaitFor([&] {
        const std::vector<std::string> asked = Asked();
        return std::all_of(names.begin(), names.end(),
                           [&](const std::string& n) { return std::find(asked.begin(), asked.end(), n) != asked.end(); });
    });
    if (!all) std::printf("nicht alle Namen erfragt\n");
    return 0;
}

int ShowInView(int argc, char** argv, const QByteArray& mail) {
    gui::Init(argc, argv);
    const int window = gui::OpenWindow(gui::ANY, 0, 0, 620, 420, "Mail", gui::WF_TITLEBAR);
    gui::UseGadgetList(window);
    const int gadget = gui::HtmlGadget(gui::ANY, 0, 0, 600, 400);
    gui::SetHtmlGadgetContent(gadget, mail.toStdString(), {});
    if (!WaitFor([&] { return gui::HtmlViewShown(gadget); })) {
        std::printf("Mail nicht gezeigt\n");
        return 1;
    }
    // The mail's frame asks to go elsewhere a second after it was read; the engine hands out the names
    // it prefetches a few milliseconds after it read their links, so they are out by the time that
    // request comes.
    if (!WaitFor([&] { return gui::HtmlViewCountsOf(gadget).refusedNavigations > 0; })) {
        std::printf("der Rahmen wollte nicht weiter\n");
        return 1;
    }
    std::string links;
    gui::HtmlViewRunScript(gadget,
                           "String(document.links.length + document.querySelector('iframe').contentDocument.links.length)",
                           [&](const std::string& result) { links = result; });
    if (!WaitFor([&] { return !links.empty(); })) return 1;
    std::printf("links %s\n", links.c_str());
    // A question of the helper's own, behind everything the engine had to ask for the page shown.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int answer = getaddrinfo("kontrolle.example", nullptr, &hints, &found);
    if (found) freeaddrinfo(found);
    std::printf("kontrolle %s\n", answer == EAI_NONAME ? "unbekannt" : gai_strerror(answer));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 1;
    const std::string mode = argv[1];
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const QByteArray mail = file.readAll();
    std::vector<std::string> names(argv + 3, argv + argc);

    const std::string why = OwnNetwork();
    if (!why.empty()) {
        std::printf("kein eigenes Netz: %s\n", why.c_str());
        std::fflush(nullptr);
        return kNoNamespace;
    }
    if (!StartNameServer()) return kNoNamespace;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    const int result = mode == "bare" ? ShowBare(qtArgc, argv, mail, names) : ShowInView(qtArgc, argv, mail);
    for (const std::string& name : Asked()) std::printf("frage %s\n", name.c_str());
    std::fflush(nullptr);
    std::_Exit(result);
}
