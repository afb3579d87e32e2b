/*
 * Keeps the tables of running applications and open documents and turns integer handles into the
 * records behind them. Start makes an application with its private folder, Open reads a file into
 * a Document below that folder, and the calls on a document look it up and hand it to the XML or
 * package helpers. Both tables share one lock, held for lookups and changes but not during
 * conversion, parsing or saving. Quit drops an application together with its documents, so their
 * handles stop working at once.
 */
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/word/word_internal.h"

namespace word {

namespace fs = std::filesystem;

namespace {

struct Application {
    std::string folder;
};

// Handles are looked up under the lock; a document itself is used by one thread at a time.
std::mutex gLock;
// The folder stored here is the parent of the folders of the application's documents, so removing
// it removes theirs too.
std::map<int64_t, Application> gApps;
std::map<int64_t, std::shared_ptr<Document>> gDocs;
// One counter serves both tables, so an application and a document never share a number; it starts
// at 1 because 0 reports failure.
int64_t gNextHandle = 1;

// Returns shared ownership, so a Document stays in memory for the running call even if Close or
// Quit erases its entry meanwhile. An unknown handle gives null.
std::shared_ptr<Document> FindDoc(int64_t doc) {
    std::lock_guard<std::mutex> lock(gLock);
    auto it = gDocs.find(doc);
    return it == gDocs.end() ? nullptr : it->second;
}

// The case is ignored: "Brief.DOC" gives ".doc" and matches, while "Brief.docx" does not.
bool IsDocExtension(const std::string& path) { return LowerAscii(fs::path(path).extension().string()) == ".doc"; }

}  // namespace

int64_t Start(std::string& reason) {
    if (!CheckOffice(reason)) return 0;
    Application app;
    app.folder = MakePrivateFolder("orvane-word-", reason);
    if (app.folder.empty()) return 0;
    std::lock_guard<std::mutex> lock(gLock);
    const int64_t h = gNextHandle++;
    gApps[h] = app;
    return h;
}

void Quit(int64_t app) {
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(gLock);
        auto it = gApps.find(app);
        if (it == gApps.end()) return;
        folder = it->second.folder;
        gApps.erase(it);
        // erase returns the next entry, so the iterator only advances by hand when nothing was
        // removed.
        for (auto d = gDocs.begin(); d != gDocs.end();) {
            if (d->second->app == app) d = gDocs.erase(d);
            else ++d;
        }
    }
    // Deleting files can take time, so it happens after the lock is released.
    RemoveFolder(folder);
}

int64_t Open(int64_t app, const std::string& path, std::string& reason) {
    std::string appFolder;
    {
        std::lock_guard<std::mutex> lock(gLock);
        auto it = gApps.find(app);
        if (it == gApps.end()) {
            reason = "Es läuft keine Sitzung für Word-Dokumente.";
            return 0;
        }
        // Copied, because another thread may erase the entry once the lock is released.
        appFolder = it->second.folder;
    }
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        reason = "Die Datei \"" + path + "\" wurde nicht gefunden.";
        return 0;
    }
    auto doc = std::make_shared<Document>();
    doc->app = app;
    // Each document's files live in a folder of their own, inside the application's.
    std::string pattern = appFolder + "/doc-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer ending in a null
    // byte.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        reason = "Der temporäre Ordner des Dokuments konnte nicht angelegt werden.";
        return 0;
    }
    doc->folder = buf.data();
    std::string source = path;
    if (IsDocExtension(path)) {
        const std::string converted = doc->folder + "/" + fs::path(path).stem().string() + ".docx";
        std::string why;
        if (!Convert(path, "docx", converted, why)) {
            reason = "Das Dokument im DOC-Format konnte nicht umgewandelt werden: " + why;
            RemoveFolder(doc->folder);
            return 0;
        }
        source = converted;
    }
    // The document has no handle yet, so neither Close nor a caller could clean up; each failure
    // from here on removes the folder itself.
    if (!ReadPackage(source, doc->entries, reason) || !LoadParts(*doc, reason)) {
        RemoveFolder(doc->folder);
        return 0;
    }
    std::lock_guard<std::mutex> lock(gLock);
    // Conversion and parsing ran without the lock. Registering the document now would leave an
    // entry that no later Quit of this application finds.
    if (!gApps.count(app)) {   // the application quit meanwhile
        RemoveFolder(doc->folder);
        reason = "Die Sitzung für Word-Dokumente wurde beendet.";
        return 0;
    }
    const int64_t h = gNextHandle++;
    gDocs[h] = doc;
    return h;
}

