#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/process/process.h"
#include "platform/word/word_internal.h"

namespace word {

namespace fs = std::filesystem;

namespace {
std::mutex gConfigLock;
Config gConfig;
std::set<std::string> gCheckedOffices;   // LibreOffice programs that answered once in this run

std::string TempRoot() {
    const Config c = GetConfig();
    if (!c.tempRoot.empty()) return c.tempRoot;
    std::error_code ec;
    const fs::path p = fs::temp_directory_path(ec);
    return ec ? "/tmp" : p.string();
}

// file:// URL of a local path with everything but unreserved characters and "/" percent-encoded.
std::string FileUrl(const std::string& path) {
    static const char* const hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += (char)c;
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// The program as it will be started, or "" when it is not there.
std::string ResolveProgram(const std::string& program) {
    if (program.empty()) return "";
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : "";
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return "";
}

bool StartsWith(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }

// Runs LibreOffice with a profile of its own, in its own process group; ends the group whatever
// happens so that nothing of it stays behind.
bool RunOffice(const std::string& program, std::vector<std::string> args, const std::string& profile,
               std::string& reason) {
    const int timeout = GetConfig().timeoutSeconds;
    args.insert(args.begin(), {"--headless", "--norestore", "-env:UserInstallation=" + FileUrl(profile)});
    const int64_t h = proc::RunProgram(program, args, "", proc::RUN_OWN_GROUP | proc::RUN_HIDE_OUTPUT);
    if (h == 0) {
        reason = "LibreOffice (\"" + program + "\") konnte nicht gestartet werden.";
        return false;
    }
    const bool ended = proc::WaitProgram(h, timeout * 1000);
    proc::KillProgramGroup(h);
    const int code = proc::ProgramExitCode(h);
    proc::CloseProgram(h);
    if (!ended) {
        reason = "Die Umwandlung durch LibreOffice wurde nach " + std::to_string(timeout) + " s abgebrochen.";
        return false;
    }
    if (code != 0) {
        reason = "LibreOffice ist mit dem Fehlercode " + std::to_string(code) + " beendet worden.";
        return false;
    }
    return true;
}

std::string ReadHead(const std::string& path, size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string head(n, '\0');
    in.read(head.data(), (std::streamsize)n);
    head.resize((size_t)in.gcount());
    return head;
}

bool MoveInto(const std::string& from, const std::string& to, std::string& reason) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    // Another file system: copy beside the target, then rename there.
    const std::string tmp = to + ".tmp" + std::to_string(getpid());
    fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(tmp, to, ec);
    if (ec) {
        fs::remove(tmp);
        reason = "Die Datei \"" + to + "\" konnte nicht geschrieben werden (" + ec.message() + ").";
        return false;
    }
    return true;
}

}  // namespace

void SetConfig(const Config& config) {
    std::lock_guard<std::mutex> lock(gConfigLock);
    gConfig = config;
}

Config GetConfig() {
    std::lock_guard<std::mutex> lock(gConfigLock);
    return gConfig;
}

std::string StartFailedMessage(const std::string& reason) {
    return "Das Word-Objekt für de Vorlage konnte nicht initialisiert werden!\r\rBitte stellen Sie sicher, "
           "dass auf diesem System LibreOffice Writer installiert ist!\r\rFehler:\r" +
           reason;
}

std::string OpenFailedMessage(const std::string& reason) {
    return "Beim Öffnen des Word-Documentes ist ein Fehler aufgetreten!\r\rFehler:\r" + reason;
}

std::string MakePrivateFolder(const std::string& prefix, std::string& reason) {
    std::string pattern = TempRoot() + "/" + prefix + "XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {   // mkdtemp creates it with mode 0700
        reason = "Der temporäre Ordner unter \"" + TempRoot() + "\" konnte nicht angelegt werden (" +
                 std::strerror(errno) + ").";
        return "";
    }
    return buf.data();
}

void RemoveFolder(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

bool CheckOffice(std::string& reason) {
    const std::string configured = GetConfig().soffice;
    const std::string program = ResolveProgram(configured);
    if (program.empty()) {
        reason = "Das Programm \"" + configured + "\" (LibreOffice) wurde nicht gefunden.";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(gConfigLock);
        if (gCheckedOffices.count(program)) return true;
    }
    const std::string profile = MakePrivateFolder("orvane-lo-profile-", reason);
    if (profile.empty()) return false;
    const bool ok = RunOffice(program, {"--version"}, profile, reason);
    RemoveFolder(profile);
    if (!ok) return false;
    std::lock_guard<std::mutex> lock(gConfigLock);
    gCheckedOffices.insert(program);
    return true;
}

bool Convert(const std::string& input, const std::string& format, const std::string& output, std::string& reason) {
    const std::string program = ResolveProgram(GetConfig().soffice);
    if (program.empty()) {
        reason = "Das Programm \"" + GetConfig().soffice + "\" (LibreOffice) wurde nicht gefunden.";
        return false;
    }
    std::error_code ec;
    const std::string absInput = fs::absolute(input, ec).string();
    const std::string profile = MakePrivateFolder("orvane-lo-profile-", reason);
    if (profile.empty()) return false;
    const std::string outDir = MakePrivateFolder("orvane-lo-out-", reason);
    if (outDir.empty()) {
        RemoveFolder(profile);
        return false;
    }
    bool ok = RunOffice(program, {"--convert-to", format, "--outdir", outDir, absInput}, profile, reason);
    const std::string produced = outDir + "/" + fs::path(absInput).stem().string() + "." + format;
    if (ok) {
        if (format == "pdf") {
            ok = StartsWith(ReadHead(produced, 5), "%PDF-");
            if (!ok) reason = "LibreOffice hat keine PDF-Datei erzeugt.";
        } else if (format == "docx") {
            Document check;
            std::string why;
            ok = ReadPackage(produced, check.entries, why) && LoadParts(check, why);
            if (!ok) reason = "LibreOffice hat kein lesbares Word-Dokument erzeugt (" + why + ").";
        } else {
            ok = !ReadHead(produced, 1).empty();
            if (!ok) reason = "LibreOffice hat keine Datei erzeugt.";
        }
    }
    if (ok) ok = MoveInto(produced, output, reason);
    RemoveFolder(outDir);
    RemoveFolder(profile);
    return ok;
}

}  // namespace word
