/*
 * Works out where a document's stored file lies below the archive folder and brings file contents
 * there so that a half-written file never carries the final name. Names and paths are checked as
 * plain strings; CopyToTempBeside then writes and flushes a copy under a temporary name in the
 * target's own folder, since link and rename work only within one file system. From there
 * LinkBesideTemp adds the final name, or CopyFileThroughTemp renames the copy over the target. A
 * failure comes back as a German reason made from errno, which must therefore be read before
 * another call changes it.
 */
#include "archive/archive_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/clock/clock.h"

namespace {

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Empty text passes, because a stored name may end at its dot. Letters and digits alone leave no
// room for "/" or a second dot.
bool IsStoreExtension(const std::string& text) {
    if (text.size() > 8) return false;
    for (char c : text)
        if (!IsAsciiAlnum(c)) return false;
    return true;
}

bool AllDigits(const std::string& text, size_t from, size_t count) {
    // Checked before any indexing: year digits at 6 to 9 need a text of at least 10 characters.
    if (text.size() < from + count) return false;
    for (size_t i = from; i < from + count; ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

int64_t LocalDate(time_t seconds) {
    struct tm local {};
    if (!localtime_r(&seconds, &local)) return -1;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 stand for January 2024.
    return clk::MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                         local.tm_sec);
}

}  // namespace

std::string DokumentArchivName(int64_t docID, const std::string& dateiName) {
    char hex[32];
    // The width pads but never cuts: 255 becomes "000000FF", while an ID above FFFFFFFF gets a
    // ninth digit, and DokumentStorePath turns such a name down.
    snprintf(hex, sizeof hex, "%08llX", static_cast<unsigned long long>(docID));
    const size_t dot = dateiName.find_last_of('.');
    // Only the part after the last dot counts: "a.tar.gz" gives "gz". A name without a dot, or
    // with a space in its extension, ends up as "000000FF." with the dot kept.
    std::string extension = dot == std::string::npos ? "" : dateiName.substr(dot + 1);
    if (extension.empty() || !IsStoreExtension(extension)) extension.clear();
    return std::string(hex) + "." + extension;
}

std::string ArchivFolder(const std::string& archivPfad) {
    // An empty path stays empty; adding the slash would turn it into the root folder.
    if (!archivPfad.empty() && archivPfad.back() != '/') return archivPfad + "/";
    return archivPfad;
}

std::string DokumentStorePath(const std::string& archivPfad, const std::string& archivName,
                              const std::string& importDatum) {
    // Without an archive folder the path would be relative to wherever the program runs.
    if (archivPfad.empty()) return "";
    // The minimum of 9 characters makes index 8 valid here and substr(9) valid below, where
    // "0000002A." yields an empty extension.
    if (archivName.size() < 9 || archivName[8] != '.') return "";
    for (size_t i = 0; i < 8; ++i)
        if (!IsHexDigit(archivName[i])) return "";
    if (!IsStoreExtension(archivName.substr(9))) return "";
    // "dd.mm.yyyy": the month at 3-4, the year at 6-9.
    if (!AllDigits(importDatum, 6, 4) || !AllDigits(importDatum, 3, 2)) return "";
    // "/dms", "0000002A.pdf" and "05.03.2024" give "/dms/2024/03/0000002A.pdf".
    return ArchivFolder(archivPfad) + importDatum.substr(6, 4) + "/" + importDatum.substr(3, 2) + "/" + archivName;
}

int64_t DokumentFileSize(const std::string& path) {
    std::error_code error;
    // The error_code overloads report a missing or unreadable path through error instead of
    // throwing.
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return -1;
    if (std::filesystem::is_directory(status)) return -2;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<int64_t>(size);
}

int64_t DokumentFileDate(const std::string& path) {
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) == 0) {
        // stx_mask tells which fields the file system really filled in, so the birth time counts
        // only with its bit set; a value of 0 is treated as not recorded.
        if ((info.stx_mask & STATX_BTIME) && info.stx_btime.tv_sec != 0) return LocalDate(info.stx_btime.tv_sec);
        return LocalDate(info.stx_mtime.tv_sec);
    }
    // Reached when statx itself fails; plain stat knows no birth time, so the modification time is
    // used.
    struct stat plain {};
    if (stat(path.c_str(), &plain) != 0) return -1;
    return LocalDate(plain.st_mtime);
}

