#include "archive/archive_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/clock/clock.h"

namespace {

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool IsStoreExtension(const std::string& text) {
    if (text.size() > 8) return false;
    for (char c : text)
        if (!IsAsciiAlnum(c)) return false;
    return true;
}

bool AllDigits(const std::string& text, size_t from, size_t count) {
    if (text.size() < from + count) return false;
    for (size_t i = from; i < from + count; ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

int64_t LocalDate(time_t seconds) {
    struct tm local {};
    if (!localtime_r(&seconds, &local)) return -1;
    return clk::MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                         local.tm_sec);
}

}  // namespace

std::string DokumentArchivName(int64_t docID, const std::string& dateiName) {
    char hex[32];
    snprintf(hex, sizeof hex, "%08llX", static_cast<unsigned long long>(docID));
    const size_t dot = dateiName.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : dateiName.substr(dot + 1);
    if (extension.empty() || !IsStoreExtension(extension)) extension.clear();
    return std::string(hex) + "." + extension;
}

std::string ArchivFolder(const std::string& archivPfad) {
    if (!archivPfad.empty() && archivPfad.back() != '/') return archivPfad + "/";
    return archivPfad;
}

std::string DokumentStorePath(const std::string& archivPfad, const std::string& archivName,
                              const std::string& importDatum) {
    // Without an archive folder the path would be relative to wherever the program runs.
    if (archivPfad.empty()) return "";
    if (archivName.size() < 9 || archivName[8] != '.') return "";
    for (size_t i = 0; i < 8; ++i)
        if (!IsHexDigit(archivName[i])) return "";
    if (!IsStoreExtension(archivName.substr(9))) return "";
    // "dd.mm.yyyy": the month at 3-4, the year at 6-9.
    if (!AllDigits(importDatum, 6, 4) || !AllDigits(importDatum, 3, 2)) return "";
    return ArchivFolder(archivPfad) + importDatum.substr(6, 4) + "/" + importDatum.substr(3, 2) + "/" + archivName;
}

int64_t DokumentFileSize(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return -1;
    if (std::filesystem::is_directory(status)) return -2;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<int64_t>(size);
}

int64_t DokumentFileDate(const std::string& path) {
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) == 0) {
        if ((info.stx_mask & STATX_BTIME) && info.stx_btime.tv_sec != 0) return LocalDate(info.stx_btime.tv_sec);
        return LocalDate(info.stx_mtime.tv_sec);
    }
    struct stat plain {};
    if (stat(path.c_str(), &plain) != 0) return -1;
    return LocalDate(plain.st_mtime);
}

bool CopyFileThroughTemp(const std::string& source, const std::string& target, int64_t expectedSize) {
    namespace fs = std::filesystem;
    std::string pattern = target + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return false;
    close(fd);
    const std::string temp = pattern;
    std::error_code error;
    bool ok = fs::copy_file(source, temp, fs::copy_options::overwrite_existing, error) && !error;
    if (ok) {
        const auto copied = fs::file_size(temp, error);
        const int64_t wanted = expectedSize >= 0 ? expectedSize : static_cast<int64_t>(fs::file_size(source, error));
        ok = !error && static_cast<int64_t>(copied) == wanted;
    }
    if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}
