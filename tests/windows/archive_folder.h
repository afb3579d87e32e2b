// Documents for the panes of the address and project windows: the archive in a folder of the test's
// own, files to import beside it, and the archive's rows as the panes left them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/settings.h"
#include "file_bytes.h"

// Points the archive at <dir>/Archiv/ while it lives; files to import are written to <dir>/Quelle/.
class ScopedArchiveFolder {
public:
    explicit ScopedArchiveFolder(const std::string& dir) : saved_(gArchivPfad), source_(dir + "/Quelle/") {
        gArchivPfad = dir + "/Archiv/";
        std::filesystem::create_directories(gArchivPfad);
        std::filesystem::create_directories(source_);
    }
    ~ScopedArchiveFolder() { gArchivPfad = saved_; }
    ScopedArchiveFolder(const ScopedArchiveFolder&) = delete;
    ScopedArchiveFolder& operator=(const ScopedArchiveFolder&) = delete;

    // The full path of a new file of that name holding bytes.
    std::string Source(const std::string& name, const std::string& bytes = "Inhalt") const {
        WriteBytes(source_ + name, bytes);
        return source_ + name;
    }

private:
    std::string saved_;
    std::string source_;
};

// Every document row as "name kundenID/projID/projAktenID/kundenAktenID/subArchivID/docTypID", by ID.
inline std::vector<std::string> DokumentRows() {
    std::vector<std::string> rows;
    EXPECT_TRUE(DB_Query(gDB, "SELECT datei_name, kundenID, projID, projAktenID, kundenAktenID, subArchivID, docTypID "
                              "FROM Dok_Archiv ORDER BY ID;"));
    while (DB_NextRow(gDB)) {
        std::string row = DB_GetText(gDB, 0);
        for (int column = 1; column <= 6; ++column)
            row += (column == 1 ? " " : "/") + std::to_string(DB_GetInt(gDB, column));
        rows.push_back(row);
    }
    DB_Finish(gDB);
    return rows;
}