// Null by default, so the calls here test it first.
void (*gImportStepHook)(const char* step) = nullptr;

namespace {

constexpr size_t kCopyBlock = 1 << 20;

// Closes the descriptor on every way out of a function. Setting fd to -1 hands the closing over to
// the code; a copied object would close the same descriptor twice.
struct FileCloser {
    int fd = -1;
    ~FileCloser() {
        if (fd >= 0) close(fd);
    }
};

// write may take less than it was given, so the loop goes on with the rest: 600000 bytes taken of
// 1048576 leave 448576. An interrupted call is repeated; on false errno is still that of write.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "/a/b.pdf" gives "/a", "b.pdf" gives "." and "/b.pdf" gives "/", where the plain substr
    // would be empty and could not be opened.
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A fresh name target + "." + 6 characters that does not exist yet.
std::string FreshTempName(const std::string& target) {
    std::string pattern = target + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return "";
    close(fd);
    // mkstemp creates the file to find a free name, but link refuses a name that exists, so the
    // file goes again.
    unlink(pattern.c_str());
    return pattern;
}

}  // namespace

std::string FileErrorText(int error) {
    switch (error) {
    case ENOSPC: return "Auf dem Datenträger ist kein Platz mehr frei.";
    case EDQUOT: return "Der Speicherplatz, der Ihnen auf dem Datenträger zusteht, ist aufgebraucht.";
    case EACCES:
    case EPERM:
        return "Bitte prüfen Sie, ob für das angegebene Verzeichnis die entsprechenden Schreibrechte vergeben sind.";
    case EROFS: return "Der Datenträger ist schreibgeschützt.";
    case ENOENT: return "Die Datei oder der Ordner existiert nicht.";
    case ENOTDIR: return "Ein Teil des Pfades ist kein Ordner.";
    case EISDIR: return "Unter diesem Namen besteht bereits ein Ordner.";
    case EIO: return "Beim Lesen oder Schreiben ist ein Ein-/Ausgabefehler aufgetreten.";
    default: return std::string("Fehler: ") + std::strerror(error) + " (" + std::to_string(error) + ").";
    }
}

bool IsStoreTempName(const std::string& fileName) {
    // "XXXXXXXX." + extension + "." + 6 characters
    if (fileName.size() < 9 + 7 || fileName[8] != '.' || fileName[fileName.size() - 7] != '.') return false;
    for (size_t i = 0; i < 8; ++i)
        if (!IsHexDigit(fileName[i])) return false;
    for (size_t i = fileName.size() - 6; i < fileName.size(); ++i)
        if (!IsAsciiAlnum(fileName[i])) return false;
    // What lies between the two dots: "0000002A.pdf.a1B2c3" has 19 characters, so 3 are taken from
    // position 9, "pdf".
    return IsStoreExtension(fileName.substr(9, fileName.size() - 7 - 9));
}

