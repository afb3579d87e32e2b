// Texts of a mail in UTF-8: charsets converted, encoded words (RFC 2047) of the header decoded.
// Used inside the mail library only.
#pragma once

#include <string>
#include <string_view>

namespace maillib {

// The bytes of a text in the charset its sender named, in UTF-8, read as the Encoding Standard reads
// that label (ISO-8859-1 as Windows-1252, GB2312 as GBK, Shift_JIS with Windows' extensions, ...); a
// label it does not hold by iconv's charset of that name. A byte-order mark at the start decides over
// the label and is dropped. Only a sequence the charset does not allow becomes U+FFFD. No label, one
// unknown here or US-ASCII (which cannot be right for 8-bit bytes): as ValidUtf8 reads the bytes.
std::string CharsetToUtf8(std::string bytes, const std::string& charset);

// The decoded bytes of a text part: by a byte-order mark, else in the charset its type names; without
// a usable one (or US-ASCII) an HTML part by the charset its own <meta> names; else as ValidUtf8 reads them.
std::string BodyText(std::string bytes, const std::string& charset, bool html);

// The label an HTML document names in a <meta charset> or <meta http-equiv="content-type"> within
// its first 1024 bytes, found as the HTML standard's prescan finds it; "" for none.
std::string HtmlMetaCharset(std::string_view html);

// Text decoded from a header as it is stored and shown: every control character (C0, DEL, C1)
// made a blank, blanks at both ends dropped. Every reader of header text ends here.
std::string HeaderText(std::string text);

// An unstructured header value (a subject) as sent: unfolded, every encoded word decoded, adjacent
// ones joined, 8-bit text decoded as ValidUtf8 does, made HeaderText.
std::string DecodeHeaderText(const std::string& raw);

// The value of the parameter "name" of a Content-Type or Content-Disposition value as sent, in UTF-8:
// RFC 2231 (charset, continuations) and encoded words decoded, made HeaderText; false when the value has none.
bool ParameterValue(const std::string& raw, const std::string& name, std::string& value);

// A structured header value (addresses) with every run of adjacent encoded words made one
// UTF-8 word holding the whole run's text, so that the library's own parser of the field reads each
// run whole and in the right charset. A value without encoded words comes back as it is.
std::string JoinEncodedWords(const std::string& raw);

// The text with the ASCII letters in lower case (names of types, parameters, IDs), other bytes as they are.
std::string AsciiLower(std::string text);

}  // namespace maillib
