/*
 * Decides whether the program can go on with the settings file it finds and, if that is missing or
 * empty, collects the first settings in a modal window. gFirstStartStep holds the page on view:
 * page drawing, the path box and the "Weiter" handler all go by it, and the handler moves it
 * forward one page at a time. The chosen paths stay in globals until the window is closed and are
 * then written in one go. The gate looks at the file again afterwards instead of relying on the
 * wizard's return value.
 */
#include "app/first_start.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "core/helpers.h"
#include "core/numbers/gadgets_app.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "platform/gui/gui.h"
#include "widgets/canvas_button.h"
#include "widgets/step_indicator.h"

// Reaches 5 when the button on the finish page is pressed, which ends the wizard. A test for
// "finish page reached" must therefore accept 4 and above.
int64_t gFirstStartStep = 1;
std::string gFirstStartDBFile;
std::string gFirstStartArchivPfad;
std::string gFirstStartThumbDBFile;

namespace {

constexpr int64_t kBlack = gui::RGB(0, 0, 0);
constexpr int64_t kBoxColor = gui::RGB(125, 125, 150);
constexpr int kBoxX = 20, kBoxY = 200, kBoxWidth = 460, kBoxHeight = 30;


// Without the font, drawing goes on in the font already set, so a font that is not there changes
// the look but does not stop the page.
void UseFont(int font) {
    if (gui::IsFont(font)) gui::DrawingFont(font);
}

void DrawLines(const std::vector<std::pair<int, const char*>>& lines) {
    for (const auto& [y, text] : lines) gui::DrawText(20, y, text, kBlack);
}

// The path box is a button of its own on the page: Tab reaches it, Space and Return press it as a
// click does, and it is shown only on the pages that choose a path.
CanvasButtonKeys sBoxKeys;

// An empty path turns hint into a string, so hint must not be null then; DrawFirstStartPage calls
// this only with a hint set. The box is a canvas of its own and needs its own StartDrawing, after
// the page's drawing has been stopped.
void DrawPathBox(const std::string& path, const char* hint) {
    if (!gui::IsGadget(GAD_FIRST_START_BOX) || !gui::StartDrawing(gui::CanvasOutput(GAD_FIRST_START_BOX))) return;
    gui::DrawingMode(gui::DM_DEFAULT);
    gui::Box(0, 0, gui::OutputWidth(), gui::OutputHeight(), gui::RGB(255, 255, 255));
    gui::DrawingMode(gui::DM_OUTLINED);
    gui::Box(0, 0, kBoxWidth, kBoxHeight, kBoxColor);
    gui::DrawingMode(gui::DM_TRANSPARENT);
    UseFont(FONT_10);
    // FONT_10 has to be set before this, because the shortening measures in the current drawing
    // font. The limit of 440 is the box width of 460 less 10 pixels on either side.
    gui::DrawText(10, 6, path.empty() ? std::string(hint) : ShortenPathForBox(path, 440), kBoxColor);
    if (sBoxKeys.focused) CanvasButton_DrawFocusFrame(2, 2, kBoxWidth - 4, kBoxHeight - 4);
    gui::StopDrawing();
}

bool ReturnPressesTheBox(int virtualKey, int modifiers) { return virtualKey == gui::VK_RETURN && modifiers == 0; }

// CanvasButton_Follow keeps sBoxKeys up to date and tells what the key event asks for. A press
// posts a click at the middle of the box (230, 15), so that keys and mouse reach
// HandleFirstStartClick by the same way through the modal loop.
void OnBoxKey() {
    switch (CanvasButton_Follow(sBoxKeys, ReturnPressesTheBox)) {
    case CANVASBUTTON_REDRAW: DrawFirstStartPage(); break;
    case CANVASBUTTON_PRESS: CanvasButton_PostClick(kBoxWidth / 2, kBoxHeight / 2); break;
    case CANVASBUTTON_NOTHING: break;
    }
}

// "/srv/dms" becomes "/srv/dms/", and a path that already ends in a slash is kept. An empty path
// stays empty, so "nothing chosen" never turns into the root folder.
std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

}  // namespace

