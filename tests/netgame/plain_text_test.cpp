/*
 * Runs a table of raw chat lines through plainText and compares the results: colour and bold tags
 * and control bytes vanish, tabs and newlines become spaces, while Arabic and emoji survive. The
 * limit counts characters, not bytes, so two four-byte emoji fit a limit of 2.
 */
#include <gtest/gtest.h>

#include "netgame/plain_text.hpp"

TEST(PlainText, LinesFromPeersKeepOnlyPlainVisibleText) {
    const struct {
        const char* in;
        std::size_t max;
        const char* out;
    } cases[] = {
        {"hello", 120, "hello"},
        {"[ff0000]red[-] [b]bold[/b]", 120, "red bold"},
        {"tab\there\nnew\x07line\x1b[2J", 120, "tab here newline[2J"},
        {"\xe2\x80\xae"
         "evil"
         "\xe2\x80\xac",
         120, "evil"},  // right-to-left override
        {"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", 120, "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"},  // Arabic stays
        {"\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80", 2,
         "\xf0\x9f\x98\x80\xf0\x9f\x98\x80"},         // cut by characters
        {"bad\xff\xfe utf\xc0\xaf", 120, "bad utf"},  // broken and overlong bytes
        {"   ", 120, ""},
        {"abcdef", 3, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plainText(c.in, c.max), c.out) << c.in;
    // Ten thousand letters come back cut to exactly the limit.
    EXPECT_EQ(plainText(std::string(10000, 'x'), kMaxChatCharacters).size(), kMaxChatCharacters);
}
