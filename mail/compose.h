// The compose window and sending: what the window's module and the sending module share, and what the
// tests drive. Everything runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MailComposeAttachment {
    std::string name;      // shown: the document's name or the dropped file's file part
    int64_t dokID = 0;     // archive document, 0 for a dropped file
    std::string path;      // the file to attach: a dropped file's path; a document's copy while sending
    int64_t size = 0;
    std::string sizeText;
};

// The open compose window's attachments in the order they were added; empty while none is open.
extern std::vector<MailComposeAttachment> gMailAttachmentList;
// The check box "Kopie der E-Mail in Adresse speichern" as it was when "Senden" was pressed.
extern int64_t gMailComposeCopyToAdressen;

// Marker in an account's template where the quote of the answered mail goes: a comment of this text.
inline constexpr const char* MAIL_REPLY_MARKER = "<!-- ORVANE_HTML_REPLY -->";
inline constexpr const char* MAIL_REPLY_MARKER_TEXT = "ORVANE_HTML_REPLY";
// Every wait on the editor ends after this at the latest.
inline constexpr int MAIL_EDITOR_TIMEOUT_MS = 10000;
inline int gMailEditorTimeoutMs = MAIL_EDITOR_TIMEOUT_MS;   // tests on a busy machine raise it

// ---------------------------------------------------------------- compose window (compose_window.cpp)
// fileListText: full paths separated by line feeds; empty, missing and empty files are skipped.
// Nothing while no compose window is open.
int AddMailAttachmentFiles(const std::string& fileListText);
int FillMailAttachmentList(int listGadget);
int ChooseMailRecipients(int field);
void SuggestMailRecipients(int field, int list, const std::string& searchText);
void ApplyMailRecipientSuggestion(int field, int list, int index);
int LoadMailTemplate(int64_t accountID);
int ResizeMailComposeWindow();
int SizeMailComposeWebView();
int CloseMailComposeWebView();
// The editor's HTML; ok false when it could not be read (no editor, time limit, window closing).
std::string GetEditorHtml(bool& ok);
int SetEditorHtml(const std::string& html);
// The last part of a path: the name a dropped file is shown and attached with.
std::string FilePartOf(const std::string& path);
// True while a close of the compose window waits in the queue: waits on the editor end then.
bool MailComposeCloseRequested();
// One recipient as a chip of a select field.
struct MailRecipientChip {
    std::string text;
    std::string key;
    int64_t value = 0;
};
// Replaces the chips of a select field by one per element (the key serves as the chip's extra too).
// Nothing calls it. 0.
int FillRecipientChips(int selectGadget, const std::vector<MailRecipientChip>& list);

// ---------------------------------------------------------------- sending (mail_send.cpp)
struct MailRecipient {
    int64_t adrID = 0;   // the first address in gAdressList with this e-mail, 0 when none
    std::string email;   // lower case
};

// Appends the recipients of a field's text (separated by blanks, commas and semicolons). false, with
// the piece in badPiece, when a piece is no e-mail address; the list is then left as it was.
bool SplitMailRecipients(const std::string& text, std::vector<MailRecipient>& list, std::string& badPiece);
// The quote of the answered mail as HTML: escaped, line breaks as "<br/>".
std::string MailQuoteHtml(const std::string& quote);
// The editor's HTML with the quote of the answered mail in place of each reply marker, read as HTML:
// the marker's letters in a text, an attribute, a script or another comment are none.
std::string InsertMailReplyQuote(std::string html, const std::string& quote);
// Checks, prepares and sends what the window holds; 1 when the mail went out.
int PrepareMailSend(const std::string& html);
// A file ready to attach: its path and the name the recipient sees.
struct MailSendAttachment {
    std::string path;
    std::string name;
};
// 1 when the mail was sent. workFolder: the send's private folder (the .eml copy goes there).
int SendMail(const std::string& subject, const std::string& html, int64_t accountID,
             const std::vector<MailRecipient>& to, const std::vector<MailRecipient>& cc,
             const std::vector<MailRecipient>& bcc, const std::vector<MailSendAttachment>& attachments,
             const std::string& workFolder);