// Each folder between the first field and the last folder becomes one "../". For
// "/home/a/b/c/d/x.db" there are 6 slashes and, with the empty one in front, 7 fields: the result
// is "/", four times "../", then "d/x.db". SplitString must keep empty fields, since
// fields[slashes] is read as the last one.
std::string ShortenPathForBox(const std::string& path, int maxWidth) {
    const size_t slashes = (size_t)std::count(path.begin(), path.end(), '/');
    if (slashes <= 3 || gui::TextWidth(path) <= maxWidth) return path;
    std::vector<std::string> fields;
    SplitString(path, fields, "/");
    std::string shown = fields[0] + "/";
    for (size_t i = 0; i < slashes - 2; ++i) shown += "../";
    shown += fields[slashes - 1] + "/" + fields[slashes];
    return shown;
}

int DrawFirstStartPage() {
    if (!gui::IsGadget(GAD_FIRST_START_CANVAS)) return 0;
    const bool choosesPath = gFirstStartStep == 2 || gFirstStartStep == 3;
    // Hidden although needed, or shown although not needed: only then is the visibility switched,
    // so a plain redraw leaves the box alone.
    if (gui::IsGadget(GAD_FIRST_START_BOX) && gui::IsGadgetHidden(GAD_FIRST_START_BOX) == choosesPath)
        gui::HideGadget(GAD_FIRST_START_BOX, !choosesPath);
    const std::string& path = gFirstStartStep == 2 ? gFirstStartDBFile : gFirstStartArchivPfad;
    // Only enables. Disabling is left to the "Weiter" handler, which does it after drawing a page
    // whose path is still empty.
    if (choosesPath && !path.empty()) gui::DisableGadget(GAD_FIRST_START_WEITER, false);
    const char* hint = nullptr;
    if (!gui::StartDrawing(gui::CanvasOutput(GAD_FIRST_START_CANVAS))) return 0;
    gIsDrawing = 1;
    gui::DrawingMode(gui::DM_DEFAULT);
    gui::Box(0, 0, gui::OutputWidth(), gui::OutputHeight(), gui::RGB(255, 255, 255));
    gui::DrawingMode(gui::DM_TRANSPARENT);
    UseFont(FONT_20_BOLD);
    switch (gFirstStartStep) {
    case 1:
        gui::DrawText(20, 20, "Willkommen bei ORVANE", kBlack);
        UseFont(FONT_10);
        DrawLines({{80, "ORVANE versteht sich als einfache CRM Lösung, welche sich bewusst"},
                   {100, "von Produkten anderer Anbieter abgrenzt. Ein Einstieg in die "},
                   {120, "Nutzung ist nach dieser Konfiguration sofort möglich, und bedarf"},
                   {140, "keiner speziellen Vorkenntnisse."},
                   {180, "Klicken Sie auf 'Weiter' um mit der Konfiguration zu beginnen."}});
        break;
    case 2:
        gui::DrawText(20, 20, "Datenbank", kBlack);
        UseFont(FONT_10);
        DrawLines({{80, "Legen Sie fest, wo die Datenbankdatei abgelegt werden soll, oder"},
                   {100, "wählen Sie eine bereits vorhandene ORVANE Datenbankdatei aus!"},
                   {120, "Wird die Software von mehr als einem Mitarbeiter genutzt, sollte"},
                   {140, "die Datenbankdatei auf einem Laufwerk abgelegt werden, welches"},
                   {160, "für alle zugänglich ist!"}});
        hint = "Klicken Sie hier, um einen Ablageort auszuwählen!";
        break;
    case 3:
        gui::DrawText(20, 20, "DMS - Dokumentenablage", kBlack);
        UseFont(FONT_10);
        DrawLines({{80, "Legen Sie fest, in welchem Verzeichnis / Ordner die DMS-"},
                   {100, "Dokumente abgelegt werden sollen!"},
                   {120, "Wird die Software von mehr als einem Mitarbeiter genutzt, sollte"},
                   {140, "das Verzeichnis / der Ordner auf einem Laufwerk abgelegt werden,"},
                   {160, "welches für alle zugänglich ist!"}});
        hint = "Klicken Sie hier, um einen Verzeichnis / Ordner auszuwählen!";
        break;
    case 4:
        gui::DrawText(20, 20, "Konfiguration abgeschlossen", kBlack);
        UseFont(FONT_10);
        DrawLines({{80, "Sie können die ORVANE Software nun nutzen."}});
        break;
    default: break;
    }
    gui::StopDrawing();
    // hint is set on pages 2 and 3 alone and so also tells whether there is a box to draw.
    // gIsDrawing stays 1 until the box is finished too.
    if (hint) DrawPathBox(path, hint);
    gIsDrawing = 0;
    return 0;
}

