// Password hashes as stored in user_data.anmelde_pass. New and changed passwords get a salted
// PBKDF2-HMAC-SHA256 hash in a self-describing text; the older form (32 lower-case hexadecimal digits
// of MD5 over the UTF-16LE code units) is still accepted so that existing databases keep working.
#pragma once

#include <cstdint>
#include <string>

// "pbkdf2-sha256$<iterations>$<salt, 32 hex digits>$<hash, 64 hex digits>": 118 characters.
inline constexpr const char* PASSWORD_HASH_PREFIX = "pbkdf2-sha256$";
constexpr int64_t PASSWORD_HASH_ITERATIONS = 600000;

// The new form with a fresh random salt; "" when no random salt could be had (the caller must not store it).
std::string HashPasswort(const std::string& password);
// As HashPasswort with a chosen iteration count (1 or more).
std::string HashPasswortWithIterations(const std::string& password, int64_t iterations);

// The older form: MD5 over the password's UTF-16 little-endian code units, 32 lower-case hex digits.
std::string HashPasswortLegacy(const std::string& password);

// True when password matches the stored hash of either form; the comparison runs in constant time.
// A malformed stored text never matches.
bool VerifyPasswort(const std::string& password, const std::string& storedHash);

// True when the stored hash should be replaced by HashPasswort after a successful login: the older
// form, or the new form with fewer iterations than PASSWORD_HASH_ITERATIONS.
bool PasswortBrauchtNeuenHash(const std::string& storedHash);
