// Templates: a Word document of the archive becomes one by its analysis, which stores its placeholders
// and files a pack of its page images beside it. Reading packs back, the list of all templates and the
// test whether a document is one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VorlageListItem {
    int64_t vorlageDokID = 0;
    std::string name;   // the template document's datei_name
};

// The template of the open template or letter window; 0 = none.
extern int64_t gVorlageDokumentID;
// The page images of the preview shown (page 1 first) and the 1-based page on view.
extern std::vector<int64_t> gVorschauImages;
extern int gVorschauPage;

// "orvane_preview_images_" + ID + ".opi".
std::string VorschauPackName(int64_t vorlageID);
// The template ID of a pack name; 0 unless the name is exactly the prefix, decimal digits and ".opi".
int64_t VorlageIDOfPackName(const std::string& name);
// The archive ID of the template's pack row (the last one), 0 when none; failed is set when the query
// failed.
int64_t FindVorschauPackID(int64_t vorlageID, bool& failed);
// Inside the delete of an archive document: a template's pack rows go with it. false when that failed.
bool DeleteVorschauPackOf(int64_t docID);

// Analyses the archived Word document as a template, with a progress window of its own while the
// office program works; the template window shows the result. A failed analysis changes nothing
// stored. 1 when the template was stored.
int AnalyseVorlage(int64_t docID);
// Loads the template's pages (page 1 decoded and shown, the others when first shown) and
// placeholders; 1 when its pack row exists.
int LoadVorlageVorschau(int64_t vorlageID, int fillList);
// The same for the letter window: the placeholders now, the pages read on a worker thread while the
// window's loop runs (page 1 is shown once they are there).
int LoadVorlageVorschauBehind(int64_t vorlageID, int window);
// Appends one image per entry of the pack that decodes, in entry order; the entries are read in
// memory. Returns the number of images added.
int LoadVorschauPack(const std::string& path, std::vector<int64_t>& images);
// Every template, sorted by name (case ignored); 1, or 0 when the query failed.
int LoadVorlageList(std::vector<VorlageListItem>& list);
