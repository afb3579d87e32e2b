/*
 * Turns a Word document of the archive into a letter template and later brings its preview back. A
 * worker lets Word read the placeholders and write a PDF copy, renders the pages and packs them;
 * it reports through one AnalysisWork, which the interface thread evaluates afterwards, storing
 * placeholders and pack in one savepoint before it shows them. The pack is an archive row whose
 * name contains the template's ID. That name is the link for everything else here: a document
 * counts as a template when such a row exists, and the template list is read from the same names.
 */
#include "letters/template_analysis.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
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
#include "letters/vorschau_pages.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_requester.h"
#include "platform/word/word.h"

// Set as soon as the document's file is found, so it names the document last analysed even if the
// analysis then fails.
int64_t gVorlageDokumentID = 0;
std::vector<int64_t> gVorschauImages;
// Counted from 1 once a preview is loaded; 0 is the value before that.
int gVorschauPage = 0;

namespace {

// Prefix and suffix are repeated in the LIKE pattern of LoadVorlageList and have to change
// together with it. Packs already filed under the old name would no longer be found.
constexpr const char* kPackPrefix = "orvane_preview_images_";
constexpr const char* kPackSuffix = ".opi";
constexpr const char* kPreviewFailed = "Die Vorschau der Vorlage konnte nicht erstellt werden!";

void ShowFehler(const std::string& text) { gui::MessageRequester("Fehler", text, gui::MB_OK | gui::MB_ICONERROR); }

// Without a reason the plain sentence is shown, with no empty "Fehler:" section below it.
void ShowPreviewFailed(const std::string& reason) {
    ShowFehler(reason.empty() ? std::string(kPreviewFailed) : std::string(kPreviewFailed) + "\r\rFehler:\r" + reason);
}

// What the analysis' worker found: the placeholders, the places that no letter replaces, the pack
// with its pages, or why it stopped. Read by the interface thread once the worker returned.
struct AnalysisWork {
    // The folder is joined to file names without a separator, so it has to end with one. The PDF
    // copy and the finished pack lie in it.
    std::string path, pdf, folder;
    int64_t docID = 0;
    bool started = false;   // Word was started
    bool opened = false;    // and opened the template
    std::string reason;     // why not
    std::vector<PlatzhalterData> placeholders;
    std::vector<std::string> unclosed;
    std::vector<std::pair<std::string, std::string>> unreplaced;   // placeholder, place
    // Also stays false when an unclosed placeholder made the worker skip the copy, which is why
    // unclosed is evaluated first.
    bool pdfWritten = false;
    std::string pdfReason;
    std::string pack;                  // "" when none was made
    std::vector<std::string> pages;    // the page files' bytes, in page order
};

// An entry is the pair of placeholder and place: the same placeholder twice in one place is listed
// once, in two places twice. Unclosed placeholders are not collected here, so in these places they
// do not stop the analysis.
void CollectUnreplaced(int64_t doc, AnalysisWork& work) {
    for (const word::PlacedText& placed : word::UnreplacedTexts(doc)) {
        std::vector<PlatzhalterData> found;
        ExtractPlatzhalter(placed.text, found);
        for (const PlatzhalterData& element : found) {
            const std::pair<std::string, std::string> entry{element.platzhalter, placed.place};
            if (std::find(work.unreplaced.begin(), work.unreplaced.end(), entry) == work.unreplaced.end())
                work.unreplaced.push_back(entry);
        }
    }
}

// Runs on the worker and shows no messages; a failure is left in the fields of work. Word is ended
// on each way out once it was started, and the document is closed before that.
void ReadTemplate(AnalysisWork& work, const ProgressReport& report) {
    report("Öffne Word-Vorlage", 5);
    const int64_t app = word::Start(work.reason);
    if (app == 0) return;
    work.started = true;
    report("Öffne Word-Vorlage", 10);
    const int64_t doc = word::Open(app, work.path, work.reason);
    if (doc == 0) {
        word::Quit(app);
        return;
    }
    work.opened = true;
    report("Analysiere Dokument", 30);
    // The layer gives header, header boxes, body boxes, cells and paragraphs in this order; footers never.
    for (const word::TextItem& item : word::Texts(doc)) ExtractPlatzhalter(item.text, work.placeholders, &work.unclosed);
    CollectUnreplaced(doc, work);
    // An unclosed placeholder ends the analysis with a hint to the user, so the slow PDF copy is
    // spared.
    if (work.unclosed.empty()) {
        report("Erstelle PDF Kopie", 60);
        // A copy of 0 bytes counts as failed even if Word reported success. In that case there may
        // be no reason from Word, and the next line supplies one.
        work.pdfWritten = word::SaveAs(doc, work.pdf, word::FORMAT_PDF, work.pdfReason) && FileBytes(work.pdf) > 0;
        if (!work.pdfWritten && work.pdfReason.empty()) work.pdfReason = "Die PDF-Kopie wurde nicht geschrieben.";
    }
    word::Close(doc);
    word::Quit(app);
}

// The pages of the PDF copy rendered, kept in memory and packed into the flow's folder.
void MakePack(AnalysisWork& work, const ProgressReport& report) {
    report("Erstelle Vorschaubilder", 85);
    std::string pageFolder;
    const std::vector<std::string> pages = RenderPdfPages(work.pdf, "orvane_preview", pageFolder);
    // The bytes are read now because the page folder is removed at the end of this function. They
    // let AnalyseVorlage show the preview without unpacking the new pack.
    for (const std::string& page : pages) {
        std::ifstream in(page, std::ios::binary);
        work.pages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!pages.empty()) {
        const std::string built = ZipFilesToTemp(VorschauPackName(work.docID), pages);
        // The pack goes into this flow's folder so that no other flow sees or replaces it.
        if (!built.empty()) {
            work.pack = work.folder + VorschauPackName(work.docID);
            std::error_code error;
            // The error code variant reports a failed move without throwing. The pack is then
            // deleted at its first place and its path emptied, which AnalyseVorlage takes as a
            // failed preview.
            std::filesystem::rename(built, work.pack, error);
            if (error) {
                std::filesystem::remove(built, error);
                work.pack.clear();
            }
        }
    }
    RemovePdfPageFolder(pageFolder);
}

void AnalyseOnWorker(AnalysisWork& work, const ProgressReport& report) {
    ReadTemplate(work, report);
    // Rendering needs the PDF copy, so it is tried just when Word opened the template, found each
    // placeholder closed and wrote the copy.
    if (work.opened && work.unclosed.empty() && work.pdfWritten) MakePack(work, report);
}

// The placeholders that stay as they are in every letter, with the place they stand in.
void WarnUnreplaced(const std::vector<std::pair<std::string, std::string>>& unreplaced) {
    if (unreplaced.empty()) return;
    // Keeps the message box at a readable height. With 23 entries, 20 are listed and the last line
    // says that 3 more follow; with exactly 20 that line is left out.
    constexpr size_t kShown = 20;
    std::string lines;
    for (size_t i = 0; i < unreplaced.size() && i < kShown; ++i)
        lines += "\r" + unreplaced[i].first + " (" + unreplaced[i].second + ")";
    if (unreplaced.size() > kShown) lines += "\r... und " + std::to_string(unreplaced.size() - kShown) + " weitere";
    gui::MessageRequester("Warnung",
                          "Diese Platzhalter der Vorlage stehen an Stellen, an denen sie beim Erstellen eines Schreibens "
                          "nicht ersetzt werden, und erscheinen dort unverändert im Schreiben:\r" +
                              lines +
                              "\r\rErsetzt werden Platzhalter im Text, in Tabellen, in Textfeldern und in der "
                              "Standard-Kopfzeile des ersten Abschnitts.",
                          gui::MB_OK | gui::MB_ICONWARNING);
}

// Stores placeholders and pack together: the old pack rows go only once the new pack is filed.
bool StoreTemplate(int64_t docID, int64_t zweigID, const std::vector<PlatzhalterData>& placeholders,
                   const std::string& pack) {
    const char* failedText = "Die Vorlage konnte nicht gespeichert werden!\r";
    std::vector<int64_t> oldPacks;
    constexpr const char* kSavepoint = "analyse_vorlage";
    // The old packs are looked up before the new one is imported. Both have the same name, so a
    // later query would return the new row as well and it would be deleted with the old ones.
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
        // The path is taken from the archive row, which the rollback removes; asked afterwards,
        // the imported file could no longer be found and would stay behind.
        const std::string packFile = ArchivRowPath(packID);
        DB_RollbackSavepoint(gDB, kSavepoint);
        RemoveFilesQuietly({packFile});
        return false;
    }
    // Files cannot be rolled back, so the old ones go after the savepoint is released and nothing
    // can bring their rows back into use.
    RemoveFilesQuietly(oldFiles);
    return true;
}

}  // namespace

