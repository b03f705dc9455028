/*
 * Checks parseCsv on small texts. The parameterized test expects an empty error and exact rows for
 * each well-formed case, covering line endings, quoting, empty cells and UTF-8. A separate test
 * covers a quote that never closes.
 */
#include "platform/services/csv.hpp"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct CsvCase {
    const char* name;
    std::string text;
    Rows rows;
};

class CsvParse : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvParse, SplitsRowsAndCells) {
    auto result = eng::parseCsv(GetParam().text);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.rows, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvParse,
    testing::Values(CsvCase{"plain", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
                    CsvCase{"no_final_newline", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
                    CsvCase{"crlf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
                    CsvCase{"byte_order_mark", "\xEF\xBB\xBFkey,English\n", {{"key", "English"}}},
                    CsvCase{"quoted_comma", "k,\"Hello, world\"\n", {{"k", "Hello, world"}}},
                    CsvCase{"doubled_quote", "k,\"say \"\"hi\"\"\"\n", {{"k", "say \"hi\""}}},
                    CsvCase{"line_break_in_quotes", "k,\"one\ntwo\"\nx,y\n", {{"k", "one\ntwo"}, {"x", "y"}}},
                    CsvCase{"empty_cells", "k,,\n,,\n", {{"k", "", ""}, {"", "", ""}}},
                    CsvCase{"blank_lines_skipped", "a\n\n\nb\n", {{"a"}, {"b"}}},
                    CsvCase{"utf8_kept", "k,Играть,开始\n", {{"k", "Играть", "开始"}}}),
    [](const auto& info) { return info.param.name; });

TEST(CsvParse, UnclosedQuoteIsReportedWithItsLineAndEarlierRowsKept) {
    auto result = eng::parseCsv("a,b\nc,\"never closed\nd,e\n");
    EXPECT_NE(result.error.find("line 2"), std::string::npos) << result.error;
    ASSERT_GE(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0], (std::vector<std::string>{"a", "b"}));
}

}  // namespace
