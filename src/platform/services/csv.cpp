#include "platform/services/csv.hpp"

namespace eng {

CsvResult parseCsv(std::string_view text) {
    CsvResult result;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;       // inside a quoted cell
    bool cellStarted = false;  // the row has content (so a blank line gives no row)
    int line = 1;
    int quoteLine = 0;

    auto endCell = [&] {
        row.push_back(std::move(cell));
        cell.clear();
    };
    auto endRow = [&] {
        if (cellStarted || !row.empty()) {
            endCell();
            result.rows.push_back(std::move(row));
        }
        row.clear();
        cellStarted = false;
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n') ++line;
                cell += c;
            }
            continue;
        }
        switch (c) {
            case '"':
                // A quote opens a quoted stretch anywhere in a cell; spreadsheets only write
                // them at the start, but a stray one should not lose the rest of the line.
                quoted = true;
                quoteLine = line;
                cellStarted = true;
                break;
            case ',':
                endCell();
                cellStarted = true;
                break;
            case '\r':
                if (i + 1 < text.size() && text[i + 1] == '\n') break;
                [[fallthrough]];
            case '\n':
                endRow();
                ++line;
                break;
            default:
                cell += c;
                cellStarted = true;
        }
    }
    if (quoted) {
        result.error = "a quoted cell opened on line " + std::to_string(quoteLine) + " is never closed";
        // Keep what was read of the broken cell: it is the last of the text anyway.
    }
    endRow();
    return result;
}

}  // namespace eng