std::string VorschauPackName(int64_t vorlageID) { return kPackPrefix + std::to_string(vorlageID) + kPackSuffix; }

// The reverse of VorschauPackName: "orvane_preview_images_42.opi" gives 42. A result of 0 means
// that the name is not that of a pack.
int64_t VorlageIDOfPackName(const std::string& name) {
    const std::string prefix = kPackPrefix, suffix = kPackSuffix;
    // The name must be longer than prefix and suffix together, 22 + 4 characters, so at least one
    // character is left for the ID.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Up to 18 digits fit into 64 bits, so stoll below cannot throw for a number too large; signs
    // and blanks are refused by the digit test.
    if (digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoll(digits);
}

// A result of 0 can mean no pack or a failed query, so failed has to be looked at as well. With
// several rows of that name the last one returned is used.
int64_t FindVorschauPackID(int64_t vorlageID, bool& failed) {
    std::vector<int64_t> ids;
    failed = !ArchivRowsNamed(VorschauPackName(vorlageID), ids);
    return ids.empty() ? 0 : ids.back();
}

// An ID of 0 or less is answered without a query. The quiet flag suppresses the hint that the
// document is no template, but a database error is shown in either case.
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
    // Deletes by name, so duplicate packs of one template go together.
    return DB_Update(gDB, "DELETE FROM Dok_Archiv WHERE datei_name=?;", {VorschauPackName(docID)});
}

