// A listener on 127.0.0.1 at a free port that accepts nothing by itself and never answers: for
// tests of time-outs, stop flags and of views that must not connect.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

struct LoopbackListener {
    int fd = -1;
    int port = 0;
    LoopbackListener() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd, 4);
        socklen_t len = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len);
        port = ntohs(address.sin_port);
    }
    ~LoopbackListener() { close(fd); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    // The connections that came so far, each closed at once.
    int Accepted() {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        int n = 0;
        for (int c; (c = accept(fd, nullptr, nullptr)) >= 0; ++n) close(c);
        return n;
    }
};
