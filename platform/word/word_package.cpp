/*
 * Loads a ZIP container completely into memory as a list of entries and writes such a list back
 * out as a ZIP, both through libarchive. Reading pulls each member in chunks and gives up on the
 * whole package at the first error or exceeded limit; writing emits header and data entry by entry
 * and succeeds only once the archive has been closed. Name, modification time in seconds,
 * directory flag and bytes are what a read followed by a write carries over. Failures return false
 * with a German sentence in the reason string.
 */
#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/word/word_internal.h"

namespace word {

namespace {
using ArchiveReader = std::unique_ptr<archive, int (*)(archive*)>;
using ArchiveWriter = std::unique_ptr<archive, int (*)(archive*)>;
using EntryPtr = std::unique_ptr<archive_entry, void (*)(archive_entry*)>;

// The shift divides by 1048576 and drops the remainder: 5242880 bytes give "5 MB", anything under
// 1048576 gives "0 MB".
std::string Megabytes(size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }
}  // namespace

// Entries arrive in archive order, with repeated names kept. After a false result the vector may
// still hold the entries read before the failure, so its content counts only when true is
// returned.
bool ReadPackage(const std::string& path, std::vector<PackageEntry>& entries, std::string& reason) {
    entries.clear();
    ArchiveReader a(archive_read_new(), archive_read_free);
    if (!a) {
        reason = "Der ZIP-Leser konnte nicht angelegt werden.";
        return false;
    }
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), path.c_str(), 1 << 16) != ARCHIVE_OK) {
        const char* err = archive_error_string(a.get());
        reason = "Die Datei \"" + path + "\" ist kein Word-Dokument im DOCX-Format (" +
                 (err ? err : "kein ZIP-Archiv") + ").";
        return false;
    }
    // The reader owns this entry and reuses it for the next header, so it is not freed here and
    // its values are copied out.
    archive_entry* e = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF) break;
        // A warning still leaves a usable header, so only harder results end the reading.
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            const char* err = archive_error_string(a.get());
            reason = "Die Datei \"" + path + "\" ist kein lesbares Word-Dokument im DOCX-Format (" +
                     (err ? err : "beschädigtes ZIP-Archiv") + ").";
            return false;
        }
        // Tested before the entry is added: exactly MAX_ENTRIES entries pass, one more header
        // fails.
        if (entries.size() >= MAX_ENTRIES) {
            reason = "Das Dokument hat mehr als " + std::to_string(MAX_ENTRIES) + " Einträge und wird nicht geöffnet.";
            return false;
        }
        PackageEntry entry;
        const char* name = archive_entry_pathname(e);
        entry.name = name ? name : "";
        entry.mtime = archive_entry_mtime(e);
        entry.directory = archive_entry_filetype(e) == AE_IFDIR;
        const auto tooBig = [&] {
            reason = "Der Teil \"" + entry.name + "\" des Dokuments ist entpackt größer als " +
                     Megabytes(MAX_PART_BYTES) + " und wird nicht geöffnet.";
            return false;
        };
        // A declared size permits refusal before anything is unpacked, but it may be absent, so
        // the loop below counts as well.
        if (archive_entry_size_is_set(e) && (uint64_t)archive_entry_size(e) > MAX_PART_BYTES) return tooBig();
        char buf[1 << 16];
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buf, sizeof buf);
            if (n == 0) break;
            if (n < 0) {
                const char* err = archive_error_string(a.get());
                reason = "Der Teil \"" + entry.name + "\" des Dokuments ist nicht lesbar (" +
                         (err ? err : "beschädigte Daten") + ").";
                return false;
            }
            // Checking before the append keeps the buffered data within MAX_PART_BYTES, whatever
            // the header declared.
            if (entry.data.size() + (size_t)n > MAX_PART_BYTES) return tooBig();
            entry.data.append(buf, (size_t)n);
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

bool WritePackage(const std::string& path, const std::vector<PackageEntry>& entries, std::string& reason) {
    ArchiveWriter a(archive_write_new(), archive_write_free);
    if (!a) {
        reason = "Der ZIP-Schreiber konnte nicht angelegt werden.";
        return false;
    }
    archive_write_set_format_zip(a.get());
    archive_write_zip_set_compression_deflate(a.get());
    if (archive_write_open_filename(a.get(), path.c_str()) != ARCHIVE_OK) {
        const char* err = archive_error_string(a.get());
        reason = "Die Datei \"" + path + "\" konnte nicht angelegt werden (" + (err ? err : "unbekannter Fehler") + ").";
        return false;
    }
    for (const PackageEntry& entry : entries) {
        EntryPtr e(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(e.get(), entry.name.c_str());
        archive_entry_set_mtime(e.get(), entry.mtime, 0);
        if (entry.directory) {
            archive_entry_set_filetype(e.get(), AE_IFDIR);
            archive_entry_set_perm(e.get(), 0755);
            archive_entry_set_size(e.get(), 0);
        } else {
            archive_entry_set_filetype(e.get(), AE_IFREG);
            archive_entry_set_perm(e.get(), 0644);
            // The size has to be set before the header is written.
            archive_entry_set_size(e.get(), (la_int64_t)entry.data.size());
        }
        bool ok = archive_write_header(a.get(), e.get()) == ARCHIVE_OK;
        if (ok && !entry.directory && !entry.data.empty())
            ok = archive_write_data(a.get(), entry.data.data(), entry.data.size()) == (la_ssize_t)entry.data.size();
        if (!ok) {
            const char* err = archive_error_string(a.get());
            reason = "Die Datei \"" + path + "\" konnte nicht geschrieben werden (" + (err ? err : "unbekannter Fehler") + ").";
            return false;
        }
    }
    // Closing writes the ZIP's central directory, so an error can first show up here; the deleter
    // would discard that result.
    if (archive_write_close(a.get()) != ARCHIVE_OK) {
        const char* err = archive_error_string(a.get());
        reason = "Die Datei \"" + path + "\" konnte nicht geschrieben werden (" + (err ? err : "unbekannter Fehler") + ").";
        return false;
    }
    return true;
}

}  // namespace word
