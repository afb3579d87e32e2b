// Mails as other programs write them, each with texts a reader must get to see: inline text parts
// with file names, a text part of an invalid type, further text parts beside the body.
#pragma once

#include <string>
#include <vector>

struct ArrivingMail {
    std::string subject;
    std::string raw;
    std::vector<std::string> texts;        // in the shown body, in this order
    std::string repeated;                  // a text that must not be shown (an alternative already read)
    std::vector<std::string> attachments;  // names, in order
    std::string firstAttachmentBytes;
};

inline std::string MailHead(const std::string& subject, const std::string& contentType) {
    return "From: Absender <absender@example.net>\r\nTo: testuser@localhost\r\nSubject: " + subject +
           "\r\nDate: Tue, 3 Jun 2025 10:15:00 +0200\r\nMIME-Version: 1.0\r\nContent-Type: " + contentType + "\r\n\r\n";
}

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
        {"Sammelmail",
         MailHead("Sammelmail", "multipart/digest; boundary=\"d\"") +
             "--d\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nBeitrag eins.\r\n"
             "--d\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nBeitrag zwei.\r\n--d--\r\n",
         {"Beitrag eins.", "Beitrag zwei."},
         "",
         {},
         ""},
    };
}
