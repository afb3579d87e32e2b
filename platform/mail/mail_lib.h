// The mail library: IMAP (libetpan), SMTP (libcurl) and MIME (GMime) behind plain calls that take the
// connection values and give a result and an error text. Every network wait ends after the time-out
// or as soon as the caller's stop flag is set. The server certificate is checked (chain against the
// system's CA store plus the file ORVANE_MAIL_CA_FILE names, host name, validity) before any
// password is sent. No Qt and no type of the libraries appears here.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace maillib {

// Initialises GMime and libcurl once; later calls do nothing. true when both are ready.
bool BindMailLibrary();

constexpr int DEFAULT_TIMEOUT_SECONDS = 30;

// Called for every protocol line sent or received; lines that carry a password never reach it.
using ProtocolLog = std::function<void(bool sent, const std::string& line)>;

struct ServerValues {
    std::string host;
    int port = 0;
    // IMAP: true = implicit TLS, false = STARTTLS. SMTP: implicit TLS; startTls asks for STARTTLS.
    bool ssl = true;
    bool startTls = false;   // SMTP only
    std::string login;
    std::string password;
    int timeoutSeconds = DEFAULT_TIMEOUT_SECONDS;
    const std::atomic<bool>* stop = nullptr;   // set by another thread: the current wait ends
    const std::atomic<bool>* stopAlso = nullptr;   // IMAP: a second such flag
    ProtocolLog log;
};

// ---------------------------------------------------------------- certificates
// Checks a peer chain (DER, leaf first) for the host. "" when trusted, else the German reason.
std::string VerifyCertificateChain(const std::vector<std::string>& derChain, const std::string& host);
// The PEM file of the test or company CA from ORVANE_MAIL_CA_FILE, "" when unset.
std::string ExtraCaFile();

// ---------------------------------------------------------------- IMAP
struct ImapState;
struct ImapDeleter {
    void operator()(ImapState* state) const;
};
using ImapConnection = std::unique_ptr<ImapState, ImapDeleter>;

struct ImapFolderInfo {
    int64_t exists = 0;
    int64_t uidValidity = 0;
    int64_t uidNext = 0;
};

struct ImapMessage {
    int64_t uid = 0;
    int64_t size = 0;                 // RFC822.SIZE
    std::vector<std::string> flags;   // "\Seen", "\Answered", ...
    std::string raw;                  // the whole message as fetched
};

// Connects (TLS, or plain + STARTTLS), checks the certificate and reads the capabilities; nullptr
// with the reason on failure. A server without STARTTLS is refused unless it is on loopback.
ImapConnection ImapConnect(const ServerValues& server, std::string& error);
bool ImapLogin(ImapState& imap, std::string& error);
// LIST "" "*": the folder names in UTF-8, in the server's order.
bool ImapListFolders(ImapState& imap, std::vector<std::string>& folders, std::string& error);
// EXAMINE (readOnly) or SELECT of a folder named in UTF-8.
bool ImapOpenFolder(ImapState& imap, const std::string& folder, bool readOnly, ImapFolderInfo& info,
                    std::string& error);
// UID SEARCH with "ALL" or "UNSEEN".
bool ImapSearchUids(ImapState& imap, const std::string& criterion, std::vector<int64_t>& uids,
                    std::string& error);
// UID FETCH (UID FLAGS RFC822.SIZE BODY.PEEK[]) in batches; each message goes to the sink as it
// arrives. headersOnly fetches BODY.PEEK[HEADER] instead of the whole message.
bool ImapFetchMessages(ImapState& imap, const std::vector<int64_t>& uids, size_t batchSize,
                       const std::function<void(ImapMessage&)>& sink, std::string& error,
                       bool headersOnly = false);
// UID STORE +FLAGS / -FLAGS of one flag ("\Seen", "\Answered").
bool ImapStoreFlag(ImapState& imap, int64_t uid, const std::string& flag, bool set, std::string& error);
bool ImapAppend(ImapState& imap, const std::string& folder, const std::string& raw, bool seen,
                std::string& error);
void ImapLogout(ImapState& imap);

