// Password hashes: the older MD5 form exactly as existing databases hold it, and the salted form
// for new passwords, with its verification and the answer whether a stored hash must be replaced.
#include <gtest/gtest.h>

#include <string>

#include "users/password_hash.h"

namespace {

TEST(PasswordHash, LegacyFormHashesUtf16LittleEndianCodeUnits) {
    struct Case {
        const char* password;
        const char* hash;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "4144e195f46de78a3623da7364d04f11"},
        {"Passwort", "0dc6a5567a2bf6a6fbb7613fee4e5c35"},
        {"B\xC3\xA4r", "1726e289c3d2c8947c25c78d5cd32778"},     // an umlaut is one code unit, not two UTF-8 bytes
        {"\xF0\x9F\x98\x80", "713b431f5caa0d142bea157989c96852"},  // outside the BMP: a surrogate pair
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HashPasswortLegacy(c.password), c.hash) << c.password;
        EXPECT_TRUE(VerifyPasswort(c.password, c.hash)) << c.password;
        EXPECT_TRUE(PasswortBrauchtNeuenHash(c.hash)) << c.password;
    }
    EXPECT_FALSE(VerifyPasswort("b", "4144e195f46de78a3623da7364d04f11"));
    EXPECT_FALSE(VerifyPasswort("a ", "4144e195f46de78a3623da7364d04f11"));
    EXPECT_FALSE(VerifyPasswort("a", "4144E195F46DE78A3623DA7364D04F11"));   // compared exactly
}

TEST(PasswordHash, NewFormIsSaltedSlowAndFitsTheColumn) {
    const std::string hash = HashPasswort("geheim");
    ASSERT_EQ(hash.rfind("pbkdf2-sha256$600000$", 0), 0u) << hash;
    EXPECT_LE(hash.size(), 128u);
    EXPECT_TRUE(VerifyPasswort("geheim", hash));
    EXPECT_FALSE(VerifyPasswort("Geheim", hash));
    EXPECT_FALSE(VerifyPasswort("geheim ", hash));
    EXPECT_FALSE(VerifyPasswort("", hash));
    EXPECT_FALSE(PasswortBrauchtNeuenHash(hash));
    EXPECT_NE(HashPasswortWithIterations("geheim", 1000), HashPasswortWithIterations("geheim", 1000))
        << "every hash needs its own salt";
}

TEST(PasswordHash, NewFormIsStandardPbkdf2) {
    // Salt 00 01 .. 0f, 1000 iterations, computed independently of this program.
    const std::string stored = "pbkdf2-sha256$1000$000102030405060708090a0b0c0d0e0f$"
                               "1705c17e9fa1bd3cfa02cb28e3219ab4ec000480bf1a58c790a79ca75d0889f5";
    EXPECT_TRUE(VerifyPasswort("geheim", stored));
    EXPECT_TRUE(PasswortBrauchtNeuenHash(stored)) << "fewer iterations than new hashes get";
}

TEST(PasswordHash, TamperedOrMalformedTextNeverMatches) {
    const std::string good = HashPasswortWithIterations("geheim", 1000);
    ASSERT_TRUE(VerifyPasswort("geheim", good));
    std::string flipped = good;
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    std::string otherSalt = good;
    const size_t saltStart = good.find('$', 14) + 1;
    otherSalt[saltStart] = otherSalt[saltStart] == '0' ? '1' : '0';
    std::string otherCount = good;
    otherCount.replace(14, 4, "1001");
    for (const std::string& stored : {flipped, otherSalt, otherCount})
        EXPECT_FALSE(VerifyPasswort("geheim", stored)) << stored;
    const std::string malformed[] = {
        good.substr(0, good.size() - 2),                       // short hash
        "pbkdf2-sha256$0$" + good.substr(19),                  // no iterations
        "pbkdf2-sha256$99999999999$" + good.substr(19),        // absurd count
        "pbkdf2-sha512" + good.substr(13),                     // unknown algorithm
        "", "geheim", "d41d8cd98f00b204e9800998ecf8427",      // one digit short of the older form
    };
    for (const std::string& stored : malformed) {
        EXPECT_FALSE(VerifyPasswort("geheim", stored)) << stored;
        EXPECT_FALSE(PasswortBrauchtNeuenHash(stored)) << stored;
    }
    EXPECT_FALSE(VerifyPasswort("", "")) << "an empty column is no password";
}

}  // namespace
