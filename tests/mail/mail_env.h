// The local mail servers of the tests: where their state lies, their logs, and the connection values.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "gui_wait.h"
#include "loopback_listener.h"
#include "platform/mail/mail_lib.h"

inline std::string MailEnvDir() {
    const char* dir = std::getenv("MAILENV");
    return dir ? std::string(dir) : std::string();
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::string DovecotLog() { return ReadWholeFile(MailEnvDir() + "/dovecot.log"); }

// The test user on the local IMAP server; ssl false = port 10143 with STARTTLS.
inline maillib::ServerValues TestImap(bool ssl = true) {
    maillib::ServerValues server;
    server.host = "localhost";
    server.port = ssl ? 10993 : 10143;
    server.ssl = ssl;
    server.login = "testuser";
    server.password = "secret";
    server.timeoutSeconds = kWaitBoundMs / 1000;
    return server;
}

// "SSL" = implicit TLS on 10465, else STARTTLS on 10025.
inline maillib::ServerValues TestSmtp(bool ssl = true) {
    maillib::ServerValues server;
    server.host = "localhost";
    server.port = ssl ? 10465 : 10025;
    server.ssl = ssl;
    server.startTls = !ssl;
    server.login = "testuser";
    server.password = "secret";
    server.timeoutSeconds = kWaitBoundMs / 1000;
    return server;
}

// Sets an environment variable for one scope.
struct ScopedEnv {
    std::string name;
    std::string old;
    bool had = false;
    ScopedEnv(const std::string& n, const std::string& value) : name(n) {
        if (const char* v = std::getenv(n.c_str())) {
            had = true;
            old = v;
        }
        setenv(n.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

// A listener that accepts and never answers.
using SilentListener = LoopbackListener;