// Folder names: UTF-8 inside, modified UTF-7 on the wire.
std::string FolderToWire(const std::string& utf8);
std::string FolderFromWire(const std::string& wire);

// ---------------------------------------------------------------- MIME
struct MailAttachmentInfo {
    std::string name;
    int64_t size = 0;   // decoded bytes
};
// A picture that a message carries for its own HTML (multipart/related), which the HTML shows as
// "cid:<contentId>".
struct MailInlinePart {
    std::string contentId;   // without the angle brackets
    std::string mimeType;
    std::string bytes;       // decoded
};
// The pictures kept for a mail's HTML, in decoded bytes: one picture up to the first bound, all of a
// mail together up to the second (see mime.cpp).
constexpr int64_t kInlinePictureLimit = 2 * 1024 * 1024;
constexpr int64_t kInlinePicturesPerMail = 8 * 1024 * 1024;
struct ParsedMail {
    std::string fromName;
    std::string fromAddress;
    std::string subject;    // decoded to UTF-8
    std::string date;       // the Date header as sent
    std::string bodyHTML;   // the HTML part, else the text part escaped in <pre>
    // The text of what bodyHTML shows: a plain part's decoded text itself, for HTML the plain text
    // alternative the sender gave with it, else the HTML's text (see ParseMailWithOwnText).
    std::string bodyPLAIN;
    std::vector<MailAttachmentInfo> attachments;
    // The pictures with a Content-ID (inside a signature's content too) that bodyHTML names as "cid:",
    // in document order, within the bounds above; each stays in attachments as well.
    std::vector<MailInlinePart> inlineParts;
};
bool ParseMail(const std::string& raw, ParsedMail& mail, std::string& error);
// ParseMail with bodyPLAIN only where the mail carries its text itself (plain parts, plain text
// alternatives of its HTML); "" where it would have to be read from the HTML, which MailBodyText
// does when the text is needed. Reads HTML only for what the body and its pictures need.
bool ParseMailWithOwnText(const std::string& raw, ParsedMail& mail, std::string& error);
// The text of a mail as ParseMail gives it, from what ParseMailWithOwnText gave (or a cache holds).
std::string MailBodyText(const std::string& bodyHTML, const std::string& bodyPLAIN);
// The decoded bytes of the attachment at that position of ParsedMail::attachments.
bool ExtractAttachment(const std::string& raw, size_t index, std::string& bytes, std::string& error);
// A mail's date as its sender wrote it: the day and the wall-clock time in the zone the sender gave
// (not converted), and that zone's distance from UTC in minutes (0 for a zone name not known).
struct MailDate {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int zoneMinutes = 0;
};
// Reads the value of a Date header in the form of RFC 5322 or one of the obsolete forms old mail
// programs wrote (comments, a named or military zone, a zone written onto the time, no seconds, no or
// a foreign day name, two- and three-digit years, day, month and year joined by dashes, any case).
// false for a text that holds no date with a day, month name, year and time that all are read.
bool ReadMailDate(const std::string& text, MailDate& date);
// Text without a charset label (8-bit header text, a body without a charset) as the Encoding Standard
// reads unlabelled text: UTF-8 when it is valid UTF-8 (NUL bytes dropped), else Windows-1252. The
// result is always valid UTF-8.
std::string ValidUtf8(std::string text);
// HTML read as the HTML standard reads it (bounded in size, memory and time; see html_text.cpp).
// All parses of the process together hold at most kHtmlParseMemory; the one that would hold more is
// given up, as is one past its time. Thread-safe, but the time bound reaches beyond the call: the
// first parse installs a handler of a real-time signal that nothing else handled for the whole
// process (nothing else may use it then), and each thread's first parse makes a timer of that
// thread's processor time, kept until the thread ends, that sends it the signal at a time-out; a
// debugger stops at each time-out unless told to pass the signal on. ParseMail and
// ParseMailWithOwnText read a mail's HTML through these.
constexpr size_t kHtmlParseMemory = size_t(256) << 20;
// The most memory that the parses held at once since the last call (for tests).
size_t TakeHtmlParsePeak();
// The plain text of an HTML body: block ends as line breaks, runs of blanks folded outside <pre>,
// nothing of the head, scripts or styles. Empty for HTML that the parser gives up on.
std::string HtmlToText(const std::string& html);
// Where the body's end tag stands in html, the place for markup that is to end the body; html.size()
// when the body is not closed by a tag of its own.
size_t HtmlBodyEnd(const std::string& html);
// The comments whose text, blanks around it left out, is text: where each begins in html and its
// length as written ("<!-- ... -->"), in the order of html.
std::vector<std::pair<size_t, size_t>> HtmlCommentsReading(const std::string& html, const std::string& text);
// The IDs that the HTML's "cid:" addresses name, as the view reads them (percent escapes undone, query
// and fragment left off), in the order of the HTML: from every attribute and every style sheet.
std::vector<std::string> HtmlCidReferences(const std::string& html);
// What a mail needs of its HTML, read in one parse: only the parts asked for (kReadHtml... or-ed), the
// others left empty (bodyEnd: html.size()). Nothing asked, nothing is parsed.
constexpr int kReadHtmlBodyEnd = 1;
constexpr int kReadHtmlCidReferences = 2;
constexpr int kReadHtmlText = 4;
struct HtmlReading {
    size_t bodyEnd = 0;                        // as HtmlBodyEnd
    std::vector<std::string> cidReferences;    // as HtmlCidReferences
    std::string text;                          // as HtmlToText
};
HtmlReading ReadMailHtml(const std::string& html, int wanted);
std::string EscapeHtml(const std::string& text);

