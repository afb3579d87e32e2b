/*
 * Shows the settings dialog and stores what the user changed, and also offers two direct choosers
 * for the document folder and the database file. The dialog is built from the global settings, its
 * events go to one handler, and saving reads both pages back, checks them and only then writes the
 * globals and the settings. Two page containers share one area, and the sidebar decides which is
 * visible. Paths are validated before they are taken over, and the folder is stored with a
 * trailing slash on both routes.
 */
#include "app/settings_window.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_settings.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "platform/gui/gui.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"
#include "widgets/sidebar.h"

namespace {

constexpr int kSidebarEvent = 65536;
// Kept here because the number is created while building the window and needed again to free the
// sidebar.
int gSettingsSidebar = 0;   // the sidebar's canvas, a fresh number per window
constexpr const char* kPicturePlaceholder = "Bitte wählen Sie ein Hintergrundbild aus ...";



// "/data/dms" becomes "/data/dms/", and a path that already ends in a slash stays as it is. An
// empty path stays empty, since a lone slash would name the root folder.
std::string WithTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool Ticked(int gadget) { return gui::GetGadgetState(gadget) != 0; }

// The field shows the placeholder as ordinary text while no picture is chosen, so that text has to
// be ruled out before the file is checked.
bool PictureNamed(const std::string& text) { return !text.empty() && text != kPicturePlaceholder && IsNonEmptyFile(text); }

void BuildWindow() {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_SETTINGS_DIALOG, gui::IGNORE, gui::IGNORE, 600, 300, "ORVANE Einstellungen",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED, parent);

    // The sidebar takes the left 160 pixels; the pages start at x 160 and are 440 wide, which
    // fills the 600 of the window. A new width has to be carried through all of these numbers.
    const int sidebar = Sidebar_Create(-1, 160, kSidebarEvent);
    gSettingsSidebar = sidebar;
    Sidebar_SetRedraw(sidebar, 1, 0);
    Sidebar_SetAccentColor(sidebar, gui::RGB(206, 0, 0));
    Sidebar_SetRowHeight(sidebar, 30);
    // The numbers 1 and 2 are what the event loop compares the chosen row with, so they must be
    // changed in both places.
    Sidebar_AddItem(sidebar, 1, "Allgemeines");
    Sidebar_AddItem(sidebar, 2, "Datenbank");
    Sidebar_SetRedraw(sidebar, 0, 1);
    Sidebar_SelectItem(sidebar, 1);
    gui::FlushWindowEvents();

    gui::ContainerGadget(GAD_SETTINGS_PAGE_ALLGEMEIN, 160, 0, 440, 300, gui::CONT_BORDERLESS);
    gui::OpenGadgetList(GAD_SETTINGS_PAGE_ALLGEMEIN);
    gui::CheckBoxGadget(GAD_SETTINGS_BG_IMAGE_ON, 10, 5, 420, 20, "Dashboard Hintergrundbild");
    SelectGadget_Create(GAD_SETTINGS_BG_IMAGE, 10, 30, 420, 20, kPicturePlaceholder);
    gui::CheckBoxGadget(GAD_SETTINGS_CHECK_UPDATES, 10, 60, 420, 20, "Beim Programmstart nach Updates suchen");
    gui::CheckBoxGadget(GAD_SETTINGS_PREVIEW_CLICK, 10, 90, 420, 20, "Dokumenten-Vorschau mit einfachem Links-Klick öffnen");
    gui::CheckBoxGadget(GAD_SETTINGS_PREVIEW_SERVICE, 10, 120, 420, 20, "Service zum Erstellen der Vorschaubilder starten");
    gui::CheckBoxGadget(GAD_SETTINGS_CAPITALS, 10, 150, 420, 20, "Trennbuchstaben in den Listen (entsprechend der Sortierung)");
    gui::CheckBoxGadget(GAD_SETTINGS_MARKED_COMMENT, 10, 180, 420, 20, "Markierte Adresse -> Bemerkung zusätzlich anzeigen");
    gui::CheckBoxGadget(GAD_SETTINGS_INTERNAL_MAIL, 10, 210, 420, 20,
                        "E-Mails direkt aus OrVaNe schreiben (anstatt Standard-Mail-Programm)");
    gui::ButtonGadget(GAD_SETTINGS_SAVE_ALLGEMEIN, 330, 265, 100, 25, "Speichern");
    // There is no separate on/off setting for the picture: an empty gDashboardBGImage means off,
    // and saving with the box unticked empties it.
    gui::SetGadgetState(GAD_SETTINGS_BG_IMAGE_ON, gDashboardBGImage.empty() ? 0 : 1);
    if (!gDashboardBGImage.empty()) SelectGadget_SetText(GAD_SETTINGS_BG_IMAGE, gDashboardBGImage);
    gui::SetGadgetState(GAD_SETTINGS_CHECK_UPDATES, gCheck4Updates.load() ? 1 : 0);
    gui::SetGadgetState(GAD_SETTINGS_PREVIEW_CLICK, gThumbnailPreview ? 1 : 0);
    gui::SetGadgetState(GAD_SETTINGS_PREVIEW_SERVICE, gThumbnailService ? 1 : 0);
    gui::SetGadgetState(GAD_SETTINGS_CAPITALS, gMarkListWCapital ? 1 : 0);
    gui::SetGadgetState(GAD_SETTINGS_MARKED_COMMENT, gShowMarkedComment4Adr ? 1 : 0);
    gui::SetGadgetState(GAD_SETTINGS_INTERNAL_MAIL, gUseInternalMail2Send ? 1 : 0);
    // The picture field can be used only while its box is ticked; the click on the box repeats
    // this line later.
    gui::DisableGadget(GAD_SETTINGS_BG_IMAGE, !Ticked(GAD_SETTINGS_BG_IMAGE_ON));
    gui::CloseGadgetList();

