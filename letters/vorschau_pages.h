// The preview's pages: the page files of a template's pack, held in memory and each decoded when its
// page is first drawn, and the letter window's reading of the pack on a worker thread.
#pragma once

#include <atomic>
#include <string>
#include <vector>

// The page files of the preview shown, in page order, beside gVorschauImages (which holds 0 for a
// page not decoded yet); a decoded page's file is emptied.
extern std::vector<std::string> gVorschauPageFiles;

// Thread-safe. The pack's entries that are image files, in entry order, read in memory (at most 1000);
// nothing when the pack cannot be opened. Ends early, with what it has, once *stop is set.
std::vector<std::string> ReadVorschauPack(const std::string& path, const std::atomic<bool>* stop = nullptr);
// Frees the preview's pages and makes these files its pages, none decoded yet.
void SetVorschauPages(std::vector<std::string> files);
// The image of that page (from 1), decoded when first asked for; 0 for a page out of range. A file
// that does not decode is dropped, and the pages behind it move up.
int VorschauPageImage(int page);

// The letter window's pages: the pack is read, and its page 1 decoded, on a worker thread while the
// window takes input; the window's loop then shows page 1 on canvas 319. One reading at a time.
void StartVorschauLoading(const std::string& packPath, int window);
// Stops and joins the worker; what it read and did not hand over is dropped.
void StopVorschauLoading();
