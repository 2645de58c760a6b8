// The worked bytes of docs/format.md, read from the document and run through
// both programs, so the document cannot drift from the code.
#include "tests/cli_harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kobic::test {
namespace {

// "41 42", "41*255" (255 bytes 41), "00..7E" (00, 01, ... 7E).
Bytes parse_bytes(const std::string& notation)
{
    Bytes out;
    std::istringstream words(notation);
    std::string w;
    while (words >> w) {
        const auto star = w.find('*');
        const auto dots = w.find("..");
        if (star != std::string::npos) {
            // The byte before the star is hexadecimal but the count after it is decimal: 41*255
            // gives 255 bytes of 0x41.
            const Bytes run = repeat(std::stoi(w.substr(0, star), nullptr, 16), std::stoul(w.substr(star + 1)));
            out.insert(out.end(), run.begin(), run.end());
        } else if (dots != std::string::npos) {
            const int first = std::stoi(w.substr(0, dots), nullptr, 16);
            const int last = std::stoi(w.substr(dots + 2), nullptr, 16);
            // The counter is an int because a range may end at FF: an 8-bit counter would wrap to
            // 0 and never pass the end.
            for (int v = first; v <= last; ++v)
                out.push_back(static_cast<std::uint8_t>(v));
        } else {
            out.push_back(static_cast<std::uint8_t>(std::stoi(w, nullptr, 16)));
        }
    }
    return out;
}

struct WorkedExample {
    std::string why;
    Bytes input;
    Bytes packets;
};

// The rows of the table under "## Worked bytes": | `input` | `packets` | why |
std::vector<WorkedExample> worked_examples()
{
    std::ifstream doc(KOBIC_SOURCE_DIR "/docs/format.md");
    std::vector<WorkedExample> rows;
    std::string line;
    bool in_section = false;
    while (std::getline(doc, line)) {
        // Any second-level heading switches the section on or off; a "### " heading does not
        // match, so it leaves the state alone.
        if (line.rfind("## ", 0) == 0)
            in_section = line == "## Worked bytes";
        // Rows whose first cell does not open with a backtick, such as column titles and the
        // dashes under them, are passed over.
        if (!in_section || line.rfind("| `", 0) != 0)
            continue;
        std::vector<std::string> cells;
        // Without its leading bar the row splits with the input as cell 0, not an empty cell.
        std::istringstream row(line.substr(1));
        std::string cell;
        while (std::getline(row, cell, '|'))
            cells.push_back(cell);
        const auto code = [](const std::string& c) {
            const auto open = c.find('`');
            return c.substr(open + 1, c.rfind('`') - open - 1);
        };
        // at() throws on a row with fewer than three cells, so a malformed row fails the test
        // instead of being skipped.
        rows.push_back({cells.at(2), parse_bytes(code(cells.at(0))), parse_bytes(code(cells.at(1)))});
    }
    return rows;
}

TEST(FormatDocument, WorkedBytesPassThroughBothPrograms)
{
    const std::vector<WorkedExample> rows = worked_examples();
    // A missing document or renamed heading yields no rows, and the loop below would then pass
    // without checking anything.
    ASSERT_GE(rows.size(), 10u) << "the table of worked bytes was not found in docs/format.md";
    for (const WorkedExample& row : rows) {
        check_case({row.why.c_str(), {{"in", row.input}}, "$KOBIC in", {}, 0, "", stream(row.packets), {}});
        check_case({row.why.c_str(), {{"s", stream(row.packets)}}, "$UNKOBIC s", {}, 0, "", row.input, {}});
    }
}

}  // namespace
}  // namespace kobic::test
