// Mails as other programs write them, each with texts a reader must get to see: inline text parts
// with file names, a text part of an invalid type, further text parts beside the body (also beside an
// HTML body with "</body" in a comment), names split into several encoded words, a wrong charset
// label, a broken first header line, content inside an S/MIME signature, an empty HTML version beside
// the text, headers that end with a line of blanks, a header from an old archive; and a signed mail
// that shows a picture.
#pragma once

#include <QByteArray>
#include <string>
#include <vector>

struct ArrivingMail {
    std::string subject;
    std::string raw;
    std::vector<std::string> texts;        // in the shown body, in this order
    std::string repeated;                  // a text that must not be shown: the plain alternative of texts[0]
    std::vector<std::string> attachments;  // names, in order
    std::string firstAttachmentBytes;
    std::string sender = "Absender";   // the sender's name
    std::string date = "Tue, 3 Jun 2025 10:15:00 +0200";
    std::string datum = "03.06.2025 10:15:00";   // as the list shows it
};

inline std::string MailHead(const std::string& subject, const std::string& contentType, const std::string& moreFields = "") {
    return "From: Absender <absender@example.net>\r\nTo: testuser@localhost\r\nSubject: " + subject +
           "\r\nDate: Tue, 3 Jun 2025 10:15:00 +0200\r\nMIME-Version: 1.0\r\nContent-Type: " + contentType + "\r\n" +
           moreFields + "\r\n";
}

// Signed in one part, as "openssl cms -sign -nodetach -outform DER" makes it: the content
// "Content-Type: text/plain; charset=utf-8" with the text "Signiert: Grüße aus Bonn.".
inline const char kSignedDataBase64[] =
    "MIIBDwYJKoZIhvcNAQcCoIIBADCB/QIBATENMAsGCWCGSAFlAwQCATBXBgkqhkiG9w0BBwGgSgRI\r\n"
    "Q29udGVudC1UeXBlOiB0ZXh0L3BsYWluOyBjaGFyc2V0PXV0Zi04DQoNClNpZ25pZXJ0OiBHcsO8\r\n"
    "w59lIGF1cyBCb25uLg0KMYGPMIGMAgEBMCQwDDEKMAgGA1UEAwwBUwIUME08zrft2b15y9xF9jzE\r\n"
    "S5KSj1swCwYJYIZIAWUDBAIBMAoGCCqGSM49BAMCBEgwRgIhANbD/07pMeWE7Wx1w3QVM+U2DDPh\r\n"
    "Gg323Dlr/1ptojKJAiEAtOsW39aaj9Y4bU2gGCv3jnsblIPqK/CvvYcuhdSqO6o=\r\n";

// Signed in one part as above (with -binary -nocerts -noattr): the content is a multipart/related of an
// HTML text that shows "cid:siegel@example.net" and that picture, kSiegelPngBase64 (16 x 8 pixels).
inline const char kSignedPictureBase64[] =
    "MIICgAYJKoZIhvcNAQcCoIICcTCCAm0CAQExDTALBglghkgBZQMEAgEwggHHBgkqhkiG9w0BBwGg\r\n"
    "ggG4BIIBtENvbnRlbnQtVHlwZTogbXVsdGlwYXJ0L3JlbGF0ZWQ7IGJvdW5kYXJ5PSJzIg0KDQot\r\n"
    "LXMNCkNvbnRlbnQtVHlwZTogdGV4dC9odG1sOyBjaGFyc2V0PXV0Zi04DQoNCjxwPlNpZ25pZXJ0\r\n"
    "IG1pdCBTaWVnZWw6IDxpbWcgaWQ9c2llZ2VsIHNyYz0iY2lkOnNpZWdlbEBleGFtcGxlLm5ldCI+\r\n"
    "PC9wPg0KLS1zDQpDb250ZW50LVR5cGU6IGltYWdlL3BuZw0KQ29udGVudC1JRDogPHNpZWdlbEBl\r\n"
    "eGFtcGxlLm5ldD4NCkNvbnRlbnQtRGlzcG9zaXRpb246IGlubGluZTsgZmlsZW5hbWU9InNpZWdl\r\n"
    "bC5wbmciDQpDb250ZW50LVRyYW5zZmVyLUVuY29kaW5nOiBiYXNlNjQNCg0KaVZCT1J3MEtHZ29B\r\n"
    "QUFBTlNVaEVVZ0FBQUJBQUFBQUlDQUlBQUFCL0ZPakFBQUFBRTBsRVFWUjQybU00SVNkSEVtSVkx\r\n"
    "VUFMRFFEa1ZZSUJjTHNqYUFBQUFBQkpSVTVFcmtKZ2dnPT0NCi0tcy0tDQoxgY0wgYoCAQEwJDAM\r\n"
    "MQowCAYDVQQDDAFTAhRaP5bemF1Cn6Z89/Ucr8DN3/pI5DALBglghkgBZQMEAgEwCgYIKoZIzj0E\r\n"
    "AwIERjBEAiAGCWqGCKXz1DXq8esf45rbdESK15NDPfpnyjP+gr/hGQIgJ+2YZ9jZQPbD76MV9M56\r\n"
    "pS0qMLIptTNIXiq+oYQjG4k=\r\n";