    // This page lies exactly over the first one, so it is hidden once it is filled. The dialog
    // therefore has to start with the general page as its current one.
    gui::ContainerGadget(GAD_SETTINGS_PAGE_DATENBANK, 160, 0, 440, 300, gui::CONT_BORDERLESS);
    gui::OpenGadgetList(GAD_SETTINGS_PAGE_DATENBANK);
    gui::TextGadget(gui::ANY, 10, 5, 300, 15, "Datenbank:");
    SelectGadget_Create(GAD_SETTINGS_DB_FILE, 10, 20, 420, 20, gDBFile);
    gui::TextGadget(gui::ANY, 10, 50, 300, 15, "Vorschaubilder-Datenbank:");
    SelectGadget_Create(GAD_SETTINGS_THUMB_DB_FILE, 10, 65, 420, 20, gThumbDBFile);
    gui::TextGadget(gui::ANY, 10, 95, 300, 15, "Dokumenten-Verzeichnis:");
    SelectGadget_Create(GAD_SETTINGS_ARCHIV_PFAD, 10, 110, 420, 20, gArchivPfad);
    gui::ButtonGadget(GAD_SETTINGS_SAVE_DATENBANK, 330, 265, 100, 25, "Speichern");
    gui::CloseGadgetList();
    gui::HideGadget(GAD_SETTINGS_PAGE_DATENBANK, true);
    gui::FlushWindowEvents();
}

// A file or folder the user chose is the user's change.
void TakeChosen(int field, const std::string& chosen) {
    // An empty answer means nothing was chosen, and the field keeps its old value without being
    // marked as changed.
    if (chosen.empty()) return;
    SelectGadget_SetText(field, chosen);
    gui::NoteValueSetInLoop(field);
}

void ChooseInto(int field, const std::string& title, const std::string& pattern) {
    // The requester starts from the field's current text, so a second choice begins at the first
    // one even before anything is saved.
    TakeChosen(field, gui::OpenFileRequester(title, SelectGadget_GetText(field), pattern));
}

void OnPictureField(int type) {
    // The handler checks the box itself, so clicks have no effect on the picture while it is
    // switched off.
    if (!Ticked(GAD_SETTINGS_BG_IMAGE_ON)) return;
    // The field has two zones: a click on its button chooses a picture, while a double click
    // beside the button opens the chosen one.
    if (type == gui::ET_LEFT_CLICK && SelectGadget_IsButtonHit(GAD_SETTINGS_BG_IMAGE)) {
        TakeChosen(GAD_SETTINGS_BG_IMAGE, gui::OpenFileRequester("Bild auswählen", gDashboardBGImage,
                                                                 "Bilddateien (*.jpg, *.png, *.bmp)|*.jpg;*.png;*.bmp"));
    } else if (type == gui::ET_LEFT_DOUBLE_CLICK && !SelectGadget_IsButtonHit(GAD_SETTINGS_BG_IMAGE)) {
        // The desktop's handler gets the path as one argument; no shell sees it.
        const std::string picture = SelectGadget_GetText(GAD_SETTINGS_BG_IMAGE);
        if (PictureNamed(picture)) OpenWithDesktopOrSay(picture, "Das Bild konnte nicht geöffnet werden");
    }
}

