#include "core/help.h"

#include <sys/stat.h>

#include "core/extension_images.h"
#include "core/helpers.h"
#include "core/markdown.h"
#include "core/numbers/gadgets_datenfelder.h"
#include "core/numbers/gadgets_types.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "platform/gui/gui.h"

std::vector<HelpLinkData> gHelpLinks;
std::vector<HelpEntryData> gHelpEntries;
std::string gHelpPdfDir;

namespace {

constexpr int kHelpWindowSize = 400;

std::string ExtensionOf(const std::string& file) {
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? "" : file.substr(dot + 1);
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

int Help_SetFolder(const std::string& folder) {
    gHelpPdfDir = folder;
    if (gHelpPdfDir.empty() || gHelpPdfDir.back() != '/') gHelpPdfDir += '/';
    return 0;
}

int Help_Register(int64_t gadget, const std::string& file) {
    gHelpLinks.push_back({gadget, file});
    return 0;
}

int Help_RegisterAll() {
    Help_Register(GAD_DATENFELD_VERGLEICHSWERT, "datenfelder_bedingte_formatierung.md");
    Help_Register(GAD_ADRESS_TYP_LIST, "adressen_typen.md");
    Help_Register(GAD_ADRLINK_TYP_LIST, "adressen_verknuepfungen_typen.md");
    Help_Register(GAD_MARKIERUNG_LIST, "adressen_markierungs_felder.md");
    return 0;
}

int Help_InitEntries() {
    gHelpEntries = {
        {"Installation Konfiguration Bedienkonzept", "Anleitung zur Installation, Konfiguration und dem Bedienkonzept",
         "ORVANE Installation Konfiguration Bedienkonzept.pdf"},
        {"Dashboard und Module", "Die Konfiguration des Dashboards sowie der Module", "ORVANE Dashboard und Module.pdf"},
        {"Vorlagen und Schreiben erstellen",
         "Lernen Sie, Vorlagen zu erstellen und mit diesen Schreiben direkt aus ORVANE zu verfassen",
         "ORVANE Vorlagen und Schreiben erstellen.pdf"},
        {"Mahnstufen und Mahnungen", "Erstellen Sie beliebige Mahnstufen und Mahnungen in ORVANE",
         "ORVANE Mahnstufen und Mahnungen.pdf"},
        {"Zähler - einrichten und anwenden",
         "Automatische Zähler sind gerade bei der Erstellung von Rechnugen und Angeboten ein wichtiges Instrument",
         "ORVANE Zähler - einrichten und anwenden.pdf"},
        {"E-Mail-Adresse einrichten", "Anleitung zur Integration von E-Mail-Accounts - Empfangen und Senden",
         "ORVANE E-Mail-Adresse einrichten.pdf"},
        {"WORD Briefvorlage", "Eine Beispielvorlage einer WORD-Datei mit einigen Platzhaltern, zur Verwendung in Schreiben",
         "Briefvorlage_ORVANE_Demo.docx"},
    };
    return 0;
}

int Help_FillList() {
    gui::ClearGadgetItems(GAD_HELP_LIST);
    for (size_t i = 0; i < gHelpEntries.size(); ++i) {
        const HelpEntryData& entry = gHelpEntries[i];
        const int image = GetExtensionImage(ExtensionOf(entry.file));
        const int row = gui::AddGadgetRow(GAD_HELP_LIST, -1, {"", entry.title, entry.description}, image);
        gui::SetGadgetItemColor(GAD_HELP_LIST, row, gui::COLOR_BACK, gRowColors[i % 2]);
    }
    return 0;
}

int Help_OpenEntry(int index) {
    if (index < 0 || index >= (int)gHelpEntries.size()) return 0;
    const std::string path = gHelpPdfDir + gHelpEntries[index].file;
    if (!FileExists(path)) {
        gui::MessageRequester("Hinweis", "Die Datei [" + path + "] wurde nicht gefunden!",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    OpenWithDesktopOrSay(path, "Das Handbuch konnte nicht geöffnet werden");
    return 0;
}

int Help_MarkWindow(int window) {
    int bars = 0;
    for (const HelpLinkData& link : gHelpLinks) {
        const int gadget = (int)link.gadget;
        if (!gui::IsGadget(gadget) || gui::GadgetWindow(gadget) != window) continue;
        const int bar = gui::CanvasGadget(gui::ANY, gui::GadgetX(gadget) + gui::GadgetWidth(gadget) + 2,
                                          gui::GadgetY(gadget), 5, gui::GadgetHeight(gadget));
        if (bar == 0) continue;
        if (gui::StartDrawing(gui::CanvasOutput(bar))) {
            gui::Box(0, 0, gui::OutputWidth(), gui::OutputHeight(), kHelpBarColour);
            gui::StopDrawing();
        }
        ++bars;
    }
    return bars;
}

int Help_CheckF1(int event) {
    if (!gui::IsKeyPress(event, gui::ALL, gui::VK_F1)) return 0;
    const int gadget = gui::EventGadget();
    if (gadget > 0) Help_Show(gadget);
    return 0;
}

int Help_Show(int64_t gadget) {
    const HelpLinkData* found = nullptr;
    for (const HelpLinkData& link : gHelpLinks)
        if (link.gadget == gadget) found = &link;
    if (!found) return 0;
    const std::string file = gHilfeDir + found->file;

    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_HELP, gui::DesktopMouseX(), gui::DesktopMouseY(), kHelpWindowSize, kHelpWindowSize, "Hilfe",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SIZE_GADGET, parent);
    Markdown_Open(file);
    gui::RunModalWindow(WIN_HELP, [](int) { return true; }, gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING);
    if (gui::IsWindow(WIN_HELP)) gui::CloseWindow(WIN_HELP);
    return 0;
}
