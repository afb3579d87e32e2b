// Files of the letter flows: the private folder each flow works in, safe names for the filed copies,
// and removing archive rows together with their stored files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder (mode 0700) in the run's temporary folder, with a trailing "/"; "" when it cannot be
// made. Removed with RemoveProgramTempFolder, or with the run's folder at the program's end.
std::string MakeFlowFolder(const std::string& prefix);

// A name that the file system takes as one file name: / \ : * ? " < > | and control characters become
// "_", blanks and dots at both ends go, at most 200 bytes (whole characters); empty gives fallback.
std::string SafeFileName(const std::string& name, const std::string& fallback);

// The file's size in bytes, -1 when it is missing or no regular file.
int64_t FileBytes(const std::string& path);

// The IDs of the archive rows of that file name, in ID order; false when the query failed.
bool ArchivRowsNamed(const std::string& dateiName, std::vector<int64_t>& ids);
// Deletes the rows within the caller's transaction and hands back their stored files, which the caller
// removes once the transaction is committed. false at the first failing statement.
bool DeleteArchivRows(const std::vector<int64_t>& ids, std::vector<std::string>& files);
// Removes the files; missing ones and failures are ignored.
void RemoveFilesQuietly(const std::vector<std::string>& files);
// The stored file of an archive row read straight from the table; "" when none.
std::string ArchivRowPath(int64_t docID);

// The converter's calls that take seconds, made from the interface thread, which keeps the windows drawn
// meanwhile: word::Start, word::Open and word::SaveAs.
int64_t StartWordKeepingDrawn(std::string& reason);
int64_t OpenInWordKeepingDrawn(int64_t app, const std::string& path, std::string& reason);
bool SaveFromWordKeepingDrawn(int64_t doc, const std::string& path, int format, std::string& reason);
