// An IMAP server on 127.0.0.1 without TLS (which the client accepts on the loopback) for tests that
// need a server the local one cannot play: it answers the greeting, CAPABILITY, LOGIN and SELECT or
// EXAMINE at once, a UID SEARCH with the UIDs 1 to mails, each UID FETCH with the one mail for every
// UID asked, and the rest with OK. Held, it holds every command after SELECT until the test releases
// it: a server that stalls after SELECT. It serves one connection after another from a thread.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class FakeImapServer {
public:
    FakeImapServer(std::string mail, int64_t mails, bool held) : mail_(std::move(mail)), mails_(mails), held_(held) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 4) == 0) {
            socklen_t length = sizeof address;
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
            port = ntohs(address.sin_port);
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~FakeImapServer() {
        ending_ = true;
        thread_.join();
        close(listener_);
    }
    FakeImapServer(const FakeImapServer&) = delete;
    FakeImapServer& operator=(const FakeImapServer&) = delete;

    int port = 0;

    // The command held now ("UID FETCH", "UID STORE", "LOGOUT" ...), "" when none.
    std::string Holding() {
        std::lock_guard<std::mutex> lock(mutex_);
        return holding_;
    }
    // Answers the command held now.
    void Release() { release_ = true; }
    // The held commands answered once released, in order; one whose client gave up waiting is not.
    std::vector<std::string> Released() {
        std::lock_guard<std::mutex> lock(mutex_);
        return released_;
    }
    // The FETCH commands asked so far.
    int Fetches() const { return fetches_.load(); }
    // The connections accepted so far.
    int Connections() const { return connections_.load(); }

private:
    void Run() {
        while (!ending_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) continue;
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            ++connections_;
            Serve(client);
            close(client);
        }
    }

    bool Send(int client, const std::string& bytes) {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += size_t(n);
        }
        return true;
    }

    // Some bytes more from the client; false when it is gone or the server ends.
    bool Receive(int client, std::string& into) {
        while (!ending_) {
            pollfd waiting{client, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            into.append(buffer, size_t(n));
            return true;
        }
        return false;
    }

    // The next command with its literals, the line ends left off.
    bool ReadCommand(int client, std::string& pending, std::string& command) {
        command.clear();
        for (;;) {
            size_t end;
            while ((end = pending.find("\r\n")) == std::string::npos)
                if (!Receive(client, pending)) return false;
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 2);
            command += line;
            const size_t open = line.rfind('{');
            if (line.empty() || line.back() != '}' || open == std::string::npos) return true;
            const bool waitsForGo = line[line.size() - 2] != '+';
            const size_t length = size_t(std::strtoull(line.c_str() + open + 1, nullptr, 10));
            if (waitsForGo && !Send(client, "+ go on\r\n")) return false;
            while (pending.size() < length)
                if (!Receive(client, pending)) return false;
            command += pending.substr(0, length);
            pending.erase(0, length);
        }
    }

    // Waits for the release; false when the client gave up first or the server ends.
    bool Hold(int client, const std::string& name) {
        release_ = false;   // only a release given while this is held counts
        {
            std::lock_guard<std::mutex> lock(mutex_);
            holding_ = name;
        }
        bool released = false;
        while (!ending_ && !(released = release_.exchange(false))) {
            pollfd waiting{client, POLLIN, 0};
            char peek;
            if (poll(&waiting, 1, 20) > 0 && recv(client, &peek, 1, MSG_PEEK) <= 0) break;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        holding_.clear();
        if (released) released_.push_back(name);
        return released;
    }

    std::string FetchAnswer(const std::string& set) {
        std::string answer;
        std::stringstream ranges(set);
        for (std::string range; std::getline(ranges, range, ',');) {
            const size_t colon = range.find(':');
            const int64_t first = std::atoll(range.c_str());
            const int64_t last = colon == std::string::npos ? first : std::atoll(range.c_str() + colon + 1);
            for (int64_t uid = first; uid <= last; ++uid)
                answer += "* " + std::to_string(uid) + " FETCH (UID " + std::to_string(uid) + " FLAGS () RFC822.SIZE " +
                          std::to_string(mail_.size()) + " BODY[] {" + std::to_string(mail_.size()) + "}\r\n" + mail_ + ")\r\n";
        }
        return answer;
    }

    void Serve(int client) {
        if (!Send(client, "* OK fake server ready\r\n")) return;
        std::string pending, command;
        bool selected = false;
        while (ReadCommand(client, pending, command)) {
            std::istringstream words(command);
            std::string tag, name, sub, set;
            words >> tag >> name;
            for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
            if (name == "UID") {
                words >> sub >> set;
                for (char& c : sub) c = char(std::toupper(static_cast<unsigned char>(c)));
                name += " " + sub;
            }
            if (selected && held_ && !Hold(client, name)) return;
            std::string answer;
            if (name == "CAPABILITY") {
                answer = "* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\n";
            } else if (name == "SELECT" || name == "EXAMINE") {
                selected = true;
                answer = "* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)\r\n* " + std::to_string(mails_) +
                         " EXISTS\r\n* 0 RECENT\r\n* OK [UIDVALIDITY 7] UIDs valid\r\n* OK [UIDNEXT " +
                         std::to_string(mails_ + 1) + "] next\r\n";
            } else if (name == "UID SEARCH") {
                answer = "* SEARCH";
                for (int64_t uid = 1; uid <= mails_; ++uid) answer += " " + std::to_string(uid);
                answer += "\r\n";
            } else if (name == "UID FETCH") {
                ++fetches_;
                answer = FetchAnswer(set);
            } else if (name == "LOGOUT") {
                Send(client, "* BYE fake server\r\n" + tag + " OK done\r\n");
                return;
            }
            if (!Send(client, answer + tag + " OK done\r\n")) return;
        }
    }

    const std::string mail_;
    const int64_t mails_;
    const bool held_;
    int listener_ = -1;
    std::atomic<bool> ending_{false};
    std::atomic<bool> release_{false};
    std::atomic<int> fetches_{0};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::string holding_;
    std::vector<std::string> released_;
    std::thread thread_;
};
