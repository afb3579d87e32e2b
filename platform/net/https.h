// One small HTTPS GET over libcurl with a verified certificate and host name, for short texts from a
// web server. Callable from any thread; another thread may cancel a running request at once.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace net {

struct HttpsRequest {
    std::string url;               // must start with "https://"
    std::string userAgent;
    std::string caFile;            // "" = the system's certificate store
    size_t maxBytes = 4096;        // a longer body fails the request
    int timeoutMs = 10000;         // the whole request, redirects included
    int maxRedirects = 5;          // followed over https only
};

enum HttpsOutcome : int {
    HTTPS_DONE = 0,        // an answer came (any status)
    HTTPS_FAILED = 1,      // no connection, TLS refused, bad redirect, body too long
    HTTPS_TIMED_OUT = 2,
    HTTPS_CANCELLED = 3,
};

struct HttpsResponse {
    int outcome = HTTPS_FAILED;
    long status = 0;               // the HTTP status of the last answer, 0 without one
    std::string body;
    std::string error;             // why it failed, for diagnostics
};

// Lets another thread end a request at once. Cancelling before the request starts ends it before it
// connects. Thread-safe.
class HttpsCancel {
public:
    HttpsCancel();
    ~HttpsCancel();
    HttpsCancel(const HttpsCancel&) = delete;
    HttpsCancel& operator=(const HttpsCancel&) = delete;
    void Cancel();
    bool IsCancelled() const;
    struct State;
    State* state() const { return state_.get(); }
private:
    std::unique_ptr<State> state_;
};

// Runs the request; cancel may be null.
HttpsResponse HttpsGet(const HttpsRequest& request, HttpsCancel* cancel);

}  // namespace net
