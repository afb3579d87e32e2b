// Mail passwords at rest: "enc1:" + base64(nonce, AES-256-GCM ciphertext, tag) under a 32-byte key in
// "mail.key" beside settings.txt. The key is made once (mode 0600) and never replaced, so a copied
// database alone reveals nothing and every user of one installation reads the same values.
#pragma once

#include <string>

extern const char* const kMailPasswordUnreadable;

// The key file of the installation: gDataDir + "mail.key".
std::string MailKeyPath();
// Reads the key, creating it when there is none; false with the reason when neither works.
bool LoadOrCreateMailKey(std::string& key, std::string& reason);
// True for a value already in the stored form.
bool IsEncryptedPassword(const std::string& stored);
// "" for an empty password; false with the reason when the key is not available.
bool EncryptPassword(const std::string& clear, std::string& stored, std::string& reason);
// false when the value does not decrypt with this installation's key (clear text then "").
bool DecryptPassword(const std::string& stored, std::string& clear);
