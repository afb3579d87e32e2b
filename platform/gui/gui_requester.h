// Requesters: message, input, file, folder and colour. Every one goes through the responder: the
// real one shows Qt dialogs; tests install a scripted one. Callable from any thread: a requester
// asked for on a worker thread is shown on the interface thread and blocks only the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gui {

// Buttons and icons of MessageRequester (combine one of each). Return presses the first button, or
// the second with MB_DEFBUTTON2: a question whose "Ja" throws the user's work away has "Nein" there.
enum MessageFlags : int {
    MB_OK = 0, MB_OKCANCEL = 1, MB_YESNOCANCEL = 3, MB_YESNO = 4,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
};
constexpr int MB_BUTTON_MASK = 0x0F;
constexpr int MB_ICON_MASK = 0xF0;
// Results of MessageRequester.
enum MessageResult : int { ID_OK = 1, ID_CANCEL = 2, ID_YES = 6, ID_NO = 7 };

int MessageRequester(const std::string& title, const std::string& text, int flags = MB_OK);
// Returns the typed text; "" when cancelled.
std::string InputRequester(const std::string& title, const std::string& text,
                           const std::string& defaultText, bool password = false);
// As InputRequester, but tells a cancel (false) from an empty answer (true, answer "").
bool InputRequesterAnswered(const std::string& title, const std::string& text, const std::string& defaultText,
                            std::string& answer);
// pattern: "Beschreibung|*.ext;*.ext2|Alle Dateien|*.*"; patternPosition selects the shown one.
// Returns the chosen path ("" when cancelled); with multiple, the paths joined by "\n".
std::string OpenFileRequester(const std::string& title, const std::string& defaultFile,
                              const std::string& pattern, int patternPosition = 0, bool multiple = false);
std::string SaveFileRequester(const std::string& title, const std::string& defaultFile,
                              const std::string& pattern, int patternPosition = 0);
// Returns the chosen folder ending in "/"; "" when cancelled.
std::string PathRequester(const std::string& title, const std::string& initialPath);
// Returns the chosen 24-bit colour, -1 when cancelled.
int64_t ColorRequester(int64_t initialColour = 0xFFFFFF);

enum RequesterKind : int {
    REQ_MESSAGE = 1, REQ_INPUT, REQ_OPEN_FILE, REQ_SAVE_FILE, REQ_PATH, REQ_COLOR,
};
struct RequesterCall {
    int kind = 0;
    std::string title;
    std::string text;          // message text, input prompt
    std::string defaultText;   // input default, default file or initial path
    std::string pattern;
    int patternPosition = 0;
    int flags = 0;             // message flags; 1 = password (input); 1 = multiple (open file)
    int64_t colour = 0;        // initial colour
};
struct RequesterAnswer {
    int button = ID_CANCEL;    // message result
    std::string text;          // input text, path(s)
    int64_t colour = -1;
};
using Responder = std::function<RequesterAnswer(const RequesterCall&)>;
// Installs a responder (runs on the interface thread); an empty one restores the real dialogs.
// Returns the one installed before.
Responder SetResponder(const Responder& responder);
// The real dialogs' responder.
RequesterAnswer ShowRealRequester(const RequesterCall& call);

// How the real dialogs read a call; pure functions.
// "Bilder|*.png;*.jpg|Alle Dateien|*.*" -> {"Bilder (*.png *.jpg)", "Alle Dateien (*)"}
std::vector<std::string> FileDialogFilters(const std::string& pattern);
// The buttons of a message box in the order shown, as ID_* results.
std::vector<int> MessageButtons(int flags);
std::string MessageButtonText(int result);   // German: "OK", "Abbrechen", "Ja", "Nein"
// The button Return presses, as an ID_* result.
int MessageDefaultButton(int flags);
// The result when the box is closed without a button: Cancel, No for a Yes/No box, OK for an OK box.
int MessageCloseResult(int flags);
// The QMessageBox::Icon value for the icon flag (NoIcon without one).
int MessageBoxIcon(int flags);

}  // namespace gui