int HandleFirstStartClick(int eventType) {
    if (eventType != gui::ET_LEFT_CLICK) return 0;
    if (gFirstStartStep == 2) {
        // The dialog opens at the earlier choice if there is one. An empty answer leaves that
        // choice untouched, and the redraw below then enables "Weiter" as soon as a path is there.
        const std::string start = gFirstStartDBFile.empty() ? gDataDir + "OrVaNeDatenbank.db" : gFirstStartDBFile;
        const std::string chosen = gui::SaveFileRequester("Datenbankdatei auswählen", start, "Datenbankdatei|*.db");
        if (!chosen.empty()) gFirstStartDBFile = chosen;
    } else if (gFirstStartStep == 3) {
        const std::string start = gFirstStartArchivPfad.empty() ? gDataDir : gFirstStartArchivPfad;
        const std::string chosen = gui::PathRequester("DMS-Ordner auswählen", start);
        if (!chosen.empty()) gFirstStartArchivPfad = WithSlash(chosen);
    } else {
        return 0;
    }
    DrawFirstStartPage();
    return 0;
}

int WriteFirstStartSettings() {
    // The thumbnail database goes next to the main one: "/srv/crm/main.db" has its last slash at
    // 8, so the first 9 characters, "/srv/crm/", are kept. Without a slash the folder is empty and
    // the bare file name remains.
    const size_t slash = gFirstStartDBFile.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : gFirstStartDBFile.substr(0, slash + 1);
    gFirstStartThumbDBFile = folder + "OrVaNeThumbs.db";

    // A UTF-8 byte order mark on a line of its own, so that it does not stick to the first key.
    std::string content = "\xEF\xBB\xBF\r\n";
    content += "DBFile = " + gFirstStartDBFile + "\r\n";
    content += "ThumbDBFile = " + gFirstStartThumbDBFile + "\r\n";
    content += "ArchivPfad = " + gFirstStartArchivPfad + "\r\n";
    std::string reason;
    if (WriteFileAtomically(gSettingsFile, content, reason)) return 1;
    gui::MessageRequester("Fehler", "Die Einstellungen konnten nicht unter [" + gSettingsFile + "] gespeichert werden!",
                          gui::MB_OK | gui::MB_ICONERROR);
    return 0;
}