// Returns 1 after the template is stored and shown, 0 on each earlier exit. Pages and placeholder
// list are replaced after storing, so a failed analysis leaves the shown preview alone.
int AnalyseVorlage(int64_t docID) {
    if (docID <= 0) return 0;
    const std::string path = GetDokumentPath(docID, 1);
    const int64_t zweigID = std::max<int64_t>(0, GetDokumentZweigID(docID));
    if (path.empty() || FileBytes(path) < 1) {
        ShowFehler("Die Datei [" + path + "] konnte nicht gefunden werden!");
        return 0;
    }
    gVorlageDokumentID = docID;
    AnalysisWork work;
    work.folder = MakeFlowFolder("orvane_analyse_");
    // Removes the flow's folder on every return from here on. It is declared after work and
    // therefore destroyed first, while the string it refers to still exists. The pack lies in that
    // folder, so it has to be filed before the function ends.
    const struct FolderGoes {
        const std::string& folder;
        ~FolderGoes() { RemoveProgramTempFolder(folder); }
    } folderGoes{work.folder};
    if (work.folder.empty()) {
        ShowPreviewFailed("Der temporäre Ordner konnte nicht angelegt werden.");
        return 0;
    }
    work.path = path;
    work.docID = docID;
    work.pdf = work.folder + "w2pdf_" + std::to_string(clk::Now()) + ".pdf";
    // Word, the PDF copy and the pages take long: a worker does them while the progress window is drawn.
    // The window lives as long as its loop, so that no message before or after stands over it.
    const bool ran =
        ProgressWin_RunWork("Analysiere WORD Datei", [&work](const ProgressReport& report) { AnalyseOnWorker(work, report); });
    if (!ran) {
        ShowPreviewFailed("Die Analyse wurde abgebrochen.");
        return 0;
    }
    // These checks follow the order of the worker's steps. A step that was never reached leaves
    // its field at the default, so the first failure has to be reported; checked the other way
    // round, a Word that did not start would appear as a missing PDF copy.
    if (!work.started || !work.opened) {
        ShowFehler(work.started ? word::OpenFailedMessage(work.reason) : word::StartFailedMessage(work.reason));
        return 0;
    }
    if (!work.unclosed.empty()) {
        gui::MessageRequester("Hinweis", "Die Vorlage enthält einen nicht geschlossenen Platzhalter:\r" + work.unclosed.front(),
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    if (!work.pdfWritten) {
        ShowPreviewFailed(work.pdfReason);
        return 0;
    }
    if (work.pack.empty()) {
        ShowPreviewFailed("");
        return 0;
    }
    if (!StoreTemplate(docID, zweigID, work.placeholders, work.pack)) return 0;
    SetVorschauPages(std::move(work.pages));
    gVorschauPage = 1;
    DrawVorschauPage(gVorschauPage);
    LoadPlatzhalter(docID);
    FillPlatzhalterList(GAD_VORLAGE_PLATZHALTER_LIST);
    WarnUnreplaced(work.unreplaced);
    return 1;
}

// Appends to images and leaves what is already there. Pages that cannot be turned into an image
// are skipped, so the returned count can be lower than the number of pages in the pack.
int LoadVorschauPack(const std::string& path, std::vector<int64_t>& images) {
    int added = 0;
    for (const std::string& file : ReadVorschauPack(path)) {
        const int image = gui::CatchImage(gui::ANY, file.data(), file.size());
        if (image > 0 && gui::IsImage(image)) {
            images.push_back(image);
            ++added;
        }
    }
    return added;
}

namespace {

// The archive ID of the template's pack, 0 when none (after a message when the query failed).
int64_t PackOf(int64_t vorlageID) {
    bool failed = false;
    const int64_t packID = vorlageID > 0 ? FindVorschauPackID(vorlageID, failed) : 0;
    if (failed) DB_ShowError("Die Abfrage der Vorschaubilder konnte nicht an die Datenbank übermittelt werden!\r");
    return packID;
}

}  // namespace

// The old images are freed first, so a template without a pack does not keep showing the previous
// one's pages.
int LoadVorlageVorschau(int64_t vorlageID, int fillList) {
    FreeVorschauImages();
    const int64_t packID = PackOf(vorlageID);
    if (packID == 0) return 0;
    SetVorschauPages(ReadVorschauPack(GetDokumentPath(packID, 1)));
    gVorschauPage = 1;
    DrawVorschauPage(gVorschauPage);
    LoadPlatzhalter(vorlageID);
    if (fillList == 1) FillPlatzhalterList(GAD_VORLAGE_PLATZHALTER_LIST);
    return 1;
}

// Hands the pack to StartVorschauLoading instead of reading it here, and therefore neither sets
// the page nor draws it. The placeholders are loaded at once.
int LoadVorlageVorschauBehind(int64_t vorlageID, int window) {
    FreeVorschauImages();
    const int64_t packID = PackOf(vorlageID);
    if (packID == 0) return 0;
    StartVorschauLoading(GetDokumentPath(packID, 1), window);
    LoadPlatzhalter(vorlageID);
    return 1;
}

int LoadVorlageList(std::vector<VorlageListItem>& list) {
    if (!DB_Query(gDB, "SELECT datei_name FROM Dok_Archiv WHERE datei_name LIKE 'orvane_preview_images_%.opi';")) {
        DB_ShowError("Fehler bei der Abfrage des Vorlagen-Status!\r");
        return 0;
    }
    std::vector<int64_t> ids;
    while (DB_NextRow(gDB)) {
        // In LIKE the underscore matches any character and % any text, so the pattern lets in
        // names that are no packs; the parser sorts those out. Several packs of one template give
        // one entry.
        const int64_t id = VorlageIDOfPackName(DB_GetText(gDB, 0));
        if (id > 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    // The loop ends in the same way after the last row and after an error, so the difference is
    // asked for, and before DB_Finish gives up the query.
    const bool failed = DB_QueryFailed(gDB);
    DB_Finish(gDB);
    if (failed) {
        DB_ShowError("Fehler bei der Abfrage des Vorlagen-Status!\r");
        return 0;
    }
    // Emptied after the query succeeded, so on failure the caller keeps the previous list.
    list.clear();
    for (int64_t id : ids) {
        VorlageListItem item;
        item.vorlageDokID = id;
        item.name = GetDokumentName(id);
        // Templates whose document has no name are left out of the list.
        if (!item.name.empty()) list.push_back(std::move(item));
    }
    // Stable, so templates with equal names keep the order in which their packs were read.
    std::stable_sort(list.begin(), list.end(),
                     [](const VorlageListItem& a, const VorlageListItem& b) { return LessText(a.name, b.name, true); });
    return 1;
}
