// A relay on 127.0.0.1 in front of a local server port that passes the bytes of one connection after
// another both ways, until the server has sent a given number of bytes: then it cuts the connection
// (a server that dies), or it passes the client's next command and nothing more while holding the
// connection open (a server that freezes with a command to answer).
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "loopback_listener.h"

class RelayProxy {
public:
    enum Failure { CUT, FREEZE };

    RelayProxy(int serverPort, size_t serverBytesBeforeFailure, Failure failure)
        : serverPort_(serverPort), limit_(serverBytesBeforeFailure), failure_(failure) {
        port = listener_.port;
        thread_ = std::thread([this] { Run(); });
    }
    ~RelayProxy() {
        Release();
        thread_.join();
    }
    RelayProxy(const RelayProxy&) = delete;
    RelayProxy& operator=(const RelayProxy&) = delete;

    // Ends the connection it holds, and passes nothing more: for a client that would wait on it for ever.
    void Release() {
        {
            std::lock_guard<std::mutex> lock(endingLock_);
            ending_ = true;
        }
        endingSaid_.notify_all();
    }

    int port = 0;
    std::atomic<bool> failed{false};   // cut, or frozen
    // Frozen: the bytes the client sent after the command that is never answered (a goodbye, say: a
    // client that sends one waits for its answer as well), and whether it has closed the connection.
    std::atomic<size_t> sentAfterFreeze{0};
    std::atomic<bool> clientClosed{false};

private:
    static int ConnectTo(int port) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    void Run() {
        while (!ending_) {
            pollfd waiting{listener_.fd, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) continue;
            const int client = accept(listener_.fd, nullptr, nullptr);
            if (client < 0) continue;
            const int server = ConnectTo(serverPort_);
            if (server >= 0) Relay(client, server);
            close(client);
            if (server >= 0) close(server);
        }
    }

    // Until either side closes, the limit cuts it, or the proxy ends. A freeze comes on the client's
    // first command after the limit: whatever the client sends from then on is its own doing.
    void Relay(int client, int server) {
        size_t fromServer = 0;
        char buffer[16384];
        while (!ending_) {
            if (failed) {
                if (failure_ == FREEZE) HoldFrozen(client);
                return;
            }
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(fds, 2, 50) <= 0) continue;
            for (int side = 0; side < 2 && !failed; ++side) {
                if (!(fds[side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const bool fromClient = side == 0;
                size_t room = sizeof buffer;
                if (!fromClient && failure_ == CUT) room = std::min(room, limit_ - fromServer);
                const ssize_t n = read(fds[side].fd, buffer, room);
                if (n <= 0) return;
                if (write(fds[1 - side].fd, buffer, static_cast<size_t>(n)) != n) return;
                if (!fromClient) fromServer += static_cast<size_t>(n);
                if (fromServer >= limit_ && (failure_ == CUT || fromClient)) failed = true;
            }
        }
    }

    // Frozen: nothing passes; what the client sends is counted until it closes, and the connection
    // stays open until the proxy ends.
    void HoldFrozen(int client) {
        char buffer[16384];
        while (!ending_ && !clientClosed) {
            pollfd waiting{client, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) continue;
            const ssize_t n = read(client, buffer, sizeof buffer);
            if (n > 0) sentAfterFreeze += static_cast<size_t>(n);
            else clientClosed = true;
        }
        std::unique_lock<std::mutex> lock(endingLock_);
        endingSaid_.wait(lock, [this] { return ending_.load(); });
    }

    LoopbackListener listener_;
    int serverPort_;
    size_t limit_;
    Failure failure_;
    std::atomic<bool> ending_{false};
    std::mutex endingLock_;
    std::condition_variable endingSaid_;
    std::thread thread_;
};
