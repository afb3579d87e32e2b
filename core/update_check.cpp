/*
 * Fetches a small version file over HTTPS, decides whether it names a newer release and offers the
 * download to the user. CheckForUpdate makes the request and stores its outcome; OfferUpdate reads
 * the stored version text and asks. Since a check may run on another thread, the shared state lies
 * behind gCheckMutex, which is not held during the request so that StopUpdateCheck can cancel it.
 */
#include "core/update_check.h"

#include <atomic>
#include <mutex>

#include "core/helpers.h"
#include "core/settings.h"
#include "platform/gui/gui_requester.h"
#include "platform/net/https.h"

namespace {

constexpr const char* kVersionFilePath = "/download/orvane_current_version_v2.txt";
constexpr const char* kDownloadPath = "/download/";
constexpr const char* kUserAgent = "ORVANE/2.20";
constexpr int kRequestTimeoutMs = 10000;
constexpr size_t kMaxVersionFileBytes = 4096;
constexpr size_t kMaxReleaseDigits = 6;

std::mutex gCheckMutex;   // guards everything below
std::string gNewVersionText;
// Points to a local of CheckForUpdate while its request runs; null otherwise.
net::HttpsCancel* gRunningRequest = nullptr;
bool gStopped = false;
int gLastEnd = UPDATE_NOT_ASKED;
std::string gTestCaFile;
int gTimeoutMs = kRequestTimeoutMs;

void SetNewVersionText(const std::string& text) {
    std::lock_guard<std::mutex> lock(gCheckMutex);
    gNewVersionText = text;
}

void SetLastEnd(int end) {
    std::lock_guard<std::mutex> lock(gCheckMutex);
    gLastEnd = end;
}

std::string BaseAddress() {
    // Slashes at the end are removed, because the paths added to it begin with one.
    std::string base = UpdateServerCopy();
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

int EndOf(const net::HttpsResponse& response) {
    switch (response.outcome) {
    // Only status 200 counts as an answer, so the body of an error page is never read as a version
    // file.
    case net::HTTPS_DONE: return response.status == 200 ? UPDATE_ANSWERED : UPDATE_FAILED;
    case net::HTTPS_TIMED_OUT: return UPDATE_TIMED_OUT;
    case net::HTTPS_CANCELLED: return UPDATE_STOPPED;
    default: return UPDATE_FAILED;
    }
}

}  // namespace

std::string NewerReleaseText(const std::string& versionFile) {
    size_t begin = 0, end = versionFile.size();
    while (begin < end && versionFile[begin] == ' ') ++begin;
    while (end > begin && versionFile[end - 1] == ' ') --end;
    const std::string text = versionFile.substr(begin, end - begin);
    const std::string release = text.substr(0, text.find('|'));
    size_t i = 0;
    while (i < release.size() && (release[i] == ' ' || release[i] == '\t')) ++i;
    std::string digits;
    while (i < release.size() && release[i] >= '0' && release[i] <= '9') digits += release[i++];
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    // Six digits fit an int, so stoi cannot overflow. Leading zeros are gone by now and do not
    // count.
    if (digits.empty() || digits.size() > kMaxReleaseDigits) return "";
    if (std::stoi(digits) <= kProgramRelease) return "";
    // The last two digits follow the point: 221 gives "2.21", 1005 gives "10.05". This needs two
    // digits or more, which holds while kProgramRelease is at least 9.
    return digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
}

std::string NewVersionText() {
    std::lock_guard<std::mutex> lock(gCheckMutex);
    return gNewVersionText;
}

int LastUpdateCheckEnd() {
    std::lock_guard<std::mutex> lock(gCheckMutex);
    return gLastEnd;
}

void StopUpdateCheck() {
    std::lock_guard<std::mutex> lock(gCheckMutex);
    // Stays set, so later checks end before asking, until SetUpdateCheckTestOptions clears it.
    gStopped = true;
    if (gRunningRequest) gRunningRequest->Cancel();
}

void SetUpdateCheckTestOptions(const std::string& caFile, int timeoutMs) {
    std::lock_guard<std::mutex> lock(gCheckMutex);
    gTestCaFile = caFile;
    gTimeoutMs = timeoutMs;
    gStopped = false;
}

void CheckForUpdate(int) {
    // Clears the last result first, so that a check that is switched off or has no server leaves
    // no old offer behind.
    SetNewVersionText("");
    SetLastEnd(UPDATE_NOT_ASKED);
    const std::string base = BaseAddress();
    if (gCheck4Updates.load() == 0 || base.empty()) return;

    net::HttpsRequest request;
    request.url = base + kVersionFilePath;
    request.userAgent = kUserAgent;
    request.maxBytes = kMaxVersionFileBytes;
    net::HttpsCancel cancel;
    {
        std::lock_guard<std::mutex> lock(gCheckMutex);
        // Test and registration share one lock: an earlier stop is seen here, a later one finds
        // the pointer and cancels.
        if (gStopped) return;
        request.caFile = gTestCaFile;
        request.timeoutMs = gTimeoutMs;
        gRunningRequest = &cancel;
    }
    const net::HttpsResponse response = net::HttpsGet(request, &cancel);
    const int end = EndOf(response);
    const std::string found = end == UPDATE_ANSWERED ? NewerReleaseText(response.body) : "";
    std::lock_guard<std::mutex> lock(gCheckMutex);
    // Must be cleared before cancel goes out of scope, or StopUpdateCheck would use a dangling
    // pointer.
    gRunningRequest = nullptr;
    gLastEnd = end;
    gNewVersionText = found;
}

void OfferUpdate() {
    const std::string version = NewVersionText();
    if (version.empty()) return;
    const int answer = gui::MessageRequester(
        "Update verfügbar",
        "Gute Nachrichten!\r\rORVANE steht in der Version " + version +
            " zum Download bereit!\r\rWollen Sie das Setup für die neue Version herunterladen?",
        gui::MB_YESNOCANCEL | gui::MB_ICONINFORMATION);
    if (answer != gui::ID_YES) return;
    // The reminder below follows only when this call reports success.
    if (!OpenWithDesktopOrSay(BaseAddress() + kDownloadPath, "Die Download-Seite konnte nicht geöffnet werden")) return;
    gui::MessageRequester("Hinweis", "Bitte beenden Sie die Software, bevor Sie das Update installieren!",
                          gui::MB_OK | gui::MB_ICONINFORMATION);
}
