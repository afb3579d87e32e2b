/*
 * Fills an empty database with sample records in two stages, each under its own savepoint: first
 * the master data, then the letter template with its preview pack and placeholders. IDs returned
 * by earlier inserts feed later rows, so the order of the inserts matters. Imported files lie
 * outside the database, so their paths are collected in gOrphanFiles and the files are deleted by
 * hand when the template stage is rolled back. A failed template leaves the master data in place.
 */
#include "app/sample_data.h"

#include <filesystem>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "app/app_operations.h"
#include "letters/letter_files.h"
#include "core/db.h"
#include "core/settings.h"
#include "core/temp_folders.h"
#include "platform/clock/clock.h"

namespace {

// Values go in as text, as the rows of a first start always were.
bool Insert(const std::string& sql, const std::vector<std::string>& values, int64_t& id) {
    DbParams params;
    for (const std::string& value : values) params.push_back(value);
    if (!DB_Update(gDB, sql, params)) return false;
    // Read straight after the insert, since a further insert on gDB would change it. When the
    // update fails, id keeps its old value.
    id = DB_LastInsertID(gDB);
    return id > 0;
}

bool CreateSampleMasterData() {
    int64_t typeID = 0, ignored = 0;
    // The steps are chained with &&, so the first failure skips all later inserts and the caller
    // rolls back. Only the first type's ID is kept, because the sample address refers to it.
    bool ok = Insert("INSERT INTO Kunden_Typ (bezeichnung) VALUES (?);", {"Geschäftspartner"}, typeID) &&
              Insert("INSERT INTO Kunden_Typ (bezeichnung) VALUES (?);", {"Kunde"}, ignored) &&
              Insert("INSERT INTO Kunden_Typ (bezeichnung) VALUES (?);", {"Privat"}, ignored);
    int64_t adrID = 0;
    ok = ok && Insert("INSERT INTO Kunden (anrede, vorname, name, anschrift, plz, ort, land, kundennr, email, web, "
                      "telefon, fax, kundentypID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                      {"Firma", "", "Nordlicht Bürotechnik GmbH", "Hafenstraße 12", "20457", "Hamburg", "Deutschland",
                       "000001", "info@nordlicht-buerotechnik.example", "www.nordlicht-buerotechnik.example",
                       "040 1234567", "", std::to_string(typeID)},
                      adrID);
    int64_t projTypeID = 0, projID = 0;
    ok = ok && Insert("INSERT INTO Projekt_Typ (bezeichnung) VALUES (?);", {"Beispiel"}, projTypeID);
    // The start date is stored as digits, year first: 5 March 2024 becomes 20240305.
    ok = ok && Insert("INSERT INTO Projekte (name, proj_typ, start_date, end_date, status, beschreibung) "
                      "VALUES (?, ?, ?, ?, ?, ?);",
                      {"ORVANE Beispielprojekt", std::to_string(projTypeID), clk::FormatDate("%yyyy%mm%dd", clk::Now()),
                       "0", "1", "Ein einfaches Beispielprojekt in ORVANE"},
                      projID);
    ok = ok && Insert("INSERT INTO LinkTbl_ProjKunden (projID, kundenID) VALUES (?, ?);",
                      {std::to_string(projID), std::to_string(adrID)}, ignored);
    return ok;
}

int64_t ImportSample(const std::string& file, int64_t subArchivID) {
    return gDispatch.ImportDokument(file, 0, 0, 0, 0, subArchivID, 0);
}

// Files copied into the archive by a step that is then rolled back.
std::vector<std::string> gOrphanFiles;

// The path is fetched right after the import, while the document's row still exists; after a
// rollback it would be too late to ask. An ID of 0 or below marks a failed import and leaves
// nothing to note.
void NoteImported(int64_t docID) {
    if (docID > 0) gOrphanFiles.push_back(ArchivRowPath(docID));
}

bool CreateSampleTemplate() {
    int64_t zweigID = 0;
    if (!Insert("INSERT INTO Dok_Archiv_Sub (bezeichnung, parentID) VALUES (?, ?);", {"Vorlagen", "0"}, zweigID))
        return false;
    const int64_t vorlageID = ImportSample(gHilfeDir + kSampleTemplateFile, zweigID);
    if (vorlageID <= 0) return false;
    NoteImported(vorlageID);
    // The pack's name carries the template's real ID: imported from a private copy under that name.
    const std::string folder = MakeProgramTempFolder("orvane_sample_");
    std::error_code error;
    int64_t packID = 0;
    // Without a folder, or when the copy fails, packID stays 0 and the whole stage counts as
    // failed below. The calls taking an error_code report file errors through it instead of
    // throwing.
    if (!folder.empty()) {
        // A template with ID 7 gets orvane_preview_images_7.opi, whatever number the shipped pack
        // carries.
        const std::string pack = folder + "/orvane_preview_images_" + std::to_string(vorlageID) + ".opi";
        if (std::filesystem::copy_file(gHilfeDir + kSamplePackFile, pack, error))
            packID = ImportSample(pack, zweigID);
        NoteImported(packID);
        std::filesystem::remove_all(folder, error);
    }
    bool ok = packID > 0;
    int64_t ignored = 0;
    for (const char* platzhalter : {"{{Adr.Anrede}}", "{{Adr.Vorname}}", "{{Adr.Name}}", "{{Adr.Anschrift}}",
                                    "{{Adr.PLZ}}", "{{Adr.Ort}}", "{{Datum}}", "{{Betreff}}"})
        ok = ok && Insert("INSERT INTO vorlagen_platzhalter (vorlagenID, platzhalter, new_label) VALUES (?, ?, ?);",
                          {std::to_string(vorlageID), platzhalter, ""}, ignored);
    return ok;
}

}  // namespace

int CreateSampleData() {
    if (!DB_IsOpen(gDB)) return 0;
    if (!gAdressList.empty()) return 1;
    if (!DB_BeginSavepoint(gDB, "sample_master_data")) return 0;
    // A failed release is treated like a failed insert: the savepoint is rolled back and nothing
    // of this stage remains.
    if (!CreateSampleMasterData() || !DB_ReleaseSavepoint(gDB, "sample_master_data")) {
        DB_RollbackSavepoint(gDB, "sample_master_data");
        return 0;
    }
    gOrphanFiles.clear();
    bool ok = DB_BeginSavepoint(gDB, "sample_template");
    if (ok) {
        ok = CreateSampleTemplate() && DB_ReleaseSavepoint(gDB, "sample_template");
        if (!ok) {
            DB_RollbackSavepoint(gDB, "sample_template");
            std::error_code ignored;
            for (const std::string& file : gOrphanFiles)
                if (!file.empty()) std::filesystem::remove(file, ignored);
        }
    }
    gOrphanFiles.clear();
    // This also runs after a failed template stage, because the master data has been released by
    // then and must show up in the lists.
    gDispatch.ReloadAllData();
    return ok ? 1 : 0;
}
