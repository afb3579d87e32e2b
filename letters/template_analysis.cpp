#include "letters/template_analysis.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_letters.h"
#include "core/pdf_pages.h"
#include "core/progress_windows.h"
#include "core/temp_folders.h"
#include "letters/letter_files.h"
#include "letters/letters.h"
#include "letters/placeholders.h"
#include "letters/vorlagen_window.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_requester.h"
#include "platform/word/word.h"

int64_t gVorlageDokumentID = 0;
std::vector<int64_t> gVorschauImages;
int gVorschauPage = 0;

namespace {

constexpr const char* kPackPrefix = "orvane_preview_images_";
constexpr const char* kPackSuffix = ".opi";
constexpr const char* kPreviewFailed = "Die Vorschau der Vorlage konnte nicht erstellt werden!";

void ShowFehler(const std::string& text) { gui::MessageRequester("Fehler", text, gui::MB_OK | gui::MB_ICONERROR); }

void ShowPreviewFailed(const std::string& reason) {
    ShowFehler(reason.empty() ? std::string(kPreviewFailed) : std::string(kPreviewFailed) + "\r\rFehler:\r" + reason);
}

void FreeImages(std::vector<int64_t>& images) {
    for (int64_t image : images)
        if (image && gui::IsImage(static_cast<int>(image))) gui::FreeImage(static_cast<int>(image));
    images.clear();
}

struct PackReader {
    archive* handle = archive_read_new();
    ~PackReader() {
        if (handle) archive_read_free(handle);
    }
};

// What Word gave of the document: the collected placeholders, or why it could not be read.
struct ReadResult {
    bool opened = false;
    std::vector<PlatzhalterData> placeholders;
    std::vector<std::string> unclosed;
    std::string pdfReason;   // "" when the PDF copy was written
};

ReadResult ReadTemplate(const std::string& path, const std::string& pdf) {
    ReadResult result;
    ProgressWin_Update("Öffne Word-Vorlage", 5);
    std::string reason;
    const int64_t app = word::Start(reason);
    if (app == 0) {
        ShowFehler(word::StartFailedMessage(reason));
        return result;
    }
    ProgressWin_Update("Öffne Word-Vorlage", 10);
    const int64_t doc = word::Open(app, path, reason);
    if (doc == 0) {
        ShowFehler(word::OpenFailedMessage(reason));
        word::Quit(app);
        return result;
    }
    result.opened = true;
    ProgressWin_Update("Analysiere Dokument", 30);
    // The layer gives header, header boxes, body boxes, cells and paragraphs in this order; footers never.
    for (const word::TextItem& item : word::Texts(doc))
        ExtractPlatzhalter(item.text, result.placeholders, &result.unclosed);
    if (result.unclosed.empty()) {
        ProgressWin_Update("Erstelle PDF Kopie", 60);
        if (!word::SaveAs(doc, pdf, word::FORMAT_PDF, result.pdfReason) && result.pdfReason.empty())
            result.pdfReason = "Die PDF-Kopie wurde nicht geschrieben.";
    }
    word::Close(doc);
    word::Quit(app);
    return result;
}

// Stores placeholders and pack together: the old pack rows go only once the new pack is filed.
bool StoreTemplate(int64_t docID, int64_t zweigID, const std::vector<PlatzhalterData>& placeholders,
                   const std::string& pack) {
    const char* failedText = "Die Vorlage konnte nicht gespeichert werden!\r";
    std::vector<int64_t> oldPacks;
    constexpr const char* kSavepoint = "analyse_vorlage";
    if (!ArchivRowsNamed(VorschauPackName(docID), oldPacks) || !DB_BeginSavepoint(gDB, kSavepoint)) {
        DB_ShowError(failedText);
        return false;
    }
    if (SavePlatzhalter(docID, placeholders) != 1) {
        DB_RollbackSavepoint(gDB, kSavepoint);
        return false;
    }
    const int64_t packID = ImportDokument(pack, 0, 0, 0, 0, zweigID, 0);
    if (packID <= 0) {
        DB_RollbackSavepoint(gDB, kSavepoint);
        return false;
    }
    std::vector<std::string> oldFiles;
    if (!DeleteArchivRows(oldPacks, oldFiles) || !DB_ReleaseSavepoint(gDB, kSavepoint)) {
        DB_ShowError(failedText);
        const std::string packFile = ArchivRowPath(packID);
        DB_RollbackSavepoint(gDB, kSavepoint);
        RemoveFilesQuietly({packFile});
        return false;
    }
    RemoveFilesQuietly(oldFiles);
    return true;
}

}  // namespace

