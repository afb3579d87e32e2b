// Writing a message with GMime: sender, To and Cc with display names, a UTF-8 subject, the HTML body,
// attachments, Date and Message-ID. Blind copies belong to the envelope only and never appear here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace maillib {

struct MailAddress {
    std::string name;    // "" for the bare address
    std::string email;
};

struct OutgoingAttachment {
    std::string path;   // the file whose bytes are attached
    std::string name;   // the file name the recipient sees
};

struct OutgoingMail {
    MailAddress from;
    std::vector<MailAddress> to;
    std::vector<MailAddress> cc;
    std::string subject;
    std::string html;
    std::vector<OutgoingAttachment> attachments;
    int64_t date = 0;   // seconds since 1970 (UTC)
};

// The whole message as it goes on the wire (CRLF line ends). false with the reason when an attachment
// cannot be read; failedAttachment is then its index in mail.attachments.
bool BuildMessage(const OutgoingMail& mail, std::string& raw, std::string& error, size_t* failedAttachment = nullptr);
// Reads one attachment's file as BuildMessage would; false with the reason.
bool ReadAttachmentFile(const std::string& path, std::string& bytes, std::string& error);

}  // namespace maillib
