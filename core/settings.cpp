/*
 * Holds the program's settings in globals and moves them between memory and a small text file.
 * Loading parses the file's bytes into key and value pairs, then looks up each key, with a default
 * for a missing one. Saving builds the whole text from the globals and swaps it in through a
 * temporary file. Both hand the archive path and the update server to mutex-guarded copies, which
 * other threads read instead of the plain globals. gSettingsFile and gDataDir must be set before
 * loading, since the path defaults are built from gDataDir.
 */
#include "core/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/helpers.h"
#include "platform/gui/gui_requester.h"

int gDevMode = 0;
std::string gDataDir;
std::string gTempDir;
std::string gBinDir;
std::string gPluginDir;
std::string gHilfeDir;
std::string gSettingsFile;

std::string gDBFile;
std::string gThumbDBFile;
std::string gArchivPfad;
std::string gDashboardBGImage;
std::atomic<int64_t> gCheck4Updates{0};
int64_t gUseInternalMail2Send = 0;
int64_t gShowMarkedComment4Adr = 0;
int64_t gThumbnailService = 0;
int64_t gThumbnailPreview = 0;
int64_t gMarkListWCapital = 0;
std::string gUpdateServer;

namespace {

const std::string kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string TrimBlanks(const std::string& s) {
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && IsBlank(s[begin])) ++begin;
    while (end > begin && IsBlank(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

// Folds A to Z only, so the locale plays no part and the bytes of non-ASCII letters must match
// exactly.
bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = (char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = (char)(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Each byte from 0x80 up becomes two UTF-8 bytes: 0xE4 (ä) gives 0xC3 0xA4.
std::string Latin1ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += (char)c;
        } else {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

SettingLines ParseSettings(const std::string& fileBytes) {
    // A second mark, as an editor may add in front of ours, must not hide the first key.
    size_t start = 0;
    while (fileBytes.compare(start, kByteOrderMark.size(), kByteOrderMark) == 0) start += kByteOrderMark.size();
    // One mark or more means UTF-8, and start then stands behind the last of them; without a mark
    // the bytes are taken as Latin-1.
    const std::string text = start > 0 ? fileBytes.substr(start) : Latin1ToUtf8(fileBytes);

    SettingLines lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find_first_of("\r\n", pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (end == std::string::npos) pos = text.size();
        else pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);

        size_t start = 0;
        while (start < line.size() && IsBlank(line[start])) ++start;
        line.erase(0, start);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') break;   // a group: nothing below it is a setting of ours
        // Only the first = splits, so a value may contain more of them: "a = b=c" gives the key
        // "a" and the value "b=c".
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            lines.emplace_back(TrimBlanks(line), std::string());
        } else {
            lines.emplace_back(TrimBlanks(line.substr(0, equals)), TrimBlanks(line.substr(equals + 1)));
        }
    }
    return lines;
}

namespace {

// The first match wins when a key occurs twice. A key with an empty value, or without any =, is
// still found; only a missing key gives nullopt and so the caller's default.
std::optional<std::string> FindSetting(const SettingLines& lines, const std::string& key) {
    for (const auto& [name, value] : lines)
        if (EqualsIgnoringAsciiCase(name, key)) return value;
    return std::nullopt;
}

std::string ReadText(const SettingLines& lines, const std::string& key, const std::string& fallback) {
    return FindSetting(lines, key).value_or(fallback);
}

int64_t ReadInt(const SettingLines& lines, const std::string& key, int64_t fallback) {
    const std::optional<std::string> value = FindSetting(lines, key);
    return value ? TextToInt(*value) : fallback;
}

void AppendLine(std::string& out, const char* key, const std::string& value) {
    out += key;
    out += " = ";
    out += value;
    out += "\r\n";
}


std::string ReasonText(int error) { return std::strerror(error); }

// write may take only part of the bytes, so the loop goes on from done; an interrupted call is
// repeated. On false, errno still holds the cause, which WriteFileAtomically turns into its
// reason.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += (size_t)n;
    }
    return true;
}

// A rename is lasting only once the folder entry is on disk too. "a.txt" gives the folder ".",
// "/a.txt" gives "/". Errors are ignored, because the file has already been replaced by then.
void SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

namespace {
// Guards both copies below, so that one publishing call changes them together.
std::mutex gArchivPfadCopyMutex;
std::string gArchivPfadCopy;
std::string gUpdateServerCopy;
}  // namespace

std::string ArchivPfadCopy() {
    std::lock_guard<std::mutex> lock(gArchivPfadCopyMutex);
    return gArchivPfadCopy;
}

// Must follow every change of gArchivPfad or gUpdateServer that worker threads should see; until
// then they go on using the old copies.
void PublishArchivPfad() {
    std::lock_guard<std::mutex> lock(gArchivPfadCopyMutex);
    gArchivPfadCopy = gArchivPfad;
    gUpdateServerCopy = gUpdateServer;
}

std::string UpdateServerCopy() {
    std::lock_guard<std::mutex> lock(gArchivPfadCopyMutex);
    return gUpdateServerCopy;
}

bool LoadSettings() {
    std::ifstream file(gSettingsFile, std::ios::binary);
    if (gSettingsFile.empty() || !file) return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    const SettingLines lines = ParseSettings(bytes);

    // The keys must match those in SettingsFileContent, or a saved value would give way to its
    // default at the next load.
    gDBFile = ReadText(lines, "DBFile", gDataDir + "OrVaNeDatenbank.db");
    gThumbDBFile = ReadText(lines, "ThumbDBFile", gDataDir + "OrVaNeThumbs.db");
    gArchivPfad = ReadText(lines, "ArchivPfad", gDataDir + "Archiv/");
    gDashboardBGImage = ReadText(lines, "DashboardBGImage", "");
    gCheck4Updates = ReadInt(lines, "Check4Updates", 1);
    gUseInternalMail2Send = ReadInt(lines, "UseInternalMail2Send", 0);
    gShowMarkedComment4Adr = ReadInt(lines, "ShowMarkedComment4Adr", 1);
    gThumbnailService = ReadInt(lines, "ThumbnailService", 0);
    gThumbnailPreview = ReadInt(lines, "ThumbnailPreview", 0);
    gMarkListWCapital = ReadInt(lines, "MarkListWCapital", 0);
    gUpdateServer = ReadText(lines, "UpdateServer", "");
    PublishArchivPfad();

    // The folder itself only: a missing parent means the path is wrong, which the user should fix.
    if (!IsDirectory(gArchivPfad) && (gArchivPfad.empty() || mkdir(gArchivPfad.c_str(), 0777) != 0)) {
        // An empty path is never tried with mkdir. The box does not make the load fail: the
        // globals are already set and the result stays true.
        gui::MessageRequester("Fehler",
                              "Das Verzeichnis [" + gArchivPfad + "] konnte nicht erstellt werden.\n\n"
                              "Bitte ändern Sie in den Einstellungen den DMS-Pfad, bevor Sie die "
                              "DMS-Funktionen nutzen!",
                              gui::MB_OK | gui::MB_ICONERROR);
    }
    return true;
}

std::string SettingsFileContent() {
    // The mark makes ParseSettings read the text as UTF-8; without it, umlauts in a path would be
    // converted a second time. The empty line behind it is skipped there.
    std::string out = kByteOrderMark + "\r\n";
    AppendLine(out, "DBFile", gDBFile);
    AppendLine(out, "ThumbDBFile", gThumbDBFile);
    AppendLine(out, "ArchivPfad", gArchivPfad);
    AppendLine(out, "DashboardBGImage", gDashboardBGImage);
    AppendLine(out, "Check4Updates", std::to_string(gCheck4Updates.load()));
    AppendLine(out, "UseInternalMail2Send", std::to_string(gUseInternalMail2Send));
    AppendLine(out, "ShowMarkedComment4Adr", std::to_string(gShowMarkedComment4Adr));
    AppendLine(out, "ThumbnailService", std::to_string(gThumbnailService));
    AppendLine(out, "ThumbnailPreview", std::to_string(gThumbnailPreview));
    AppendLine(out, "MarkListWCapital", std::to_string(gMarkListWCapital));
    AppendLine(out, "UpdateServer", gUpdateServer);
    return out;
}

bool SaveSettings() {
    // The new values hold for this run even when the file cannot be written.
    PublishArchivPfad();
    std::string reason;
    if (WriteFileAtomically(gSettingsFile, SettingsFileContent(), reason)) return true;
    gui::MessageRequester("Fehler",
                          "Die Einstellungen konnten nicht in [" + gSettingsFile + "] gespeichert werden (" +
                              reason + ").\n\nDie bisherige Datei bleibt unverändert; die Änderungen gelten "
                              "nur bis zum Programmende.",
                          gui::MB_OK | gui::MB_ICONERROR);
    return false;
}

// Beside the target, so that the rename stays within one folder and can replace the old file in
// one step.
std::string TempPathFor(const std::string& path) { return path + ".tmp"; }

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& reason) {
    if (path.empty()) {
        reason = "kein Dateiname";
        return false;
    }
    const std::string temp = TempPathFor(path);
    // A replaced file keeps its permissions.
    struct stat old {};
    const bool hadOld = stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    // The temporary name is the same for each call with this path, so O_TRUNC clears what a
    // broken-off run left, and two writers must not work on one path at once.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = ReasonText(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    // open applies the umask to 0666, so the old mode is set explicitly. The mask drops the file
    // type bits: 0100600 becomes 0600.
    if (ok && hadOld) fchmod(fd, old.st_mode & 07777);
    // The data must be on disk before the rename, or a power cut could leave the final name on an
    // empty or partial file.
    if (ok) ok = fsync(fd) == 0;
    // Kept now, because close and unlink below may overwrite errno.
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        reason = ReasonText(error);
        return false;
    }
    SyncFolderOf(path);
    return true;
}