int RunFirstStartWizard() {
    gFirstStartStep = 1;
    gFirstStartDBFile.clear();
    gFirstStartArchivPfad.clear();
    gFirstStartThumbDBFile.clear();

    // If the window cannot be opened the step is still 1, and CheckFirstStart reports WizardLeft.
    if (!gui::OpenWindow(WIN_FIRST_START, 0, 0, 500, 360, "ORVANE - Erster Start",
                         gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED))
        return 0;
    // The page takes no keys: those go to the path box and "Weiter".
    gui::CanvasGadget(GAD_FIRST_START_CANVAS, 0, 0, 500, 300, gui::CANVAS_CONTAINER);
    gui::OpenGadgetList(GAD_FIRST_START_CANVAS);
    sBoxKeys = CanvasButtonKeys{};
    // One pixel wider and higher than the box drawn in it: a click on its border hits it too.
    if (gui::CanvasGadget(GAD_FIRST_START_BOX, kBoxX, kBoxY, kBoxWidth + 1, kBoxHeight + 1, gui::CANVAS_TAB_STOP)) {
        gui::HideGadget(GAD_FIRST_START_BOX, true);
        CanvasButton_BindKeys(GAD_FIRST_START_BOX, OnBoxKey);
    }
    gui::ButtonGadget(GAD_FIRST_START_WEITER, 390, 265, 100, 20, "Weiter", gui::BTN_DEFAULT);
    gui::CloseGadgetList();

    if (GradualProgress_Create(GAD_FIRST_START_STEPS, 0, 300, 500, 60, 3,
                               GRADUAL_PROGRESS_CLICK_EVENT | GRADUAL_PROGRESS_HAND_CURSOR, -1)) {
        if (gui::IsFont(FONT_10)) GradualProgress_SetFont(GAD_FIRST_START_STEPS, FONT_10);
        GradualProgress_SetAttribute(GAD_FIRST_START_STEPS, GRADUAL_PROGRESS_ATTR_DONE_FILL, gui::RGB(70, 130, 180));
        GradualProgress_SetStepLabel(GAD_FIRST_START_STEPS, 1, "Willkommen");
        GradualProgress_SetStepLabel(GAD_FIRST_START_STEPS, 2, "Datenbank");
        GradualProgress_SetStepLabel(GAD_FIRST_START_STEPS, 3, "DMS");
        GradualProgress_SetStepLabel(GAD_FIRST_START_STEPS, -1, "Fertig");
        GradualProgress_SetStep(GAD_FIRST_START_STEPS, gFirstStartStep);
    }
    DrawFirstStartPage();

    bool completed = false;
    gui::RunModalWindow(WIN_FIRST_START, [&](int) {
        if (gui::EventGadget() == GAD_FIRST_START_BOX) {
            HandleFirstStartClick(gui::EventType());
        } else if (gui::EventGadget() == GAD_FIRST_START_WEITER && gui::EventType() == gui::ET_LEFT_CLICK) {
            // The step is raised before anything is drawn, so all that follows speaks of the new
            // page. From page 4 it becomes 5, and returning false ends the loop without drawing a
            // fifth page.
            ++gFirstStartStep;
            GradualProgress_SetStep(GAD_FIRST_START_STEPS, gFirstStartStep);
            if (gFirstStartStep > 4) {
                completed = true;
                return false;
            }
            // The page with its box first: "Weiter" disabled then hands its focus on to the box.
            DrawFirstStartPage();
            if (gFirstStartStep < 4) {
                const std::string& path = gFirstStartStep == 2 ? gFirstStartDBFile : gFirstStartArchivPfad;
                if (path.empty()) gui::DisableGadget(GAD_FIRST_START_WEITER, true);
            } else {
                gui::SetGadgetText(GAD_FIRST_START_WEITER, "Los geht's");
                // Reaching the finish page is enough: closing the window there, without pressing
                // the button, still writes the settings.
                completed = true;
            }
        }
        return true;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING);
    // Closed before the settings are written, so a "Fehler" message does not appear on top of a
    // finished wizard.
    gui::CloseWindow(WIN_FIRST_START);
    if (!completed) return 0;
    return WriteFirstStartSettings();
}

FirstStartResult CheckFirstStart() {
    if (IsNonEmptyFile(gSettingsFile)) return FirstStartResult::Ready;
    RunFirstStartWizard();
    if (IsNonEmptyFile(gSettingsFile)) return FirstStartResult::Ready;
    // Past the database and archive pages the wizard was completed, so only the write can have failed.
    return gFirstStartStep >= 4 ? FirstStartResult::SettingsNotWritten : FirstStartResult::WizardLeft;
}
