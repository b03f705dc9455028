/*
 * Hashes a password and checks that only the same text matches, and that the stored form hides it
 * and differs on each hashing.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/net/password_hash.hpp"

using eng::net::PasswordHash;

TEST(PasswordHash, OnlyTheExactTextMatchesAndTheStoredFormIsSaltedArgon2id) {
    const auto h = PasswordHash::make("Secret");
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->matches("Secret"));
    for (const char* wrong : {"secret", "Secret ", "", "Secre", "SecretSecret"})
        EXPECT_FALSE(h->matches(wrong)) << wrong;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // check.
    EXPECT_EQ(h->stored().rfind("$argon2id$", 0), 0u) << h->stored();
    EXPECT_EQ(h->stored().find("Secret"), std::string::npos);
    const auto again = PasswordHash::make("Secret");
    ASSERT_TRUE(again);
    EXPECT_NE(h->stored(), again->stored()) << "the same text stores differently each time";
    EXPECT_TRUE(again->matches("Secret"));
}