// Every check runs and shows its own message; nothing is taken over unless all pass. True when saved.
bool Save() {
    // Any level other than RECHTSTUFE_VOLL ends the attempt before a value is read or a message
    // about the fields is shown.
    if (CheckRecht(RECHT_EINSTELLUNGEN, 1, 1) != RECHTSTUFE_VOLL) return false;
    // Both pages are read whichever one is visible, so a message can concern a field on the hidden
    // page.
    const bool pictureOn = Ticked(GAD_SETTINGS_BG_IMAGE_ON);
    const std::string picture = SelectGadget_GetText(GAD_SETTINGS_BG_IMAGE);
    const std::string dbFile = SelectGadget_GetText(GAD_SETTINGS_DB_FILE);
    const std::string thumbFile = SelectGadget_GetText(GAD_SETTINGS_THUMB_DB_FILE);
    const std::string archiv = SelectGadget_GetText(GAD_SETTINGS_ARCHIV_PFAD);
    bool valid = true;
    // The picture is checked only when its box is ticked; an outdated path in a switched-off field
    // does not block saving.
    if (pictureOn && !PictureNamed(picture)) {
        gui::MessageRequester("Hinweis", "Bitte wählen Sie ein gültiges Dashboard-Hintergrundbild aus!",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        valid = false;
    }
    // Any other file would let the next start fail before a window could mend it.
    if (!IsSqliteDatabaseFile(dbFile)) {
        gui::MessageRequester("Fehler", "Bitte wählen Sie eine gültige Datenbank-Datei aus!", gui::MB_OK | gui::MB_ICONERROR);
        valid = false;
    }
    if (!IsSqliteDatabaseFile(thumbFile)) {
        gui::MessageRequester("Fehler", "Bitte wählen Sie eine gültige Vorschaubilder-Datenbank-Datei aus!",
                              gui::MB_OK | gui::MB_ICONERROR);
        valid = false;
    }
    if (!IsDirectory(archiv)) {
        gui::MessageRequester("Fehler", "Bitte wählen Sie ein gültiges DMS-Verzeichnis aus!", gui::MB_OK | gui::MB_ICONERROR);
        valid = false;
    }
    if (!valid) return false;

    // From here on the globals change, so every check that can refuse the input has to stand above
    // this line.
    gDashboardBGImage = pictureOn ? picture : "";
    gThumbnailPreview = Ticked(GAD_SETTINGS_PREVIEW_CLICK) ? 1 : 0;
    gDBFile = dbFile;
    gThumbDBFile = thumbFile;
    gArchivPfad = WithTrailingSlash(archiv);
    gCheck4Updates = Ticked(GAD_SETTINGS_CHECK_UPDATES) ? 1 : 0;
    gMarkListWCapital = Ticked(GAD_SETTINGS_CAPITALS) ? 1 : 0;
    gShowMarkedComment4Adr = Ticked(GAD_SETTINGS_MARKED_COMMENT) ? 1 : 0;
    gUseInternalMail2Send = Ticked(GAD_SETTINGS_INTERNAL_MAIL) ? 1 : 0;
    // The notice compares the box with the old value and therefore has to come before
    // gThumbnailService is overwritten. It appears only when the service goes from off to on, not
    // on each save with the box ticked.
    if (Ticked(GAD_SETTINGS_PREVIEW_SERVICE) && gThumbnailService != 1)
        gui::MessageRequester("Hinweis", "Der Service zum Erstellen der Vorschaubilder tritt erst beim nächsten Programmstart in Kraft.",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
    gThumbnailService = Ticked(GAD_SETTINGS_PREVIEW_SERVICE) ? 1 : 0;
    // The marks for user changes are cleared only after the settings were stored; if storing
    // fails, the window still counts as changed.
    if (!SaveSettings()) return false;
    gui::ClearUserChanges(WIN_SETTINGS_DIALOG);
    return true;
}

void OnGadget(int gadget, int type) {
    switch (gadget) {
    case GAD_SETTINGS_BG_IMAGE_ON:
        gui::DisableGadget(GAD_SETTINGS_BG_IMAGE, !Ticked(GAD_SETTINGS_BG_IMAGE_ON));
        break;
    case GAD_SETTINGS_BG_IMAGE:
        OnPictureField(type);
        break;
    case GAD_SETTINGS_ARCHIV_PFAD:
        // Only the button part of the field opens the requester; a click on the text does nothing.
        // The two database fields below work the same way.
        if (type == gui::ET_LEFT_CLICK && SelectGadget_IsButtonHit(gadget)) {
            const std::string answer = gui::PathRequester("DMS-Pfad auswählen", SelectGadget_GetText(gadget));
            if (!answer.empty()) TakeChosen(gadget, WithTrailingSlash(answer));
        }
        break;
    case GAD_SETTINGS_DB_FILE:
        if (type == gui::ET_LEFT_CLICK && SelectGadget_IsButtonHit(gadget))
            ChooseInto(gadget, "Datenbank auswählen", "Datenbank Datei|*.db");
        break;
    case GAD_SETTINGS_THUMB_DB_FILE:
        if (type == gui::ET_LEFT_CLICK && SelectGadget_IsButtonHit(gadget))
            ChooseInto(gadget, "Vorschau Datenbank auswählen", "Datenbank Datei|*.db");
        break;
    // Both buttons lead to the same function, so either one saves the values of both pages. The
    // result is not needed here, as the window stays open either way.
    case GAD_SETTINGS_SAVE_ALLGEMEIN:
    case GAD_SETTINGS_SAVE_DATENBANK:
        if (type == gui::ET_LEFT_CLICK) Save();
        break;
    default: break;
    }
}

}  // namespace

// Looks only at the first 16 bytes, which SQLite starts every non-empty database file with,
// including the closing zero byte. It does not open the database, so a true result says nothing
// about its tables or whether the rest is intact.
bool IsSqliteDatabaseFile(const std::string& path) {
    static const char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    if (!IsNonEmptyFile(path)) return false;
    std::ifstream in(path, std::ios::binary);
    char head[16] = {};
    // A file of, say, 10 bytes fails the read and is refused before the comparison.
    return in.read(head, sizeof head) && std::memcmp(head, kHeader, sizeof head) == 0;
}

// Returns the page that is now visible, which the caller must keep as the oldPage of the next
// call. The old page is hidden first because both occupy the same area. Asking for the page
// already shown changes nothing.
int SwitchSettingsPage(int newPage, int oldPage) {
    if (newPage == oldPage) return newPage;
    gui::HideGadget(oldPage, true);
    gui::HideGadget(newPage, false);
    gui::FlushWindowEvents();
    return newPage;
}

int ShowSettingsDialog() {
    BuildWindow();
    int page = GAD_SETTINGS_PAGE_ALLGEMEIN;
    // The edit window gets the same Save function as the buttons, so saving from its closing
    // question runs the same rights check and validation.
    const CloseQuestion question{GAD_SETTINGS_SAVE_ALLGEMEIN, "Eine Einstellung", Save};
    RunEditWindow(WIN_SETTINGS_DIALOG, question, [&](int event) {
        if (event == gui::EVENT_GADGET) {
            OnGadget(gui::EventGadget(), gui::EventType());
        } else if (event == kSidebarEvent) {
            // The date gadgets post this number too; only the sidebar of this window switches pages.
            const int row = gui::EventGadget();
            // The current page lives in this local variable, which the lambda changes by
            // reference. Other row numbers fall through and leave the page alone.
            if (row == 1) page = SwitchSettingsPage(GAD_SETTINGS_PAGE_ALLGEMEIN, page);
            else if (row == 2) page = SwitchSettingsPage(GAD_SETTINGS_PAGE_DATENBANK, page);
        }
        return true;
    }, gui::MODAL_GADGETS | gui::MODAL_OTHER_EVENTS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING);
    // The select fields and the sidebar were made by their own widget layers and are released
    // through them, while the window that holds them still exists. A new select field in the
    // dialog has to be added to this list.
    for (int field : {GAD_SETTINGS_BG_IMAGE, GAD_SETTINGS_DB_FILE, GAD_SETTINGS_THUMB_DB_FILE, GAD_SETTINGS_ARCHIV_PFAD})
        SelectGadget_Free(field);
    Sidebar_Free(gSettingsSidebar);
    gui::CloseWindow(WIN_SETTINGS_DIALOG);
    return 0;
}

int ChooseDmsFolder() {
    if (CheckRecht(RECHT_EINSTELLUNGEN, 1, 1) != RECHTSTUFE_VOLL) return 0;
    const std::string answer = gui::PathRequester("DMS-Pfad auswählen", gArchivPfad);
    // A cancelled requester and a path that is no folder both leave gArchivPfad untouched, and the
    // return value is 0 in every case, so callers cannot tell from it whether something changed.
    if (answer.empty() || !IsDirectory(answer)) return 0;
    gArchivPfad = WithTrailingSlash(answer);
    SaveSettings();
    return 0;
}

// Returns 1 only when a database file was accepted and gDBFile holds its path; missing rights, a
// cancelled requester and a file without the SQLite header all give 0 and leave the setting as it
// was.
int ChooseDatabaseFile() {
    if (CheckRecht(RECHT_EINSTELLUNGEN, 1, 1) != RECHTSTUFE_VOLL) return 0;
    const std::string answer = gui::OpenFileRequester("Datenbank Datei auswählen", gDBFile, "Datenbank Dateien|*.db");
    if (answer.empty() || !IsSqliteDatabaseFile(answer)) return 0;
    gDBFile = answer;
    SaveSettings();
    return 1;
}
