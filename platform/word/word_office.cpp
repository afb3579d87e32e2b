#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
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
std::map<std::string, std::string> gOfficeVersions;   // by program, as "--version" told it ("7.4")

// A LibreOffice profile is slow to set up on its first start. So each program gets one set-up
// profile per run, held in memory (nothing of it stays on disk), and every conversion starts
// from a fresh copy of it in a folder of its own.
struct ProfileEntry {
    std::string relative;   // path inside the profile folder
    bool folder = false;
    std::string data;
    fs::file_time_type modified;   // kept: LibreOffice compares some of them with its installation's
};
using ProfileSnapshot = std::vector<ProfileEntry>;
std::mutex gProfileLock;   // held while a profile is set up, so that it happens once
std::map<std::string, std::shared_ptr<const ProfileSnapshot>> gProfileSnapshots;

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
// With an output file, its standard output goes there (through sh, every value passed as an argument).
bool RunOffice(const std::string& program, std::vector<std::string> args, const std::string& profile,
               std::string& reason, const std::string& outputFile = "") {
    const int timeout = GetConfig().timeoutSeconds;
    args.insert(args.begin(), {"--headless", "--norestore", "-env:UserInstallation=" + FileUrl(profile)});
    std::string executable = program;
    if (!outputFile.empty()) {
        args.insert(args.begin(), {"-c", "out=$1; shift; exec \"$@\" > \"$out\"", "sh", outputFile, program});
        executable = "/bin/sh";
    }
    const int64_t h = proc::RunProgram(executable, args, "", proc::RUN_OWN_GROUP | proc::RUN_HIDE_OUTPUT);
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

bool ReadProfile(const std::string& folder, ProfileSnapshot& snapshot) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec) return false;
        ProfileEntry entry;
        entry.relative = fs::relative(it->path(), folder, ec).string();
        if (ec) return false;
        entry.modified = fs::last_write_time(it->path(), ec);
        if (ec) return false;
        if (fs::is_directory(st)) {
            entry.folder = true;
        } else if (fs::is_regular_file(st)) {
            std::ifstream in(it->path(), std::ios::binary);
            entry.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (in.bad()) return false;
        } else {
            continue;   // lock files and links belong to the run that made them
        }
        snapshot.push_back(std::move(entry));
    }
    return !ec;
}

bool WriteProfile(const ProfileSnapshot& snapshot, const std::string& folder, std::string& reason) {
    for (const ProfileEntry& entry : snapshot) {   // a folder always comes before what it holds
        const std::string path = folder + "/" + entry.relative;
        bool ok;
        if (entry.folder) {
            ok = mkdir(path.c_str(), 0700) == 0;
        } else {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(entry.data.data(), (std::streamsize)entry.data.size());
            out.close();
            ok = !out.fail();
        }
        if (!ok) {
            reason = "Das LibreOffice-Profil unter \"" + folder + "\" konnte nicht angelegt werden (" +
                     std::strerror(errno) + ").";
            return false;
        }
    }
    // Last, so that writing into a folder does not change its time again; inner folders first.
    std::error_code ec;
    for (auto entry = snapshot.rbegin(); entry != snapshot.rend(); ++entry)
        fs::last_write_time(folder + "/" + entry->relative, entry->modified, ec);
    return true;
}

// Runs "--version" and remembers the version it tells ("7.4" from "LibreOffice 7.4.7.2 40(Build:2)").
bool AskVersion(const std::string& program, const std::string& profile, const std::string& work, std::string& reason) {
    const std::string file = work + "/version.txt";
    if (!RunOffice(program, {"--version"}, profile, reason, file)) return false;
    std::ifstream in(file);
    std::string word;
    while (in >> word) {
        size_t end = 0;
        while (end < word.size() && isdigit((unsigned char)word[end])) ++end;
        if (end == 0 || end + 1 >= word.size() || word[end] != '.') continue;
        const size_t minor = ++end;
        while (end < word.size() && isdigit((unsigned char)word[end])) ++end;
        if (end == minor) continue;
        std::lock_guard<std::mutex> lock(gConfigLock);
        gOfficeVersions[program] = word.substr(0, end);
        break;
    }
    return true;
}