// A fetched message with what ParseMailWithOwnText made of it (parsed false: parseError says why).
struct FetchedMail {
    ImapMessage message;
    ParsedMail mail;
    bool parsed = false;
    std::string parseError;
};
// UID FETCH in batches as ImapFetchMessages, fetched on a thread of the call (the connection's protocol
// log is then written from that thread) while threads of the call parse the batches before, several
// at once; the sink gets the mails in the server's order on the calling thread. openHelper, when given and there
// is more than one batch, is called on a thread of the call for a second connection, logged in and on
// the same folder, that fetches batches beside the first; without it, or when it fails, the first
// connection fetches them all. Only a failure of the first connection fails the call, and it ends the
// helper's wait at once: the helper connection must watch the stop flag it is given (stopAlso).
// stop, the flag the connections watch, also ends the waits for the parse workers at once: they are
// killed, and the mails fetched by then parsed here.
using ImapHelperOpener = std::function<ImapConnection(const std::atomic<bool>* stop)>;
bool ImapFetchParsed(ImapState& imap, const std::vector<int64_t>& uids, size_t batchSize,
                     const std::function<void(FetchedMail&)>& sink, std::string& error,
                     const ImapHelperOpener& openHelper = nullptr, const std::atomic<bool>* stop = nullptr);

// Where many mails are fetched, the fetch parses them in processes of this program (a worker that
// runs ServeMailParseRequests on its stdin and stdout), several side by side, as GMime's parsers in
// threads of one process hinder each other; "" (the start) parses in the fetch's own threads. Where
// the program is missing or a worker fails (it ends, misses a batch's deadline or answers beyond what
// the batch can give; it is then killed), the fetch parses that batch and the rest itself.
void SetMailParseWorker(const std::string& program);
// Kills the workers running now: the batches they hold are parsed by the fetches themselves, which
// start no further worker. For a stop that must not wait for a worker's deadline.
void EndMailParseWorkers();
// The worker's side: answers the fetch's requests until its input ends (true) or breaks (false).
bool ServeMailParseRequests(int in, int out);
// Parses the mails as the fetch does: in one worker when one is set, else (or when it fails) here.
// Returns how many the worker parsed.
size_t ParseFetchedMails(std::vector<FetchedMail>& mails);

// ---------------------------------------------------------------- SMTP
// Connects, secures, authenticates and quits.
bool SmtpTest(const ServerValues& server, std::string& error);
// Sends the message bytes as they are to the envelope.
bool SmtpSend(const ServerValues& server, const std::string& envelopeFrom,
              const std::vector<std::string>& recipients, const std::string& raw, std::string& error);

}  // namespace maillib
