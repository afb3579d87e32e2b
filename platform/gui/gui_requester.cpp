// Requesters: every call becomes a RequesterCall for the installed responder, which always runs on the
// interface thread. The real responder shows Qt dialogs with German texts.
#include "platform/gui/gui_requester.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QShortcutEvent>
#include <mutex>

#include "platform/gui/gui_internal.h"

namespace gui {

namespace {

std::mutex responderMutex;
Responder installedResponder;   // empty: the real dialogs

// The window a dialog opens over, which the window manager keeps it in front of: a dialog of Qt's
// own in front, else the window the user is in (the active one of ours; while a modal loop runs,
// that loop's window or one it owns), nullptr when none of ours is shown and not minimised.
QWidget* DialogParent() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && internal::WindowNumberOf(modal) < 0) return modal;
    const int active = GetActiveWindow();
    QWidget* w = active >= 0 ? internal::WindowWidget(active) : nullptr;
    return w && w->isVisible() ? w : nullptr;
}

void CheckDialogOwner(const RequesterCall& call) {
    const QWidget* parent = DialogParent();
    const std::string name = "the requester \"" + call.title + "\"";
    if (!parent) {
        if (internal::BlocksAShownWindow(-1)) internal::ReportOwnerFault("Requester", name + " opens over our windows with no owner");
        return;
    }
    const int modal = internal::ModalWindow();
    const int owner = internal::WindowNumberOf(parent);
    if (modal < 0 || owner < 0) return;   // no loop runs, or it stands over a dialog of Qt's own
    if (!internal::OwnedBy(owner, modal))
        internal::ReportOwnerFault("Requester", name + " opens over window " + std::to_string(modal) + " but is not owned by it");
}

RequesterAnswer RunResponder(const RequesterCall& call) {
    internal::ShowWindowsDue();
    CheckDialogOwner(call);
    Responder responder;
    {
        std::lock_guard<std::mutex> lock(responderMutex);
        responder = installedResponder;
    }
    return responder ? responder(call) : ShowRealRequester(call);
}

// A worker thread waits here while the interface thread answers; the interface thread's own loop
// (and its event queue) carries on as with any dialog.
RequesterAnswer Ask(const RequesterCall& call) {
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
        ReportMisuse("Requester", "the toolkit layer is not running: \"" + call.title + "\"");
        return RequesterAnswer{};
    }
    if (IsInterfaceThread())
        return RunResponder(call);
    RequesterAnswer answer;
    bool delivered = QMetaObject::invokeMethod(
        qApp,
        [&answer, &call]() {
            // Asked by a worker, whatever the interface thread is doing: the program's own question.
            const internal::ForNoInput own;
            answer = RunResponder(call);
        },
        Qt::BlockingQueuedConnection);
    if (!delivered)
        ReportMisuse("Requester", "could not reach the interface thread: \"" + call.title + "\"");
    return answer;
}

std::string Trimmed(const std::string& s) {
    size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return "";
    size_t end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(separator, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// "*.png;*.jpg" -> "*.png *.jpg"; "*.*" means every file, which on Linux is "*".
std::string QtPatterns(const std::string& patterns) {
    std::string joined;
    for (const std::string& part : Split(patterns, ';')) {
        std::string p = Trimmed(part);
        if (p.empty())
            continue;
        if (p == "*.*")
            p = "*";
        if (!joined.empty())
            joined += ' ';
        joined += p;
    }
    return joined.empty() ? "*" : joined;
}

// The program's texts break lines with "\r" (or "\r\n"); a Qt label on Linux draws a lone "\r" as
// nothing, so the lines would run together.
QString LabelText(const std::string& text) {
    QString label = internal::Q(text);
    label.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    label.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return label;
}

QMessageBox::ButtonRole RoleOf(int result) {
    switch (result) {
    case ID_OK: return QMessageBox::AcceptRole;
    case ID_CANCEL: return QMessageBox::RejectRole;
    case ID_YES: return QMessageBox::YesRole;
    case ID_NO: return QMessageBox::NoRole;
    }
    return QMessageBox::AcceptRole;
}

// A question answered by a button's letter, typed alone or with Alt, is answered at once: Qt's box
// shows the click for a tenth of a second first, and the keys typed meanwhile reach the box, which
// drops them, instead of what comes after the answer.
class MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    void AnswerAtOnce(QAbstractButton* button) { button->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous())
            if (auto* button = qobject_cast<QAbstractButton*>(watched); button && button->isEnabled()) {
                button->click();
                return true;
            }
        return QMessageBox::eventFilter(watched, event);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)))
            for (QAbstractButton* button : buttons())
                if (button->isEnabled() && !button->shortcut().isEmpty() && button->shortcut()[0].key() == e->key()) {
                    button->click();
                    return;
                }
        QMessageBox::keyPressEvent(e);
    }
};