void Close(int64_t doc) {
    std::shared_ptr<Document> d;
    {
        std::lock_guard<std::mutex> lock(gLock);
        auto it = gDocs.find(doc);
        if (it == gDocs.end()) return;
        d = it->second;
        gDocs.erase(it);
    }
    RemoveFolder(d->folder);
}

bool SaveAs(int64_t doc, const std::string& path, int format, std::string& reason) {
    std::shared_ptr<Document> d = FindDoc(doc);
    if (!d) {
        reason = "Das Dokument ist nicht geöffnet.";
        return false;
    }
    if (format != FORMAT_DOCX && format != FORMAT_PDF) {
        reason = "Das Speicherformat " + std::to_string(format) + " wird nicht unterstützt.";
        return false;
    }
    // Edits live in the parsed parts, while WritePackage sees only the entries; without this step
    // both formats would be written without them.
    StoreParts(*d);
    if (format == FORMAT_DOCX) {
        // Written beside the target and renamed, so that the target is either old or complete.
        const std::string tmp = path + ".part";
        if (!WritePackage(tmp, d->entries, reason)) {
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
        std::error_code ec;
        fs::rename(tmp, path, ec);
        if (ec) {
            fs::remove(tmp, ec);
            reason = "Die Datei \"" + path + "\" konnte nicht geschrieben werden (" + ec.message() + ").";
            return false;
        }
        return true;
    }
    std::string stem = fs::path(path).stem().string();
    if (stem.empty()) stem = "dokument";
    // For "/out/Brief.pdf" this is "Brief.docx" in the document's own folder, so nothing but the
    // finished PDF is written beside the target.
    const std::string intermediate = d->folder + "/" + stem + ".docx";
    if (!WritePackage(intermediate, d->entries, reason)) return false;
    const bool ok = Convert(intermediate, "pdf", path, reason);
    std::error_code ec;
    // Removed whether or not the conversion worked; the separate error code keeps a failed removal
    // from changing the result.
    fs::remove(intermediate, ec);
    return ok;
}

// An unknown handle gives an empty list, which the caller cannot tell from a document without
// texts.
std::vector<TextItem> Texts(int64_t doc) {
    std::shared_ptr<Document> d = FindDoc(doc);
    return d ? TextsOf(*d) : std::vector<TextItem>{};
}

std::vector<PlacedText> UnreplacedTexts(int64_t doc) {
    std::shared_ptr<Document> d = FindDoc(doc);
    return d ? UnreplacedTextsOf(*d) : std::vector<PlacedText>{};
}

// 0 means either that nothing matched or that the handle is unknown.
int Replace(int64_t doc, const Replacements& pairs, unsigned areas) {
    std::shared_ptr<Document> d = FindDoc(doc);
    return d ? ReplaceIn(*d, pairs, areas) : 0;
}

std::vector<ParagraphInfo> Paragraphs(int64_t doc) {
    std::shared_ptr<Document> d = FindDoc(doc);
    return d ? ParagraphsOf(*d) : std::vector<ParagraphInfo>{};
}

int ReplaceInParagraph(int64_t doc, int64_t paragraph, const Replacements& pairs) {
    std::shared_ptr<Document> d = FindDoc(doc);
    return d ? ReplaceInOneParagraph(*d, paragraph, pairs) : 0;
}

bool ParagraphToTable(int64_t doc, int64_t paragraph, const TablePlan& plan, TableWidths& widths,
                      std::string& reason) {
    std::shared_ptr<Document> d = FindDoc(doc);
    if (!d) {
        reason = "Das Dokument ist nicht geöffnet.";
        return false;
    }
    return TableInPlaceOf(*d, paragraph, plan, widths, reason);
}

}  // namespace word
