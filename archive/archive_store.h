// The archive folder on disk: where a document's stored file lies, and copying files in and out so
// that a failure never leaves a partial file under the final name. Thread-safe (no globals read).
#pragma once

#include <cstdint>
#include <string>

// The stored name of a new document: its ID as 8 upper-case hex digits, "." and the extension of
// dateiName when that is 1 to 8 ASCII letters or digits (else nothing after the ".").
std::string DokumentArchivName(int64_t docID, const std::string& dateiName);

// archivPfad + yyyy "/" mm "/" archivName, with yyyy and mm from import_datum ("dd.mm.yyyy ...").
// "" for an empty archivPfad, and unless archivName is 8 hex digits "." and 0 to 8 ASCII letters or digits and the year and month
// are digits: a row can then never name a file outside the archive folder.
std::string DokumentStorePath(const std::string& archivPfad, const std::string& archivName,
                              const std::string& importDatum);

// The archive folder with a trailing "/".
std::string ArchivFolder(const std::string& archivPfad);

// The size of a file in bytes; -1 when it does not exist, -2 for a folder.
int64_t DokumentFileSize(const std::string& path);

// The file's creation time as a program date value (local time): its birth time where the file
// system records one, else its modification time; -1 when the file cannot be read.
int64_t DokumentFileDate(const std::string& path);

// The cause of a failed file operation (an errno value) in German: no space left, no permission, a
// read-only medium, or the system's text of another error.
std::string FileErrorText(int error);

// True for the name of a copy on its way into the archive: a stored name (8 hex digits, ".", 0 to 8
// ASCII letters or digits) followed by "." and the 6 letters or digits of its temporary file.
bool IsStoreTempName(const std::string& fileName);

// Copies source into a fresh temporary file beside target (target + "." + 6 characters), checks that
// the whole file arrived (expectedSize bytes; -1: the source's size) and flushes it to disk. Its path;
// "" on failure, with reason set and nothing left.
std::string CopyToTempBeside(const std::string& source, const std::string& target, int64_t expectedSize,
                             std::string& reason);

// Gives the flushed temporary copy the name target as well and flushes its folder: as long as the
// temporary name lies beside it, the copy belongs to an import that has not been committed. An
// existing target is replaced. On a file system without hard links the copy is renamed to target
// instead. false with reason set when target could not be made.
bool LinkBesideTemp(const std::string& temp, const std::string& target, std::string& reason);

// Flushes the entries of a folder to disk; false when it cannot be opened or synced.
bool SyncFolder(const std::string& folder);

// Copies source to target through a fresh temporary file beside target, checks that the whole file
// arrived (expectedSize bytes; -1: the source's size) and renames it over target. false on any
// failure, with reason set, target untouched and no temporary file left.
bool CopyFileThroughTemp(const std::string& source, const std::string& target, std::string& reason,
                         int64_t expectedSize = -1);

// Called at the steps of an import with their names, for tests that end the program there:
// "kopieren" after the first block of the copy, "kopiert" once the temporary copy is complete and
// flushed, "abgelegt" once it has its final name as well, "eingetragen" once its row is committed.
extern void (*gImportStepHook)(const char* step);