std::string KnownVersion(const std::string& program) {
    std::lock_guard<std::mutex> lock(gConfigLock);
    const auto found = gOfficeVersions.find(program);
    return found == gOfficeVersions.end() ? "" : found->second;
}

// The version the program told, asked now if it was not yet; "" when it does not say.
std::string OfficeVersion(const std::string& program, const std::string& profile, const std::string& work) {
    if (const std::string known = KnownVersion(program); !known.empty()) return known;
    std::string ignored;
    AskVersion(program, profile, work, ignored);
    return KnownVersion(program);
}

// Sets up a profile by converting a tiny text to PDF with it, the way a real conversion will use it.
bool SetUpProfile(const std::string& program, ProfileSnapshot& snapshot, std::string& reason) {
    const std::string profile = MakePrivateFolder("orvane-lo-profile-", reason);
    if (profile.empty()) return false;
    const std::string work = MakePrivateFolder("orvane-lo-out-", reason);
    if (work.empty()) {
        RemoveFolder(profile);
        return false;
    }
    // A profile that has not seen this version yet makes every start run LibreOffice's graphics
    // self-test (seconds); a headless run never records the version, so the profile gets it here.
    const std::string version = OfficeVersion(program, profile, work);
    if (!version.empty() && mkdir((profile + "/user").c_str(), 0700) == 0)
        std::ofstream(profile + "/user/registrymodifications.xcu")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
               "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
               "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\">"
               "<value>" << version << "</value></prop></item>\n</oor:items>\n";
    std::ofstream(work + "/leer.txt") << "\n";
    bool ok = RunOffice(program, {"--convert-to", "pdf", "--outdir", work, work + "/leer.txt"}, profile, reason);
    if (ok && !ReadProfile(profile, snapshot)) {
        reason = "Das LibreOffice-Profil unter \"" + profile + "\" konnte nicht gelesen werden.";
        ok = false;
    }
    RemoveFolder(work);
    RemoveFolder(profile);
    return ok;
}

// A fresh private profile folder for one run of the program, copied from its set-up profile.
std::string MakeProfileFolder(const std::string& program, std::string& reason) {
    std::shared_ptr<const ProfileSnapshot> snapshot;
    {
        std::lock_guard<std::mutex> lock(gProfileLock);
        auto found = gProfileSnapshots.find(program);
        if (found == gProfileSnapshots.end()) {
            auto made = std::make_shared<ProfileSnapshot>();
            if (!SetUpProfile(program, *made, reason)) return "";
            found = gProfileSnapshots.emplace(program, std::move(made)).first;
        }
        snapshot = found->second;
    }
    const std::string profile = MakePrivateFolder("orvane-lo-profile-", reason);
    if (profile.empty()) return "";
    if (!WriteProfile(*snapshot, profile, reason)) {
        RemoveFolder(profile);
        return "";
    }
    return profile;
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
    const bool ok = AskVersion(program, profile, profile, reason);
    RemoveFolder(profile);
    if (!ok) return false;
    std::lock_guard<std::mutex> lock(gConfigLock);
    gCheckedOffices.insert(program);
    return true;
}

bool StartEditor(const std::string& path, EditSession& session, std::string& reason) {
    session = EditSession{};
    const std::string program = ResolveProgram(GetConfig().soffice);
    if (program.empty()) {
        reason = "Das Programm \"" + GetConfig().soffice + "\" (LibreOffice) wurde nicht gefunden.";
        return false;
    }
    std::error_code ec;
    const fs::path document = fs::absolute(path, ec);
    const std::string profile = MakeProfileFolder(program, reason);
    if (profile.empty()) return false;
    session.program = proc::RunProgram(
        program, {"--norestore", "-env:UserInstallation=" + FileUrl(profile), "--writer", document.string()},
        document.parent_path().string(), proc::RUN_HIDE_OUTPUT);
    if (session.program == 0) {
        RemoveFolder(profile);
        reason = "LibreOffice (\"" + program + "\") konnte nicht gestartet werden.";
        return false;
    }
    session.profile = profile;
    session.lockFile = (document.parent_path() / (".~lock." + document.filename().string() + "#")).string();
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
    const std::string profile = MakeProfileFolder(program, reason);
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
