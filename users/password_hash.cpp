/*
 * Creates and checks the stored password texts. A new hash is built from a random salt and an
 * iteration count, both written into the text, so VerifyPasswort can repeat the same computation
 * later without other data. Checking first decides by shape whether the text has the older form
 * and otherwise parses the new one. After a successful check PasswortBrauchtNeuenHash tells
 * whether the text should be renewed.
 */
#include "users/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <string>
#include <vector>

#include "core/helpers.h"

namespace {

// Both sizes are also checked when a stored text is parsed, so changing either one makes every
// hash stored with the old size unusable.
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// A tampered text must not make a login run for hours.
constexpr int64_t kMaxIterations = 10000000;

std::string ToHex(const unsigned char* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 0x0F];
    }
    return hex;
}

// Upper-case digits are refused, because ToHex writes only lower-case ones.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool FromHex(const std::string& hex, std::vector<unsigned char>& bytes) {
    // The loop reads digits in pairs, so an odd length would reach past the last one. An empty
    // text passes with no bytes; ParseNewForm catches that by its size checks.
    if (hex.size() % 2 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = HexValue(hex[i]), low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<unsigned char>(high << 4 | low));
    }
    return true;
}

bool IsLegacyHash(const std::string& stored) {
    // A text in the new form can never pass here, since its prefix contains characters that are
    // not hexadecimal digits.
    if (stored.size() != 32) return false;
    for (char c : stored)
        if (HexValue(c) < 0) return false;
    return true;
}

bool Pbkdf2(const std::string& password, const unsigned char* salt, size_t saltBytes, int64_t iterations,
            unsigned char* out) {
    // The narrowing of the iteration count loses nothing: both ways into this function limit it to
    // kMaxIterations. The buffer at out must hold kHashBytes.
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(saltBytes),
                             static_cast<int>(iterations), EVP_sha256(), static_cast<int>(kHashBytes), out) == 1;
}

struct ParsedHash {
    int64_t iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> hash;
};

bool ParseNewForm(const std::string& stored, ParsedHash& parsed) {
    const std::string prefix = PASSWORD_HASH_PREFIX;
    if (stored.compare(0, prefix.size(), prefix) != 0) return false;
    size_t iterationsEnd = stored.find('$', prefix.size());
    if (iterationsEnd == std::string::npos) return false;
    size_t saltEnd = stored.find('$', iterationsEnd + 1);
    if (saltEnd == std::string::npos) return false;
    const std::string iterationsText = stored.substr(prefix.size(), iterationsEnd - prefix.size());
    // Nine digits cannot overflow the sum below. Refusing a leading zero rules out a count of 0
    // and leaves just one spelling per number.
    if (iterationsText.empty() || iterationsText.size() > 9 || iterationsText[0] == '0') return false;
    int64_t iterations = 0;
    for (char c : iterationsText) {
        if (c < '0' || c > '9') return false;
        iterations = iterations * 10 + (c - '0');
    }
    if (iterations > kMaxIterations) return false;
    parsed.iterations = iterations;
    // The hash part runs to the end of the text, so a further $ or trailing characters fail as
    // non-hexadecimal or by size.
    return FromHex(stored.substr(iterationsEnd + 1, saltEnd - iterationsEnd - 1), parsed.salt) &&
           parsed.salt.size() == kSaltBytes && FromHex(stored.substr(saltEnd + 1), parsed.hash) &&
           parsed.hash.size() == kHashBytes;
}

}  // namespace

std::string HashPasswortWithIterations(const std::string& password, int64_t iterations) {
    if (iterations < 1 || iterations > kMaxIterations) return "";
    unsigned char salt[kSaltBytes];
    unsigned char hash[kHashBytes];
    if (RAND_bytes(salt, sizeof salt) != 1) return "";
    if (!Pbkdf2(password, salt, sizeof salt, iterations, hash)) return "";
    return PASSWORD_HASH_PREFIX + std::to_string(iterations) + "$" + ToHex(salt, sizeof salt) + "$" +
           ToHex(hash, sizeof hash);
}

std::string HashPasswort(const std::string& password) {
    return HashPasswortWithIterations(password, PASSWORD_HASH_ITERATIONS);
}

std::string HashPasswortLegacy(const std::string& password) {
    const std::u16string units = Utf8ToUtf16(password);
    std::vector<unsigned char> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : units) {
        // Low byte first: the letter A (0x0041) becomes the bytes 41 00. Another order would no
        // longer match the hashes already stored.
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestBytes = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &digestBytes, EVP_md5(), nullptr) != 1) return "";
    return ToHex(digest, digestBytes);
}

bool VerifyPasswort(const std::string& password, const std::string& storedHash) {
    if (IsLegacyHash(storedHash)) {
        const std::string computed = HashPasswortLegacy(password);
        // The size test comes first because a failed digest yields an empty text, which must count
        // as a mismatch and not be compared.
        return computed.size() == storedHash.size() &&
               CRYPTO_memcmp(computed.data(), storedHash.data(), computed.size()) == 0;
    }
    ParsedHash parsed;
    if (!ParseNewForm(storedHash, parsed)) return false;
    unsigned char computed[kHashBytes];
    if (!Pbkdf2(password, parsed.salt.data(), parsed.salt.size(), parsed.iterations, computed)) return false;
    return CRYPTO_memcmp(computed, parsed.hash.data(), kHashBytes) == 0;
}

bool PasswortBrauchtNeuenHash(const std::string& storedHash) {
    if (IsLegacyHash(storedHash)) return true;
    ParsedHash parsed;
    // A malformed text answers false; VerifyPasswort refuses it too, so no login succeeds that
    // could renew it.
    return ParseNewForm(storedHash, parsed) && parsed.iterations < PASSWORD_HASH_ITERATIONS;
}