inline const char kSiegelPngBase64[] =
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAICAIAAAB/FOjAAAAAE0lEQVR42mM4ISdHEmIY1UALDQDkVYIBcLsjaAAAAABJRU5ErkJggg==";

inline std::string SignedPictureMail(const std::string& subject) {
    return MailHead(subject, "application/pkcs7-mime; smime-type=signed-data; name=\"smime.p7m\"",
                    "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"smime.p7m\"\r\n") +
           kSignedPictureBase64;
}

// The same, with the content "Content-Type: text/plain; charset=utf-8", a line holding one blank, and
// the text "Signiert nach einer Zeile mit Leerzeichen.".
inline const char kSignedBlankLineBase64[] =
    "MIIBIAYJKoZIhvcNAQcCoIIBETCCAQ0CAQExDTALBglghkgBZQMEAgEwZwYJKoZIhvcNAQcBoFoE\r\n"
    "WENvbnRlbnQtVHlwZTogdGV4dC9wbGFpbjsgY2hhcnNldD11dGYtOA0KIA0KU2lnbmllcnQgbmFj\r\n"
    "aCBlaW5lciBaZWlsZSBtaXQgTGVlcnplaWNoZW4uDQoxgY8wgYwCAQEwJDAMMQowCAYDVQQDDAFT\r\n"
    "AhROHRp3p8kgygi0C5JlcUt+vX693TALBglghkgBZQMEAgEwCgYIKoZIzj0EAwIESDBGAiEAyJc0\r\n"
    "mFqpg+/fPryGdwxCyocm0s1k/FpuiaK4b+d4xW4CIQDscoJo7oSp5JbdHX7GbXZ38j0sMi9Ly7AY\r\n"
    "NJe79AbPxw==\r\n";