// Flushing a file does not secure its name; a new or renamed entry lasts through a power cut only
// once its folder is synced too.
bool SyncFolder(const std::string& folder) {
    FileCloser dir{open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    return dir.fd >= 0 && fsync(dir.fd) == 0;
}

std::string CopyToTempBeside(const std::string& source, const std::string& target, int64_t expectedSize,
                             std::string& reason) {
    FileCloser in{open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) {
        reason = "Die Quelldatei konnte nicht gelesen werden. " + FileErrorText(errno);
        return "";
    }
    // mkstemp replaces the six X in temp itself and creates the file, so from here on each failure
    // must go through fail to remove it.
    std::string temp = target + ".XXXXXX";
    FileCloser out{mkstemp(temp.data())};
    if (out.fd < 0) {
        reason = FileErrorText(errno);
        return "";
    }
    // The text is built before the call, so errno is read before unlink can change it.
    auto fail = [&](const std::string& text) {
        reason = text;
        unlink(temp.c_str());
        return std::string();
    };
    // The copy gets the source's permissions, not the private ones of a temporary file.
    struct stat info {};
    if (fstat(in.fd, &info) != 0 || fchmod(out.fd, info.st_mode & 0777) != 0) return fail(FileErrorText(errno));
    std::vector<char> block(kCopyBlock);
    int64_t copied = 0;
    for (;;) {
        const ssize_t got = read(in.fd, block.data(), block.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail("Die Quelldatei konnte nicht gelesen werden. " + FileErrorText(errno));
        }
        if (got == 0) break;
        if (!WriteAll(out.fd, block.data(), static_cast<size_t>(got))) return fail(FileErrorText(errno));
        // Tested before copied grows, so it fires once; an empty source never reaches it.
        if (copied == 0 && gImportStepHook) gImportStepHook("kopieren");
        copied += got;
    }
    // Without an expected size the source is measured again after the copy, which shows whether it
    // grew or shrank meanwhile. A failed fstat gives -1, which no copied count equals.
    const int64_t wanted = expectedSize >= 0 ? expectedSize : fstat(in.fd, &info) == 0 ? info.st_size : -1;
    if (copied != wanted) return fail("Die Datei hat sich während des Kopierens verändert.");
    // A full disk may show only now, when the data is written out.
    if (fsync(out.fd) != 0) return fail(FileErrorText(errno));
    // close can report a late write error, so its result is checked here; fd is cleared first to
    // keep FileCloser from closing again.
    const int closing = out.fd;
    out.fd = -1;
    if (close(closing) != 0) return fail(FileErrorText(errno));
    if (gImportStepHook) gImportStepHook("kopiert");
    return temp;
}

bool LinkBesideTemp(const std::string& temp, const std::string& target, std::string& reason) {
    bool placed = link(temp.c_str(), target.c_str()) == 0;
    if (!placed && errno == EEXIST) {
        // A leftover under the target's name goes; a second temporary name keeps the twin until the rename.
        const std::string second = FreshTempName(target);
        if (!second.empty() && link(temp.c_str(), second.c_str()) == 0) {
            // rename swaps the name in one step, so target refers to the old file or the new one
            // and is never absent.
            placed = rename(second.c_str(), target.c_str()) == 0;
            if (!placed) {
                // unlink may overwrite errno, which the test for the rename fallback and the
                // reason below still need.
                const int error = errno;
                unlink(second.c_str());
                errno = error;
            }
        }
    }
    // A file system without hard links (a FAT stick, some shares) gets the copy renamed into place:
    // there an import ended before its commit leaves its file behind.
    if (!placed && (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK))
        placed = rename(temp.c_str(), target.c_str()) == 0;
    if (!placed) {
        reason = FileErrorText(errno);
        return false;
    }
    // A name whose folder could not be flushed is taken back, so false does not leave target in
    // place.
    if (!SyncFolder(FolderOf(target))) {
        reason = FileErrorText(errno);
        unlink(target.c_str());
        return false;
    }
    return true;
}

bool CopyFileThroughTemp(const std::string& source, const std::string& target, std::string& reason,
                         int64_t expectedSize) {
    const std::string temp = CopyToTempBeside(source, target, expectedSize, reason);
    if (temp.empty()) return false;
    // Unlike LinkBesideTemp this uses up the temporary name, so nothing marks the copy as
    // uncommitted afterwards.
    if (rename(temp.c_str(), target.c_str()) != 0) {
        reason = FileErrorText(errno);
        unlink(temp.c_str());
        return false;
    }
    // The result is not passed on: the complete file already stands under its final name.
    SyncFolder(FolderOf(target));
    return true;
}
