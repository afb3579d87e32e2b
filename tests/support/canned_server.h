// A server on 127.0.0.1 at a free port that answers each connection with fixed bytes, whatever it is
// asked, ends its side after them and reads until the client hangs up: a hostile peer that cannot
// make the client wait. Serve one connection at a time, from a thread of the test.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <string>

struct CannedServer {
    int fd = -1;
    int port = 0;
    CannedServer() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) return;
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~CannedServer() { close(fd); }
    CannedServer(const CannedServer&) = delete;
    CannedServer& operator=(const CannedServer&) = delete;

    // Takes the next connection and sends the answer to it.
    void ServeOne(const char* answer, size_t size) const {
        const int peer = accept(fd, nullptr, nullptr);
        if (peer < 0) return;
        for (size_t sent = 0; sent < size;) {
            const ssize_t n = send(peer, answer + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        shutdown(peer, SHUT_WR);
        char sink[4096];
        while (recv(peer, sink, sizeof sink, 0) > 0) {
        }
        close(peer);
    }
};
