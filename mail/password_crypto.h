// Mail passwords at rest: "enc1:" + base64(nonce, AES-256-GCM ciphertext, tag) under a 32-byte key that
// belongs to the database, not to the machine: "<database file>.mailkey" beside the database opened at
// the start, readable by its owner only, so that every machine opening the database reads the same
// values. The key is made once and never replaced. Older versions kept a key per user as "mail.key" in
// the data folder; such a key is moved beside the database once, when it decrypts a stored password.
#pragma once

#include <string>
#include <vector>

// Told in the account settings for a stored password that no key decrypts.
extern const char* const kMailPasswordReenter;
// Why a connection that needs such a password is not tried.
extern const char* const kMailPasswordUnreadable;

// The database's key file: gOpenedDBFile + ".mailkey".
std::string MailKeyPath();
// Where older versions kept the key: gDataDir + "mail.key".
std::string LegacyMailKeyPath();
// Reads the database's key, creating it when there is none; false with the reason when neither works.
bool LoadOrCreateMailKey(std::string& key, std::string& reason);

// The older key's way to the database, once. With no key beside the database yet, the data folder's
// "mail.key" is moved there when it decrypts at least one of the stored values (true: moved). With a
// key there already (another machine came first), the values only the older key decrypts are read with
// DecryptWithLegacyMailKey, stored again under the database's key by the caller, and the older key is
// removed then.
bool AdoptLegacyMailKey(const std::vector<std::string>& storedValues);
bool DecryptWithLegacyMailKey(const std::string& stored, std::string& clear);
void RemoveLegacyMailKey();
// True for a value already in the stored form.
bool IsEncryptedPassword(const std::string& stored);
// "" for an empty password; false with the reason when the key is not available.
bool EncryptPassword(const std::string& clear, std::string& stored, std::string& reason);
// false when the value does not decrypt with the database's key (clear text then "").
bool DecryptPassword(const std::string& stored, std::string& clear);
