// Texts of a mail in UTF-8: charsets converted, encoded words (RFC 2047) of the header decoded.
// Used inside the mail library only.
#pragma once

#include <string>

namespace maillib {

// The bytes of a text in the charset its sender named, in UTF-8. A sequence the charset does not allow
// becomes U+FFFD and the conversion goes on to the end. UTF-8, ASCII, no charset or one unknown here:
// as ValidUtf8 makes them.
std::string CharsetToUtf8(std::string bytes, const std::string& charset);

// An unstructured header value (a subject) as sent: unfolded, every encoded word decoded, adjacent
// ones joined, 8-bit text decoded as ValidUtf8 does, blanks at both ends dropped.
std::string DecodeHeaderText(const std::string& raw);

// The value of the parameter "name" of a Content-Type or Content-Disposition value as sent, in UTF-8:
// RFC 2231 (charset, continuations) and encoded words decoded; false when the value has none.
bool ParameterValue(const std::string& raw, const std::string& name, std::string& value);

// A structured header value (addresses) with every run of adjacent encoded words made one
// UTF-8 word holding the whole run's text, so that the library's own parser of the field reads each
// run whole and in the right charset. A value without encoded words comes back as it is.
std::string JoinEncodedWords(const std::string& raw);

// The text with the ASCII letters in lower case (names of types, parameters, IDs), other bytes as they are.
std::string AsciiLower(std::string text);

}  // namespace maillib
