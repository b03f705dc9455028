/*
 * Checks the server's password handling: SHA-256 against fixed digests, PasswordHash by what it
 * accepts and stores, and constantTimeEqual by single changed bytes. Digests are compared as
 * lowercase hex text, which hex makes from the raw 32 bytes. The tests share no state, so their
 * order does not matter.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "server/password.hpp"

namespace {

// The high nibble goes first, so 0xe3 becomes "e3", and a leading zero is kept: 32 bytes give 64
// characters.
std::string hex(const std::array<std::uint8_t, 32>& d) {
    static const char* k = "0123456789abcdef";
    std::string s;
    for (auto b : d) {
        s += k[b >> 4];
        s += k[b & 15];
    }
    return s;
}

}  // namespace

TEST(Password, Sha256MatchesKnownDigests) {
    struct Case {
        std::string input, digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the padding spills into a second block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (auto& c : cases)
        EXPECT_EQ(hex(server::sha256(reinterpret_cast<const std::uint8_t*>(c.input.data()), c.input.size())),
                  c.digest)
            << c.input.size();
}

TEST(Password, OnlyTheExactTextMatchesAndTheDigestIsSalted) {
    const auto h = server::PasswordHash::make("Secret");
    EXPECT_TRUE(h.matches("Secret"));
    for (const char* wrong : {"secret", "Secret ", "", "Secre", "SecretSecret"})
        EXPECT_FALSE(h.matches(wrong)) << wrong;
    const auto again = server::PasswordHash::make("Secret");
    EXPECT_NE(h.salt(), again.salt());
    EXPECT_NE(h.digest(), again.digest()) << "the same text stores differently each time";
    const std::string text = "Secret";
    // std::search gives the end iterator when the text occurs nowhere, so equality means the
    // digest does not contain it.
    EXPECT_EQ(std::search(h.digest().begin(), h.digest().end(), text.begin(), text.end()), h.digest().end());
}

TEST(Password, ConstantTimeCompareSeesEveryByte) {
    std::uint8_t a[32] = {}, b[32] = {};
    EXPECT_TRUE(server::constantTimeEqual(a, b, 32));
    // The last byte and then the first differ by one bit, so a compare that skips either end fails
    // here.
    b[31] = 1;
    EXPECT_FALSE(server::constantTimeEqual(a, b, 32));
    b[31] = 0;
    b[0] = 0x80;
    EXPECT_FALSE(server::constantTimeEqual(a, b, 32));
}
