// Mails of old mail programs whose header holds a line of blanks, each with the reading it must have:
// a grid of the shapes such headers take, and letters that start after a line of blanks.
#pragma once

#include <QByteArray>

#include <string>
#include <vector>

namespace header_grid {

// A mail as sent beside the reading a parser must give for it. The text keeps LF even where raw
// has CRLF, is UTF-8 whatever charset the mail declares, and lacks the LF after its last line. An
// empty attachments list means that none is expected.
struct GridMail {
    std::string kind;   // "dimension=value" words, one per dimension of the grid
    std::string raw;
    std::string fromName;
    std::string subject;
    std::string date;
    std::string text;   // the plain text, lines ended by LF
    std::vector<std::string> attachments;
};

// Written into the Date field and the fold of the Received field alike, and expected back
// character for character as the mail's date.
inline const char* const kDate = "Mon, 3 Feb 1997 10:00:00 +0100";

// Expects lines ended by LF alone: a CR already there would be doubled. The grids pass the whole
// mail through it, so header, body and encoded parts share one kind of line end.
inline std::string WithLineEnds(const std::string& lines, bool crlf) {
    if (!crlf) return lines;
    std::string out;
    out.reserve(lines.size() + lines.size() / 16);
    for (char c : lines) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Base64 in lines of 76 characters, each ended by LF.
inline std::string Base64(const std::string& bytes) {
    // 57 bytes fill one line of 76 characters; 100 bytes give 136 characters, so a line of 76 and
    // one of 60. Empty input gives no line at all, not an empty one.
    const std::string encoded = QByteArray::fromStdString(bytes).toBase64().toStdString();
    std::string out;
    for (size_t at = 0; at < encoded.size(); at += 76) out += encoded.substr(at, 76) + '\n';
    return out;
}

// The MIME fields of a letter and its body as sent (LF line ends), for the letter's lines.
struct MimeShape {
    const char* name;
    std::string fields;
    std::string body;
    std::string text;   // as read
    bool pdf = false;
};

// Builds the same short letter in several encodings. The firstLine must hold something other than
// blanks, or the html shape has no position to cut from. With none the letter is empty, while the
// fields still declare its encoding.
inline MimeShape LetterAs(const std::string& mime, const std::string& firstLine, bool none) {
    // Without umlauts, because the shapes that use it declare no charset or us-ascii.
    const std::string ascii = none ? "" : firstLine + "\nanbei das Angebot.\nMit freundlichen Gruessen\nAnna Weber\n";
    const std::string utf8 = none ? "" : firstLine + "\nanbei das Angebot f\u00fcr Sie.\nMit freundlichen Gr\u00fc\u00dfen\nAnna Weber\n";
    // The literal is split after \xDF because a hex escape takes every hex digit that follows, and
    // the e of "en" would become part of it.
    const std::string latin1 = none ? "" : firstLine + "\nanbei das Angebot f\xFCr Sie.\nMit freundlichen Gr\xFC\xDF" "en\nAnna Weber\n";
    // The = at the line's end is a soft line break: "=C3=9F=" and "en" on the next line read as
    // one word again, so the expected text is the same as for the utf8 letter.
    const std::string qp = none ? "" : firstLine + "\nanbei das Angebot f=C3=BCr Sie.\nMit freundlichen Gr=C3=BC=C3=9F=\nen\nAnna Weber\n";
    const std::string version = "MIME-Version: 1.0\n";
    // Drops the LF that ends the last line, as the expected text goes without it: "Anna Weber\n"
    // is read as "Anna Weber". An empty body stays empty.
    auto read = [](const std::string& body) { return body.empty() ? body : body.substr(0, body.size() - 1); };
    if (mime == "none") return {"none", "", ascii, read(ascii)};
    if (mime == "version") return {"version", version, ascii, read(ascii)};
    // Sent as Latin-1 but expected as UTF-8, so the reading is right only if the charset field was
    // found and applied.
    if (mime == "8bit")
        return {"8bit", version + "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: 8bit\n", latin1, read(utf8)};
    if (mime == "7bit") return {"7bit", version + "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: 7bit\n", ascii, read(ascii)};
    if (mime == "qp")
        return {"qp", version + "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n", qp, read(utf8)};
    // Holds no = sign, so decoding must leave the letter as it is.
    if (mime == "qp-plain")
        return {"qp-plain", version + "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: quoted-printable\n", ascii,
                read(ascii)};
    if (mime == "base64")
        return {"base64", version + "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n", Base64(utf8), read(utf8)};
    // Has a letter of its own, two paragraphs without the closing lines, as the expected text is
    // what remains of the markup.
    if (mime == "html") {
        std::string html, text;
        if (!none) {
            html = "<p>" + firstLine + "</p>\n<p>anbei das Angebot.</p>\n";
            // Blanks at the start of a paragraph do not show in HTML: for "  Sehr geehrte" the
            // first other character is at 2, and the text starts there.
            text = firstLine.substr(firstLine.find_first_not_of(' ')) + "\nanbei das Angebot.";
        }
        // Names no transfer encoding, unlike the other shapes that give a Content-Type, apart from
        // the outer header of the multipart.
        return {"html", version + "Content-Type: text/html; charset=utf-8\n", html, text};
    }
    // A multipart with a text part and a PDF.
    std::string parts = none ? "" : "--b\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n" + utf8;
    // Added even when there is no letter: the mail then has the PDF as its only part, and an empty
    // text is expected.
    parts += "--b\nContent-Type: application/pdf; name=\"a.pdf\"\nContent-Disposition: attachment; filename=\"a.pdf\"\n"
             "Content-Transfer-Encoding: base64\n\nJVBERi0=\n--b--\n";
    // Reached by every name not matched above, so a new shape needs its own branch before this
    // point or it silently becomes a multipart.
    return {"multipart", version + "Content-Type: multipart/mixed; boundary=\"b\"\n", parts, read(utf8), true};
}

// An old fold of a header field over a line of blanks, each kind, and the header's own fields.
inline std::vector<GridMail> FoldGrid() {
    // Seven of the nine pairs of ending and text are used, which makes 3 * 4 * 9 * 2 * 7 * 2 =
    // 3024 mails.
    std::vector<GridMail> mails;
    const std::string from = "From: Anna Weber <anna@example.com>\n";
    const std::string date = std::string("Date: ") + kDate + "\n";
    const std::string subject = "Subject: Angebot 4711\n";
    for (const char* fold : {"received", "subject", "list"})
        for (const char* broken : {"none", "list-wrapped", "from-line", "word"})
            for (const char* mime : {"none", "version", "8bit", "7bit", "qp", "qp-plain", "base64", "html", "multipart"})
                for (const char* identity : {"before", "after"})
                    for (const char* ending : {"empty-line", "blanks", "end-of-mail"})
                        for (const char* text : {"text", "indented", "none"})
                            for (bool crlf : {true, false}) {
                                const std::string endingName = ending;
                                const std::string textName = text;
                                // With no line to end the header, a letter's lines would run on as
                                // header lines, so this ending goes only with an empty letter.
                                if (endingName == "end-of-mail" && textName != "none") continue;
                                const std::string foldName = fold;
                                // The subject is left out at first because the subject fold brings
                                // its own Subject field; the other two folds add it, so each mail
                                // has exactly one.
                                std::string folded, identityFields = from + date, readSubject = "Angebot 4711";
                                if (foldName == "received") {
                                    // The line of blanks is a single space here and a tab in the
                                    // list fold, and the line after it is indented by the other of
                                    // the two.
                                    folded = std::string("Received: from alt.example.com\n \n\tby mx.example.org; ") + kDate + "\n";
                                    identityFields = from + subject + date;
                                } else if (foldName == "subject") {
                                    folded = "Subject: Angebot\n \n 4711\n";
                                    // Unfolding takes out only the line ends: "Angebot", the blank
                                    // of the middle line and " 4711" join with two blanks between
                                    // the words.
                                    readSubject = "Angebot  4711";
                                } else {
                                    folded = "To: a@example.com,\n\t\n b@example.com\n";
                                    identityFields = from + subject + date;
                                }
                                const std::string brokenName = broken;
                                std::string brokenLines;
                                // Each broken kind puts in one line that is neither a field nor an
                                // indented continuation: an address without its indent, a quoted
                                // From line or a bare word.
                                if (brokenName == "list-wrapped") brokenLines = "Cc: c@example.com, d@example.com,\ne@example.com\n";
                                if (brokenName == "from-line") brokenLines = "X-Mailer: Alt 1.0\n>From anna@example.com Mon Feb  3 10:00:00 1997\n";
                                if (brokenName == "word") brokenLines = "X-Mailer: Alt 1.0\nkaputt\n";
                                // A field after the fold: an indented line that the header's end follows is the letter's.
                                brokenLines = "Message-ID: <4711@example.com>\n" + brokenLines;
                                // A proper field after the broken line shows that the header goes
                                // on past it.
                                if (brokenName != "none") brokenLines += "X-Priority: 3\n";
                                const MimeShape shape = LetterAs(mime, textName == "indented" ? "  Sehr geehrte Damen und Herren," :
                                                                                                "Sehr geehrte Damen und Herren,",
                                                                 textName == "none");
                                // With the identity fields after the fold, a reader that ends the
                                // header at the line of blanks loses sender and date, and the
                                // subject too unless the fold holds it.
                                std::string header = std::string(identity) == "before" ? identityFields + folded + brokenLines
                                                                                       : folded + brokenLines + identityFields;
                                // These come last in either order, so they too lie below the fold:
                                // if the header ended there, they would be read as text and the
                                // body would stay encoded.
                                header += shape.fields;
                                // With "blanks" the header ends in a line like the one inside the
                                // fold, and an indented letter then looks like one more
                                // continuation. With "end-of-mail" the multipart still brings its
                                // PDF part, whose "--b" line directly follows the header.
                                const std::string end = endingName == "empty-line" ? "\n" : endingName == "blanks" ? " \n" : "";
                                GridMail mail;
                                // Holds the value of every loop, so no two mails share a kind and
                                // a failing one can be found by it.
                                mail.kind = "fold=" + foldName + " broken=" + brokenName + " mime=" + mime + " identity=" + identity +
                                            " ending=" + endingName + " text=" + textName + " lines=" + (crlf ? "crlf" : "lf");
                                mail.raw = WithLineEnds(header + end + shape.body, crlf);
                                mail.fromName = "Anna Weber";
                                mail.subject = readSubject;
                                mail.date = kDate;
                                mail.text = shape.text;
                                if (shape.pdf) mail.attachments = {"a.pdf"};
                                mails.push_back(mail);
                            }
    return mails;
}

// Letters that start after a line of blanks, each read as the letter whatever it quotes.
inline std::vector<GridMail> LetterGrid() {
    struct Letter {
        const char* name;
        std::string lines;
    };
    // Each letter starts with a blank or a tab, so after the line of blanks it could pass for a
    // continuation of the last header field. Each must also end with LF, since the expected text
    // is cut by one character below.
    const std::vector<Letter> letters = {
        {"greeting-quoted-type", "  Hallo Herr Meier,\nunser Server schickt diese Zeilen mit:\nContent-Type: text/plain\nMIME-Version: 1.0\n"
                                 "Koennen Sie das pruefen?\n"},
        {"greeting-quoted-base64", "  Hallo Herr Meier,\nin Ihrer Mail stand:\nContent-Transfer-Encoding: base64\nKoennen Sie das pruefen?\n"},
        {"greeting-quoted-multipart", "  Hallo Herr Meier,\nunser Server schickt:\nContent-Type: multipart/mixed; boundary=\"b\"\n"
                                      "aber keine Teile.\n"},
        {"greeting-fields-first", "  Hallo Herr Meier,\nContent-Type: text/plain\nMIME-Version: 1.0\nstanden oben in Ihrer Mail.\n"},
        {"greeting-quoted-sender", "  Hallo Herr Meier,\nin der Mail stand:\nFrom: Bernd Koch <bernd@example.org>\n"
                                   "Date: Tue, 4 Feb 1997 09:00:00 +0100\nwas heisst das?\n"},
        {"forwarded-header", "  ---------- Weitergeleitete Nachricht ----------\nFrom: Bernd Koch <bernd@example.org>\n"
                             "Date: Tue, 4 Feb 1997 09:00:00 +0100\nSubject: Termin\nTo: anna@example.com\n"},
        {"forwarded-header-prose", "  Hallo Herr Meier,\nunten die Mail von Bernd:\nFrom: Bernd Koch <bernd@example.org>\n"
                                   "Date: Tue, 4 Feb 1997 09:00:00 +0100\nSubject: Termin\n"},
        {"table-hinweis", "\tArtikel\tPreis\n\tSchrauben\t1,00\nHinweis: Preise zzgl. MwSt.\nBitte bestellen Sie bis Freitag.\n"},
        {"table-hinweis-type", "\tArtikel\tPreis\n\tSchrauben\t1,00\nHinweis: Preise zzgl. MwSt.\nContent-Type: text/plain\n"
                               "Bitte bestellen Sie bis Freitag.\n"},
        {"signature", "  Hallo Herr Meier,\nContent-Type: text/plain\n-- \nAnna Weber\n"},
        {"signature-prose", "  Hallo Herr Meier,\nanbei die Zeile:\nMIME-Version: 1.0\n-- \nAnna Weber\nTel. 0123\n"},
        {"paragraphs-quoted-type", "  Sehr geehrte Damen und Herren,\nwir haben Ihre Anfrage erhalten.\n \n  Unser Server meldet seit Montag:\n"
                                   "Server: mail.example.org\nContent-Type: text/plain\nund wir wissen nicht, warum.\n \n"
                                   "  Mit freundlichen Gruessen\nAnna Weber\n"},
    };
    // Twelve letters in 2 * 2 * 2 * 2 variants make 192 mails.
    std::vector<GridMail> mails;
    for (const Letter& letter : letters)
        for (const char* above : {"none", "received-fold"})
            for (const char* mime : {"none", "8bit"})
                for (const char* tail : {"none", "paragraph"})
                    for (bool crlf : {true, false}) {
                        std::string header;
                        // Puts both meanings into one mail: this line of blanks belongs to a fold,
                        // the later one ends the header.
                        if (std::string(above) == "received-fold")
                            header = std::string("Received: from alt.example.com\n \n\tby mx.example.org; ") + kDate + "\n";
                        header += std::string("From: Anna Weber <anna@example.com>\nSubject: Frage\nDate: ") + kDate + "\n";
                        if (std::string(mime) == "8bit")
                            header += "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n";
                        std::string body = letter.lines;
                        // Brings the first empty line of the mail, which here lies inside the
                        // letter: a reader that ends the header only at an empty line would
                        // swallow everything above it. Its umlauts are UTF-8 and expected as such
                        // even where the header names no charset.
                        if (std::string(tail) == "paragraph") body += "\nViele Gr\u00fc\u00dfe\nAnna\n";
                        GridMail mail;
                        mail.kind = std::string("letter=") + letter.name + " above=" + above + " header=" + mime + " tail=" + tail +
                                    " lines=" + (crlf ? "crlf" : "lf");
                        // The header ends in a line with one blank, never in an empty line.
                        mail.raw = WithLineEnds(header + " \n" + body, crlf);
                        mail.fromName = "Anna Weber";
                        mail.subject = "Frage";
                        mail.date = kDate;
                        // The whole body counts as text, with its indent and the quoted fields; a
                        // quoted From, Date or Subject must not replace the values expected above.
                        mail.text = body.substr(0, body.size() - 1);
                        mails.push_back(mail);
                    }
    return mails;
}

}  // namespace header_grid