std::string VorschauPackName(int64_t vorlageID) { return kPackPrefix + std::to_string(vorlageID) + kPackSuffix; }

int64_t VorlageIDOfPackName(const std::string& name) {
    const std::string prefix = kPackPrefix, suffix = kPackSuffix;
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoll(digits);
}

int64_t FindVorschauPackID(int64_t vorlageID, bool& failed) {
    std::vector<int64_t> ids;
    failed = !ArchivRowsNamed(VorschauPackName(vorlageID), ids);
    return ids.empty() ? 0 : ids.back();
}

int IsVorlage(int64_t docID, int quiet) {
    bool failed = false;
    const int64_t packID = docID > 0 ? FindVorschauPackID(docID, failed) : 0;
    if (failed) {
        DB_ShowError("Fehler bei der Abfrage des Vorlagen-Status!\r");
        return 0;
    }
    if (packID > 0) return 1;
    if (quiet == 0)
        gui::MessageRequester("Hinweis",
                              "Bei dem gewählten Dokument handelt es sich nicht um eine Vorlage.\r\rBitte gehen Sie in "
                              "die Einstellungen -> 'Vorlagen verwalten', um dieses Dokument als Vorlage zu definieren.",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
    return 0;
}

bool DeleteVorschauPackOf(int64_t docID) {
    if (!IsVorlage(docID, 1)) return true;
    return DB_Update(gDB, "DELETE FROM Dok_Archiv WHERE datei_name=?;", {VorschauPackName(docID)});
}

int AnalyseVorlage(int64_t docID) {
    if (docID <= 0) return 0;
    const std::string path = GetDokumentPath(docID, 1);
    const int64_t zweigID = std::max<int64_t>(0, GetDokumentZweigID(docID));
    if (path.empty() || FileBytes(path) < 1) {
        ShowFehler("Die Datei [" + path + "] konnte nicht gefunden werden!");
        return 0;
    }
    gVorlageDokumentID = docID;
    const std::string folder = MakeFlowFolder("orvane_analyse_");
    if (folder.empty()) {
        ShowPreviewFailed("Der temporäre Ordner konnte nicht angelegt werden.");
        return 0;
    }
    const std::string pdf = folder + "w2pdf_" + std::to_string(clk::Now()) + ".pdf";
    const ReadResult read = ReadTemplate(path, pdf);
    if (!read.opened) {
        RemoveProgramTempFolder(folder);
        return 0;
    }
    if (!read.unclosed.empty()) {
        RemoveProgramTempFolder(folder);
        gui::MessageRequester("Hinweis", "Die Vorlage enthält einen nicht geschlossenen Platzhalter:\r" + read.unclosed.front(),
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    if (!read.pdfReason.empty() || FileBytes(pdf) < 1) {
        RemoveProgramTempFolder(folder);
        ShowPreviewFailed(read.pdfReason);
        return 0;
    }

    ProgressWin_Update("Erstelle Vorschaubilder", 85);
    std::vector<int64_t> images;
    std::vector<std::string> pages;
    ConvertPdfToPng(pdf, "orvane_preview", images, pages, 1);
    std::string pack;
    if (!pages.empty()) {
        const std::string built = ZipFilesToTemp(VorschauPackName(docID), pages);
        // The pack goes into this flow's folder so that no other flow sees or replaces it.
        if (!built.empty()) {
            pack = folder + VorschauPackName(docID);
            std::error_code error;
            std::filesystem::rename(built, pack, error);
            if (error) {
                std::filesystem::remove(built, error);
                pack.clear();
            }
        }
    }
    if (!pages.empty()) RemovePdfPageFolder(std::filesystem::path(pages.front()).parent_path().string());
    if (pack.empty()) {
        FreeImages(images);
        RemoveProgramTempFolder(folder);
        ShowPreviewFailed("");
        return 0;
    }
    const bool stored = StoreTemplate(docID, zweigID, read.placeholders, pack);
    RemoveProgramTempFolder(folder);
    if (!stored) {
        FreeImages(images);
        return 0;
    }
    FreeVorschauImages();
    gVorschauImages = std::move(images);
    gVorschauPage = 1;
    DrawVorschauPage(gVorschauPage);
    LoadPlatzhalter(docID);
    FillPlatzhalterList(GAD_VORLAGE_PLATZHALTER_LIST);
    return 1;
}

int LoadVorschauPack(const std::string& path, std::vector<int64_t>& images) {
    PackReader pack;
    if (!pack.handle) return 0;
    archive_read_support_format_zip(pack.handle);
    if (path.empty() || archive_read_open_filename(pack.handle, path.c_str(), 1 << 16) != ARCHIVE_OK) return 0;
    int added = 0;
    archive_entry* entry = nullptr;
    while (archive_read_next_header(pack.handle, &entry) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) != AE_IFREG) continue;
        std::string data;
        char buffer[1 << 16];
        la_ssize_t got = 0;
        while ((got = archive_read_data(pack.handle, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(got));
        if (got < 0 || data.empty()) continue;
        const int image = gui::CatchImage(gui::ANY, data.data(), data.size());
        if (image > 0 && gui::IsImage(image)) {
            images.push_back(image);
            ++added;
        }
    }
    return added;
}

int LoadVorlageVorschau(int64_t vorlageID, int fillList) {
    FreeVorschauImages();
    bool failed = false;
    const int64_t packID = vorlageID > 0 ? FindVorschauPackID(vorlageID, failed) : 0;
    if (failed) DB_ShowError("Die Abfrage der Vorschaubilder konnte nicht an die Datenbank übermittelt werden!\r");
    if (packID == 0) return 0;
    LoadVorschauPack(GetDokumentPath(packID, 1), gVorschauImages);
    gVorschauPage = 1;
    DrawVorschauPage(gVorschauPage);
    LoadPlatzhalter(vorlageID);
    if (fillList == 1) FillPlatzhalterList(GAD_VORLAGE_PLATZHALTER_LIST);
    return 1;
}

int LoadVorlageList(std::vector<VorlageListItem>& list) {
    if (!DB_Query(gDB, "SELECT datei_name FROM Dok_Archiv WHERE datei_name LIKE 'orvane_preview_images_%.opi';")) {
        DB_ShowError("Fehler bei der Abfrage des Vorlagen-Status!\r");
        return 0;
    }
    std::vector<int64_t> ids;
    while (DB_NextRow(gDB)) {
        const int64_t id = VorlageIDOfPackName(DB_GetText(gDB, 0));
        if (id > 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    const bool failed = DB_QueryFailed(gDB);
    DB_Finish(gDB);
    if (failed) {
        DB_ShowError("Fehler bei der Abfrage des Vorlagen-Status!\r");
        return 0;
    }
    list.clear();
    for (int64_t id : ids) {
        VorlageListItem item;
        item.vorlageDokID = id;
        item.name = GetDokumentName(id);
        if (!item.name.empty()) list.push_back(std::move(item));
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const VorlageListItem& a, const VorlageListItem& b) { return LessText(a.name, b.name, true); });
    return 1;
}
