/*
 * Runs one HTTPS GET on a libcurl multi handle, so that another thread can interrupt the wait.
 * HttpsGet sets up an easy handle whose body goes through Collect into a size-limited Sink, then
 * alternates between driving the transfer and polling until it ends, fails or is cancelled. For
 * that time CancelBinding publishes the multi handle in the token's State, where one mutex guards
 * both the flag and the handle. The outcome stays HTTPS_FAILED unless a later step changes it.
 */
#include "platform/net/https.h"

#include <memory>
#include <mutex>

#include <curl/curl.h>

namespace net {

struct HttpsCancel::State {
    std::mutex mutex;
    bool cancelled = false;
    CURLM* running = nullptr;   // the multi handle of the request in flight, for the wake-up
};

HttpsCancel::HttpsCancel() : state_(std::make_unique<State>()) {}
// Defined here because the unique_ptr needs the complete State to delete it.
HttpsCancel::~HttpsCancel() = default;

// The lock is held across the wake-up, so CancelBinding cannot withdraw the handle, nor HttpsGet
// go on to free it, in the meantime. Nothing here resets the flag, so a cancelled token ends later
// requests as well.
void HttpsCancel::Cancel() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->cancelled = true;
    if (state_->running) curl_multi_wakeup(state_->running);
}

bool HttpsCancel::IsCancelled() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->cancelled;
}

namespace {

bool CurlReady() {
    static std::once_flag once;
    static bool ready = false;
    // Runs once even when several threads start together; a failure is kept, and later calls
    // return false too.
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

struct Sink {
    std::string* body;
    size_t maxBytes;
    bool tooLong = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    Sink* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body never exceeds maxBytes: with 4096 allowed and 4000
    // held, 96 more bytes fit and 97 end the transfer.
    if (sink->body->size() + n > sink->maxBytes) {
        sink->tooLong = true;
        return 0;   // ends the transfer
    }
    sink->body->append(data, n);
    return n;
}

// Registers the multi handle with the cancel token for the time of the request.
class CancelBinding {
public:
    // cancel may be null. The token holds a single handle, so it serves one request at a time.
    CancelBinding(HttpsCancel* cancel, CURLM* multi) : cancel_(cancel) {
        if (!cancel_) return;
        std::lock_guard<std::mutex> lock(cancel_->state()->mutex);
        cancel_->state()->running = multi;
    }
    ~CancelBinding() {
        if (!cancel_) return;
        std::lock_guard<std::mutex> lock(cancel_->state()->mutex);
        cancel_->state()->running = nullptr;
    }
    bool Cancelled() const { return cancel_ && cancel_->IsCancelled(); }
    CancelBinding(const CancelBinding&) = delete;
    CancelBinding& operator=(const CancelBinding&) = delete;
private:
    HttpsCancel* cancel_;
};

}  // namespace

HttpsResponse HttpsGet(const HttpsRequest& request, HttpsCancel* cancel) {
    HttpsResponse response;
    if (request.url.rfind("https://", 0) != 0) {
        response.error = "not an https address";
        return response;
    }
    if (!CurlReady()) {
        response.error = "curl could not start";
        return response;
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        response.error = "curl handles";
        return response;
    }
    Sink sink{&response.body, request.maxBytes};
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    CURL* c = easy.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, request.caFile.c_str());
        // Clearing the directory leaves the caller's file as the only source of trusted issuers.
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMs));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);

    if (curl_multi_add_handle(multi.get(), c) != CURLM_OK) {
        response.error = "curl multi";
        return response;
    }
    CURLcode result = CURLE_OK;
    bool finished = false;
    {
        CancelBinding binding(cancel, multi.get());
        while (!finished) {
            // Checked after binding, so a Cancel that came earlier is seen in the first round,
            // before anything connects.
            if (binding.Cancelled()) {
                response.outcome = HTTPS_CANCELLED;
                break;
            }
            int running = 0;
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    result = message->data.result;
                    finished = true;
                }
            }
            if (finished || running == 0) {
                finished = true;
                break;
            }
            // Waits for socket activity or a wake-up, at most 1000 ms. A wake-up sent between the
            // check above and this call is not lost: libcurl remembers it and the poll returns at
            // once.
            curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
        }
    }
    curl_multi_remove_handle(multi.get(), c);
    if (response.outcome == HTTPS_CANCELLED) {
        response.body.clear();
        response.error = "cancelled";
        return response;
    }
    if (!finished) {
        response.error = "curl multi";
        return response;
    }
    if (result == CURLE_OPERATION_TIMEDOUT) {
        response.outcome = HTTPS_TIMED_OUT;
        response.body.clear();
        response.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        return response;
    }
    if (result != CURLE_OK) {
        response.body.clear();
        // libcurl reports Collect's refusal only as a write error, so the flag supplies the real
        // reason.
        response.error = sink.tooLong ? "answer too long" : (errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
        return response;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    // An HTTP error such as 404 counts as done too; the caller must look at status.
    response.outcome = HTTPS_DONE;
    return response;
}

}  // namespace net
