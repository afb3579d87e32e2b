// A relay on 127.0.0.1 in front of a local server port that passes the bytes of one connection after
// another both ways, until the server has sent a given number of bytes: then it cuts the connection
// (a server that dies) or passes nothing more while holding it open (a server that freezes).
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
        {
            std::lock_guard<std::mutex> lock(endingLock_);
            ending_ = true;
        }
        endingSaid_.notify_all();
        thread_.join();
    }
    RelayProxy(const RelayProxy&) = delete;
    RelayProxy& operator=(const RelayProxy&) = delete;

    int port = 0;
    std::atomic<bool> failed{false};   // the limit was reached
    // When the limit was reached; read once failed is true.
    std::chrono::steady_clock::time_point FailedAt() const { return std::chrono::steady_clock::time_point(failedAt_.load()); }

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

    // Until either side closes, the limit cuts it, or the proxy ends.
    void Relay(int client, int server) {
        size_t fromServer = 0;
        char buffer[16384];
        while (!ending_) {
            if (failed && failure_ == CUT) return;
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (failed) {   // frozen: nothing passes, the connection stays open until the proxy ends
                std::unique_lock<std::mutex> lock(endingLock_);
                endingSaid_.wait(lock, [this] { return ending_.load(); });
                return;
            }
            if (poll(fds, 2, 50) <= 0) continue;
            for (int side = 0; side < 2; ++side) {
                if (!(fds[side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                size_t room = sizeof buffer;
                if (side == 1) room = std::min(room, limit_ - fromServer);
                const ssize_t n = read(fds[side].fd, buffer, room);
                if (n <= 0) return;
                if (write(fds[1 - side].fd, buffer, static_cast<size_t>(n)) != n) return;
                if (side == 1 && (fromServer += static_cast<size_t>(n)) >= limit_) {
                    failedAt_ = std::chrono::steady_clock::now().time_since_epoch();
                    failed = true;
                }
            }
        }
    }

    LoopbackListener listener_;
    int serverPort_;
    size_t limit_;
    Failure failure_;
    std::atomic<std::chrono::steady_clock::duration> failedAt_{};
    std::atomic<bool> ending_{false};
    std::mutex endingLock_;
    std::condition_variable endingSaid_;
    std::thread thread_;
};
