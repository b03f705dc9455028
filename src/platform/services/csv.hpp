#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

// A CSV text split into rows of cells: comma separated, cells in double quotes may hold
// commas, line breaks and doubled quotes (""). Line ends may be LF or CRLF; a UTF-8 byte-order
// mark at the start is skipped. Blank lines give no row.
struct CsvResult {
    std::vector<std::vector<std::string>> rows;
    // Empty when the text was well formed; otherwise what was wrong and on which line (the
    // rows read up to there are kept).
    std::string error;
};

CsvResult parseCsv(std::string_view text);

}  // namespace eng
