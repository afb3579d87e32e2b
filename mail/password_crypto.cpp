/*
 * Turns mail passwords into self-contained text for storing and back again. Encrypting obtains the
 * key through LoadOrCreateMailKey, which may create the key file; decrypting only reads it. Fresh
 * and adopted keys both reach the disk through WriteKeyOnce, so processes that start at the same
 * time end up with one key. The key is read from its file for each operation and not kept in
 * memory between calls. The path of the database's key follows gOpenedDBFile, so a database must
 * be open before a key can be created or adopted.
 */
#include "mail/password_crypto.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/open_databases.h"
#include "core/settings.h"

const char* const kMailPasswordReenter = "Das Passwort muss neu eingegeben werden.";
const char* const kMailPasswordUnreadable =
    "Das gespeicherte Passwort kann mit dem Schlüssel der Datenbank nicht entschlüsselt werden. Es muss in den "
    "E-Mail Einstellungen neu eingegeben werden.";

namespace {

constexpr size_t kKeyBytes = 32;
// This is the nonce length OpenSSL uses for GCM by default, so the code sets none. Another value
// would need an extra call before the key and nonce are given.
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
const std::string kPrefix = "enc1:";

// Frees the context on every way out, including a chain of calls that stops halfway.
struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

// Closes the descriptor at the end of the scope. It must not be copied, as both copies would close
// the same descriptor.
struct FileHandle {
    int fd = -1;
    explicit FileHandle(int f) : fd(f) {}
    ~FileHandle() {
        if (fd >= 0) close(fd);
    }
};

bool ReadKey(const std::string& path, std::string& key) {
    FileHandle file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) return false;
    // One byte more than a key, so that a longer file is noticed: 33 bytes or more read as 33 and
    // are refused, just as 31 are. The caller's key is left unchanged then.
    char buffer[kKeyBytes + 1];
    ssize_t n = read(file.fd, buffer, sizeof buffer);
    if (n != static_cast<ssize_t>(kKeyBytes)) return false;
    key.assign(buffer, kKeyBytes);
    return true;
}

enum class KeyWrite { WRITTEN, EXISTED, FAILED };

// Puts the key at path unless a key is there already (made meanwhile by another process or machine:
// then that one is read into existing). Written to a file of its own first and linked into place, so
// that no reader ever sees half a key and no key is overwritten.
KeyWrite WriteKeyOnce(const std::string& path, const std::string& key, std::string& existing) {
    // The temporary file lies in the same folder because a hard link cannot cross file systems.
    // mkostemp replaces the six X in place, so temp then holds the real name.
    std::string temp = path + ".XXXXXX";
    {
        FileHandle file(mkostemp(temp.data(), O_CLOEXEC));   // mode 0600
        if (file.fd < 0) return KeyWrite::FAILED;
        // The bytes are forced to disk before the key gets its final name. A short write counts as
        // a failure.
        if (write(file.fd, key.data(), key.size()) != static_cast<ssize_t>(key.size()) || fsync(file.fd) != 0) {
            unlink(temp.c_str());
            return KeyWrite::FAILED;
        }
    }
    // link fails when the target exists, whereas rename would replace it. Removing the temporary
    // name afterwards does not touch the key, which lives on under path.
    const bool linked = link(temp.c_str(), path.c_str()) == 0;
    unlink(temp.c_str());
    if (linked) return KeyWrite::WRITTEN;
    // A link can also fail for reasons other than an existing key; then no valid key can be read
    // at path and the result is FAILED.
    return ReadKey(path, existing) ? KeyWrite::EXISTED : KeyWrite::FAILED;
}

std::string Base64(const std::string& bytes) {
    // Four characters for each three bytes begun, plus one for the terminating zero that
    // EVP_EncodeBlock writes: 38 bytes need 52 + 1. The resize drops the zero.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(n);
    return out;
}

bool Unbase64(const std::string& text, std::string& bytes) {
    if (text.empty() || text.size() % 4 != 0) return false;
    std::string out(3 * text.size() / 4 + 1, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts padding as decoded zero bytes. 52 characters ending in one "=" return
    // 39, and taking off the padding gives the real 38.
    size_t padding = (text.back() == '=') + (text.size() > 1 && text[text.size() - 2] == '=');
    out.resize(n - padding);
    bytes = out;
    return true;
}

// An empty stored value succeeds with an empty password whatever the key, so success proves that
// the key fits only for a value in the encrypted form.
bool DecryptWithKey(const std::string& stored, const std::string& key, std::string& clear) {
    clear.clear();
    if (stored.empty()) return true;
    if (!IsEncryptedPassword(stored)) return false;
    std::string blob;
    // The minimum of 28 bytes keeps the unsigned subtraction below from wrapping around.
    if (!Unbase64(stored.substr(kPrefix.size()), blob) || blob.size() < kNonceBytes + kTagBytes) return false;
    const size_t textBytes = blob.size() - kNonceBytes - kTagBytes;
    auto* in = reinterpret_cast<unsigned char*>(blob.data());
    std::string out(textBytes, '\0');
    Cipher ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    bool ok = ctx &&
              EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()), in) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, in + kNonceBytes,
                                static_cast<int>(textBytes)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, in + kNonceBytes + textBytes) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &len) == 1;
    // A wrong key or altered data shows only in EVP_DecryptFinal_ex, which checks the tag. Until
    // then out holds unverified bytes, so clear is set only after this test.
    if (!ok) return false;
    clear = out;
    return true;
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