RequesterAnswer ShowMessage(const RequesterCall& call) {
    MessageBox box(static_cast<QMessageBox::Icon>(MessageBoxIcon(call.flags)), internal::Q(call.title),
                   LabelText(call.text), QMessageBox::NoButton, DialogParent());
    box.setTextFormat(Qt::PlainText);
    const int closeResult = MessageCloseResult(call.flags);
    const int defaultResult = MessageDefaultButton(call.flags);
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (int result : MessageButtons(call.flags)) {
        // Its first letter marked: typed, it presses the button, as desktop message boxes do.
        QPushButton* button = box.addButton(QLatin1Char('&') + internal::Q(MessageButtonText(result)), RoleOf(result));
        box.AnswerAtOnce(button);
        buttons.emplace_back(button, result);
        if (result == defaultResult)
            box.setDefaultButton(button);
        if (result == closeResult)
            box.setEscapeButton(button);
    }
    internal::ExecDialog(box);
    RequesterAnswer answer;
    answer.button = closeResult;
    for (const auto& [button, result] : buttons)
        if (box.clickedButton() == button)
            answer.button = result;
    return answer;
}

RequesterAnswer ShowInput(const RequesterCall& call) {
    QInputDialog dialog(DialogParent());
    dialog.setWindowTitle(internal::Q(call.title));
    dialog.setLabelText(LabelText(call.text));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode((call.flags & 1) ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(internal::Q(call.defaultText));
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    RequesterAnswer answer;
    if (internal::ExecDialog(dialog) == QDialog::Accepted) {
        answer.button = ID_OK;
        answer.text = internal::S(dialog.textValue());
    }
    return answer;
}

void GermanFileDialogLabels(QFileDialog& dialog, bool save) {
    dialog.setLabelText(QFileDialog::Accept, save ? QStringLiteral("Speichern") : QStringLiteral("Öffnen"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
}

// The folder of the last file or folder the user chose in a requester, for the next one that names
// no folder of its own (interface thread only).
QString lastChosenFolder;

void RememberChosenFolder(const QString& chosen, bool isFolder) {
    const QFileInfo info(chosen);
    lastChosenFolder = isFolder ? info.absoluteFilePath() : info.absolutePath();
}

// A requester that names no folder starts where the user last chose one, else in the home folder:
// the program's run folder means nothing to the user.
QString StartFolder() {
    if (!lastChosenFolder.isEmpty() && QFileInfo(lastChosenFolder).isDir())
        return lastChosenFolder;
    return QDir::homePath();
}

// The default may be a folder ("/home/x/"), a path with a file name, only a file name, or nothing.
void PlaceAtDefault(QFileDialog& dialog, const std::string& defaultFile) {
    const QString path = internal::Q(defaultFile);
    if (path.isEmpty()) {
        dialog.setDirectory(StartFolder());
        return;
    }
    const QFileInfo info(path);
    if (path.endsWith('/') || info.isDir()) {
        dialog.setDirectory(path);
        return;
    }
    dialog.setDirectory(path.contains('/') ? info.absolutePath() : StartFolder());
    dialog.selectFile(info.fileName());
}

RequesterAnswer ShowFileDialog(const RequesterCall& call, bool save) {
    QFileDialog dialog(DialogParent(), internal::Q(call.title));
    GermanFileDialogLabels(dialog, save);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The program asks itself before it overwrites.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode((call.flags & 1) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    std::vector<std::string> filters = FileDialogFilters(call.pattern);
    if (!filters.empty()) {
        QStringList names;
        for (const std::string& f : filters)
            names << internal::Q(f);
        dialog.setNameFilters(names);
        int position = call.patternPosition >= 0 && call.patternPosition < (int)filters.size() ? call.patternPosition : 0;
        dialog.selectNameFilter(names[position]);
    }
    PlaceAtDefault(dialog, call.defaultText);
    RequesterAnswer answer;
    if (internal::ExecDialog(dialog) == QDialog::Accepted) {
        QStringList files = dialog.selectedFiles();
        if (!files.isEmpty()) {
            RememberChosenFolder(files.first(), false);
            answer.button = ID_OK;
            answer.text = internal::S(files.join('\n'));
        }
    }
    return answer;
}

RequesterAnswer ShowPathDialog(const RequesterCall& call) {
    QFileDialog dialog(DialogParent(), internal::Q(call.title));
    GermanFileDialogLabels(dialog, false);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Auswählen"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setDirectory(call.defaultText.empty() ? StartFolder() : internal::Q(call.defaultText));
    RequesterAnswer answer;
    if (internal::ExecDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        QString folder = dialog.selectedFiles().first();
        RememberChosenFolder(folder, true);
        if (!folder.endsWith('/'))
            folder += '/';
        answer.button = ID_OK;
        answer.text = internal::S(folder);
    }
    return answer;
}

RequesterAnswer ShowColorDialog(const RequesterCall& call) {
    QColorDialog dialog(internal::ToQColor(call.colour), DialogParent());
    dialog.setWindowTitle(call.title.empty() ? QStringLiteral("Farbe wählen") : internal::Q(call.title));
    RequesterAnswer answer;
    if (internal::ExecDialog(dialog) == QDialog::Accepted) {
        answer.button = ID_OK;
        answer.colour = internal::FromQColor(dialog.selectedColor());
    }
    return answer;
}

}  // namespace

std::vector<std::string> FileDialogFilters(const std::string& pattern) {
    std::vector<std::string> filters;
    if (Trimmed(pattern).empty())
        return filters;
    std::vector<std::string> parts = Split(pattern, '|');
    for (size_t i = 0; i < parts.size(); i += 2) {
        std::string description = Trimmed(parts[i]);
        bool hasPatterns = i + 1 < parts.size();
        // A lone "*.txt" is a pattern without a description.
        if (!hasPatterns && description.find_first_of("*?") != std::string::npos) {
            filters.push_back(QtPatterns(description));
            continue;
        }
        std::string patterns = QtPatterns(hasPatterns ? parts[i + 1] : "");
        filters.push_back(description.empty() ? patterns : description + " (" + patterns + ")");
    }
    return filters;
}

std::vector<int> MessageButtons(int flags) {
    switch (flags & MB_BUTTON_MASK) {
    case MB_OKCANCEL: return {ID_OK, ID_CANCEL};
    case MB_YESNOCANCEL: return {ID_YES, ID_NO, ID_CANCEL};
    case MB_YESNO: return {ID_YES, ID_NO};
    }
    return {ID_OK};
}

std::string MessageButtonText(int result) {
    switch (result) {
    case ID_OK: return "OK";
    case ID_CANCEL: return "Abbrechen";
    case ID_YES: return "Ja";
    case ID_NO: return "Nein";
    }
    return "";
}

int MessageDefaultButton(int flags) {
    const std::vector<int> buttons = MessageButtons(flags);
    return (flags & MB_DEFBUTTON2) && buttons.size() > 1 ? buttons[1] : buttons[0];
}

int MessageCloseResult(int flags) {
    std::vector<int> buttons = MessageButtons(flags);
    for (int b : buttons)
        if (b == ID_CANCEL)
            return ID_CANCEL;
    for (int b : buttons)
        if (b == ID_NO)
            return ID_NO;
    return ID_OK;
}

int MessageBoxIcon(int flags) {
    switch (flags & MB_ICON_MASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

Responder SetResponder(const Responder& responder) {
    std::lock_guard<std::mutex> lock(responderMutex);
    Responder previous = installedResponder;
    installedResponder = responder;
    return previous;
}

RequesterAnswer ShowRealRequester(const RequesterCall& call) {
    RequesterAnswer answer;
    // The window the box stands over takes the focus back after it: left to itself, the window
    // manager (or the headless platform) hands it to any window, one that a loop blocks too.
    const QPointer<QWidget> owner = DialogParent();
    switch (call.kind) {
    case REQ_MESSAGE: answer = ShowMessage(call); break;
    case REQ_INPUT: answer = ShowInput(call); break;
    case REQ_OPEN_FILE: answer = ShowFileDialog(call, false); break;
    case REQ_SAVE_FILE: answer = ShowFileDialog(call, true); break;
    case REQ_PATH: answer = ShowPathDialog(call); break;
    case REQ_COLOR: answer = ShowColorDialog(call); break;
    default: ReportMisuse("ShowRealRequester", "unknown requester kind " + std::to_string(call.kind)); break;
    }
    internal::GiveActivationBack(owner);
    return answer;
}

int MessageRequester(const std::string& title, const std::string& text, int flags) {
    RequesterCall call;
    call.kind = REQ_MESSAGE;
    call.title = title;
    call.text = text;
    call.flags = flags;
    return Ask(call).button;
}

std::string InputRequester(const std::string& title, const std::string& text, const std::string& defaultText,
                           bool password) {
    RequesterCall call;
    call.kind = REQ_INPUT;
    call.title = title;
    call.text = text;
    call.defaultText = defaultText;
    call.flags = password ? 1 : 0;
    return Ask(call).text;
}

bool InputRequesterAnswered(const std::string& title, const std::string& text, const std::string& defaultText,
                            std::string& answer) {
    RequesterCall call;
    call.kind = REQ_INPUT;
    call.title = title;
    call.text = text;
    call.defaultText = defaultText;
    const RequesterAnswer result = Ask(call);
    answer = result.button == ID_CANCEL ? std::string() : result.text;
    return result.button != ID_CANCEL;
}

std::string OpenFileRequester(const std::string& title, const std::string& defaultFile, const std::string& pattern,
                              int patternPosition, bool multiple) {
    RequesterCall call;
    call.kind = REQ_OPEN_FILE;
    call.title = title;
    call.defaultText = defaultFile;
    call.pattern = pattern;
    call.patternPosition = patternPosition;
    call.flags = multiple ? 1 : 0;
    return Ask(call).text;
}

std::string SaveFileRequester(const std::string& title, const std::string& defaultFile, const std::string& pattern,
                              int patternPosition) {
    RequesterCall call;
    call.kind = REQ_SAVE_FILE;
    call.title = title;
    call.defaultText = defaultFile;
    call.pattern = pattern;
    call.patternPosition = patternPosition;
    return Ask(call).text;
}

std::string PathRequester(const std::string& title, const std::string& initialPath) {
    RequesterCall call;
    call.kind = REQ_PATH;
    call.title = title;
    call.defaultText = initialPath;
    return Ask(call).text;
}

int64_t ColorRequester(int64_t initialColour) {
    RequesterCall call;
    call.kind = REQ_COLOR;
    call.colour = initialColour;
    return Ask(call).colour;
}

}  // namespace gui