inline std::vector<ArrivingMail> ArrivingMails() {
    return {
        {"Zwei inline Teile",
         MailHead("Zwei inline Teile", "multipart/mixed; boundary=\"t\"") +
             "--t\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Disposition: inline; filename=\"msg.txt\"\r\n\r\n"
             "Erster Teil der Nachricht.\r\n"
             "--t\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Disposition: inline; filename=\"msg.txt\"\r\n\r\n"
             "Zweiter Teil der Nachricht.\r\n"
             "--t\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"Angebot.pdf\"\r\n\r\n"
             "%PDF Angebot\r\n--t--\r\n",
         {"Erster Teil der Nachricht.", "Zweiter Teil der Nachricht."},
         "",
         {"Angebot.pdf"},
         "%PDF Angebot"},
        {"Typ ohne Untertyp", MailHead("Typ ohne Untertyp", "text; charset=us-ascii") + "Nur Text ohne Untertyp.\r\n",
         {"Nur Text ohne Untertyp."}, "", {}, ""},
        {"Typ ohne Untertyp mit Anhang",
         MailHead("Typ ohne Untertyp mit Anhang", "multipart/mixed; boundary=\"u\"") +
             "--u\r\nContent-Type: text; charset=us-ascii\r\n\r\nText vor dem Anhang.\r\n"
             "--u\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"daten.bin\"\r\n\r\n"
             "BINAER\r\n--u--\r\n",
         {"Text vor dem Anhang."},
         "",
         {"daten.bin"},
         "BINAER"},
        {"Unzustellbar",
         MailHead("Unzustellbar", "multipart/report; report-type=delivery-status; boundary=\"r\"") +
             "--r\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nDie Nachricht konnte nicht zugestellt werden.\r\n"
             "--r\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx.example.org\r\n\r\n"
             "Final-Recipient: rfc822; weg@example.org\r\nAction: failed\r\nStatus: 5.1.1\r\n"
             "--r\r\nContent-Type: text/rfc822-headers\r\n\r\nFrom: ich@example.de\r\nSubject: Angebot Nr. 4711\r\n"
             "--r--\r\n",
         {"Die Nachricht konnte nicht zugestellt werden.", "Subject: Angebot Nr. 4711"},
         "",
         {""},
         ""},
        {"Liste mit Fusszeile",
         MailHead("Liste mit Fusszeile", "multipart/mixed; boundary=\"m\"") +
             "--m\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
             "--a\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHallo als Text.\r\n"
             "--a\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<html><body><p>Hallo als HTML.</p></body></html>\r\n"
             "--a--\r\n"
             "--m\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nAbmelden: liste@example.org\r\n--m--\r\n",
         {"Hallo als HTML.", "Abmelden: liste@example.org"},
         "Hallo als Text.",
         {},
         ""},
        // "</body" in a comment after the body's end: the footer goes where the body ends.
        {"Fusszeile nach Kommentar",
         MailHead("Fusszeile nach Kommentar", "multipart/mixed; boundary=\"k\"") +
             "--k\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
             "<html><body><p>Hallo mit Kommentar.</p></body></html>\r\n<!-- Ende </body> -->\r\n"
             "--k\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nAbbestellen: news@example.org\r\n--k--\r\n",
         {"Hallo mit Kommentar.", "Abbestellen: news@example.org"},
         "",
         {},
         ""},
        {"Sammelmail",
         MailHead("Sammelmail", "multipart/digest; boundary=\"d\"") +
             "--d\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nBeitrag eins.\r\n"
             "--d\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nBeitrag zwei.\r\n--d--\r\n",
         {"Beitrag eins.", "Beitrag zwei."},
         "",
         {},
         ""},
        // Every name in several encoded words: base64 words ending in padding, a character split
        // between two words, words of two charsets, words inside quotes folded over two lines, RFC 2231.
        {"Grüße aus Köln",
         "From: =?UTF-8?B?SsO8cmdlbiA=?= =?UTF-8?B?TcO8bGxlcg==?= <juergen@example.net>\r\nTo: testuser@localhost\r\n"
         "Subject: =?UTF-8?Q?Gr=C3?= =?UTF-8?Q?=BC=C3=9Fe_?=\r\n =?ISO-8859-1?Q?aus_K=F6ln?=\r\n"
         "Date: Tue, 3 Jun 2025 10:15:00 +0200\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"n\"\r\n\r\n"
         "--n\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nAnbei die Unterlagen.\r\n"
         "--n\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment;\r\n"
         " filename=\"=?UTF-8?B?W+yCvOyEseyDneuqhV0yMDIwLjA4Lg==?=\r\n =?UTF-8?B?MTQg642w7J2866asIOqyveygnOuJtOyKpC5wZGY=?=\"\r\n\r\n"
         "%PDF Zeitung\r\n"
         "--n\r\nContent-Type: application/vnd.ms-excel; name=\"=?UTF-8?B?UHJlaXNsaXN0ZSA=?= =?UTF-8?B?RnLDvGhqYWhyLnhsc3g=?=\"\r\n\r\n"
         "Tabelle\r\n"
         "--n\r\nContent-Type: application/pdf\r\n"
         "Content-Disposition: attachment; filename*0*=UTF-8''Rechnung%20M%C3%A4rz; filename*1=\".pdf\"\r\n\r\n%PDF Rechnung\r\n"
         "--n\r\nContent-Type: message/rfc822\r\n"
         "Content-Disposition: attachment; filename=\"=?UTF-8?B?VmVydHJhZw==?= =?UTF-8?B?IEVudHd1cmYuZW1s?=\"\r\n\r\n"
         "From: a@b.de\r\nSubject: Vertrag\r\n\r\nEntwurf\r\n--n--\r\n",
         {"Anbei die Unterlagen."},
         "",
         {"[삼성생명]2020.08.14 데일리 경제뉴스.pdf", "Preisliste Frühjahr.xlsx", "Rechnung März.pdf", "Vertrag Entwurf.eml"},
         "%PDF Zeitung",
         "Jürgen Müller"},
        // Plain ASCII labelled UTF-7: its "+" starts sequences that UTF-7 does not allow.
        {"Signierte Liste",
         MailHead("Signierte Liste", "text/plain; charset=\"UTF-7\"") +
             "Hallo,\r\nsiehe unten.\r\n-----BEGIN PGP SIGNATURE-----\r\n\r\n"
             "iQEzBAEBCAAdFiEEq8nTzVXc6dRlcPb+1fkUFAlx5WHkACgkQ1fkUFAlx5WHk\r\nwZ8H/0yb+qq3/a+ZZ9xQ==\r\n=abcd\r\n"
             "-----END PGP SIGNATURE-----\r\n",
         {"Hallo,", "siehe unten.", "-----BEGIN PGP SIGNATURE-----", "-----END PGP SIGNATURE-----"},
         "",
         {},
         ""},
        // The first header line starts with a blank: it continues nothing and is dropped.
        {"plain text",
         " From: James Hillyerd <james@makita.skynet>\r\nSubject: plain text\r\nDate: Thu, 18 Oct 2012 22:48:39 -0700\r\n"
         "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nA text section\r\n",
         {"A text section"},
         "",
         {},
         "",
         "",
         "Thu, 18 Oct 2012 22:48:39 -0700",
         "18.10.2012 22:48:39"},
        // S/MIME signed in one part: the signed text is shown, the signature stays an attachment.
        {"Signiert in einem Teil",
         MailHead("Signiert in einem Teil", "application/pkcs7-mime; smime-type=signed-data; name=\"smime.p7m\"",
                  "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"smime.p7m\"\r\n") +
             kSignedDataBase64,
         {"Signiert: Grüße aus Bonn."},
         "",
         {"smime.p7m"},
         QByteArray::fromBase64(kSignedDataBase64).toStdString()},
        // The HTML version's header runs into its text, which so is empty: the text version is read.
        {"Leere HTML-Fassung",
         MailHead("Leere HTML-Fassung", "multipart/alternative; boundary=\"e\"") +
             "--e\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
             "Body with non-ascii can\u2019t see won\u2019t know\r\n"
             "--e\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n"
             "<html><body><p>Body with non-ascii</p></body></html>\r\n--e--\r\n",
         {"Body with non-ascii can\u2019t see won\u2019t know"},
         "",
         {},
         ""},
        // The line after the header holds a blank, as old mail programs wrote it; the date's zone is
        // written onto its time, after a foreign day name.
        {"Kopfende mit Leerzeichen",
         "From: Absender <absender@example.net>\r\nTo: testuser@localhost\r\nSubject: Kopfende mit Leerzeichen\r\n"
         "Date: qui, 14 Nov 2002 11:36:12+0000\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n \r\n"
         "Der Text nach der Zeile mit einem Leerzeichen.\r\n",
         {"Der Text nach der Zeile mit einem Leerzeichen."},
         "",
         {},
         "",
         "Absender",
         "qui, 14 Nov 2002 11:36:12+0000",
         "14.11.2002 11:36:12"},
        // The headers of the parts, a nested multipart's among them, end with lines of blanks and tabs.
        {"Teilkopf mit Tab",
         MailHead("Teilkopf mit Tab", "multipart/mixed; boundary=\"k\"") +
             "--k\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n \r\n"
             "--a\r\nContent-Type: text/plain; charset=utf-8\r\n\t\r\nText nach einem Tab.\r\n"
             "--a\r\nContent-Type: text/html; charset=utf-8\r\n \r\n<html><body><p>HTML nach einem Leerzeichen.</p></body></html>\r\n"
             "--a--\r\n"
             "--k\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"Plan.pdf\"\r\n \t\r\n"
             "%PDF Plan\r\n--k--\r\n",
         {"HTML nach einem Leerzeichen."},
         "Text nach einem Tab.",
         {"Plan.pdf"},
         "%PDF Plan"},
        // A junk line before the header, a line of blanks folding a field, a date with dashes and a
        // sender's name with comments and folding.
        {"Kopf mit Altlasten",
         "001\r\nFrom: A (zzz)\r\n U\r\n Thor <a.u.thor@example.com> (Comment)\r\nTo: testuser@localhost\r\n"
         "Subject: Kopf mit Altlasten\r\nReferences: <a@b>\r\n\t\r\n\t<c@d>\r\nDate: 26-Aug-2005 11:04:57 GDT\r\n"
         "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nDer Text nach einem alten Kopf.\r\n",
         {"Der Text nach einem alten Kopf."},
         "",
         {},
         "",
         "A U Thor",
         "26-Aug-2005 11:04:57 GDT",
         "26.08.2005 11:04:57"},
        {"Signiert mit Leerzeichen im Kopf",
         MailHead("Signiert mit Leerzeichen im Kopf", "application/pkcs7-mime; smime-type=signed-data; name=\"smime.p7m\"",
                  "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"smime.p7m\"\r\n") +
             kSignedBlankLineBase64,
         {"Signiert nach einer Zeile mit Leerzeichen."},
         "",
         {"smime.p7m"},
         QByteArray::fromBase64(kSignedBlankLineBase64).toStdString()},
    };
}

// The texts a mail's stored text holds, in order: those shown, with the plain alternative in place
// of the HTML that the mail shows first.
inline std::vector<std::string> OwnTexts(const ArrivingMail& arriving) {
    std::vector<std::string> texts = arriving.texts;
    if (!arriving.repeated.empty() && !texts.empty()) texts.front() = arriving.repeated;
    return texts;
}