std::string MailKeyPath() { return gOpenedDBFile + ".mailkey"; }

std::string LegacyMailKeyPath() { return gDataDir + "mail.key"; }

bool LoadOrCreateMailKey(std::string& key, std::string& reason) {
    if (gOpenedDBFile.empty()) {
        reason = "Es ist keine Datenbank geöffnet.";
        return false;
    }
    const std::string path = MailKeyPath();
    if (ReadKey(path, key)) return true;
    // Separates a damaged key file from a missing one: ReadKey fails for both, but only a missing
    // one may be created.
    if (FileExists(path)) {
        // Never replace a key: the stored passwords depend on it.
        reason = "Die Schlüsseldatei \"" + path + "\" ist unlesbar oder beschädigt.";
        return false;
    }
    unsigned char fresh[kKeyBytes];
    if (RAND_bytes(fresh, sizeof fresh) != 1) {
        reason = "Es konnte kein Schlüssel erzeugt werden.";
        return false;
    }
    const std::string made(reinterpret_cast<char*>(fresh), kKeyBytes);
    switch (WriteKeyOnce(path, made, key)) {
    case KeyWrite::WRITTEN: key = made; return true;
    // Another process was faster, and WriteKeyOnce has already put that process's key into key, so
    // both go on with the same one.
    case KeyWrite::EXISTED: return true;
    case KeyWrite::FAILED: break;
    }
    reason = "Die Schlüsseldatei \"" + path + "\" konnte nicht angelegt werden.";
    return false;
}

bool AdoptLegacyMailKey(const std::vector<std::string>& storedValues) {
    if (gOpenedDBFile.empty() || FileExists(MailKeyPath())) return false;
    std::string legacy, clear;
    if (!ReadKey(LegacyMailKeyPath(), legacy)) return false;
    const bool reads = std::any_of(storedValues.begin(), storedValues.end(), [&](const std::string& stored) {
        // The test for the prefix is needed because DecryptWithKey also accepts an empty value,
        // which would say nothing about the legacy key.
        return IsEncryptedPassword(stored) && DecryptWithKey(stored, legacy, clear);
    });
    if (!reads) return false;
    std::string other;
    // EXISTED also ends here with false, and the legacy file stays for DecryptWithLegacyMailKey.
    // It is removed only after its key has been written beside the database.
    if (WriteKeyOnce(MailKeyPath(), legacy, other) != KeyWrite::WRITTEN) return false;
    RemoveLegacyMailKey();   // beside the database now; a second copy would only mislead
    return true;
}

bool DecryptWithLegacyMailKey(const std::string& stored, std::string& clear) {
    std::string legacy;
    clear.clear();
    return ReadKey(LegacyMailKeyPath(), legacy) && DecryptWithKey(stored, legacy, clear);
}

void RemoveLegacyMailKey() { unlink(LegacyMailKeyPath().c_str()); }

// compare stops at the end of a shorter text, so "enc" is simply false. The bare prefix is true
// but fails later, when there is nothing to decode.
bool IsEncryptedPassword(const std::string& stored) { return stored.compare(0, kPrefix.size(), kPrefix) == 0; }

bool EncryptPassword(const std::string& clear, std::string& stored, std::string& reason) {
    // An empty password is stored as empty text and causes no key to be created.
    if (clear.empty()) {
        stored.clear();
        return true;
    }
    std::string key;
    if (!LoadOrCreateMailKey(key, reason)) return false;
    // Nonce, ciphertext and tag lie one after the other, and GCM ciphertext is as long as the
    // text. A password of 10 bytes makes 12 + 10 + 16 = 38 bytes, stored as 52 characters after
    // the prefix, 57 in all.
    std::string blob(kNonceBytes + clear.size() + kTagBytes, '\0');
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    Cipher ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // Each call draws a new nonce, because GCM loses its protection when one is repeated under the
    // same key; equal passwords therefore give different stored values. The tag can be fetched
    // only after the final step.
    bool ok = ctx && RAND_bytes(out, kNonceBytes) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()), out) == 1 &&
              EVP_EncryptUpdate(ctx.get(), out + kNonceBytes, &len, reinterpret_cast<const unsigned char*>(clear.data()),
                                static_cast<int>(clear.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx.get(), out + kNonceBytes + len, &len) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, out + kNonceBytes + clear.size()) == 1;
    if (!ok) {
        reason = "Das Passwort konnte nicht verschlüsselt werden.";
        return false;
    }
    stored = kPrefix + Base64(blob);
    return true;
}

bool DecryptPassword(const std::string& stored, std::string& clear) {
    clear.clear();
    if (stored.empty()) return true;
    std::string key;
    // Reading never creates a key: without one nothing stored can be read anyway.
    return IsEncryptedPassword(stored) && ReadKey(MailKeyPath(), key) && DecryptWithKey(stored, key, clear);
}
