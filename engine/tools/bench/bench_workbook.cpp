/*
 * Generates a deterministic table and turns it into snapshot JSON or, through libxlsxwriter, an
 * xlsx file. Both routes walk the sheet row by row, let benchCell fill one reused BenchCell, then
 * pick the output from its kind and style. A value depends on nothing but its row and column, by
 * way of draw, so no generator state exists, cells may be requested in any order and each run
 * gives the same data. Formula cells rely on this: their cached results are recomputed from the
 * input columns' functions, not read from other cells.
 */
#include "bench_workbook.h"

#include <xlsxwriter.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "tovals/error.h"
#include "tovals/json/json_escape.h"
#include "tovals/text/number_text.h"

namespace tovals::bench {
namespace {

// Indexed by column, so the position also fixes the letter that formulas use: index 3, "Qty", is
// column D. A missing entry would leave a null pointer, which benchCell would then assign to a
// string.
constexpr std::array<const char*, kColumns> kHeaders = {
    "Name",  "Region", "Code",   "Qty",   "Price", "Total", "Rate", "Score", "Category", "Count",
    "Share", "Flag",   "Weight", "Delta", "Note",  "Big",   "Sum",  "Level", "Ratio",    "Label"};

constexpr std::array<const char*, 8> kRegions = {"North", "South",   "East",      "West",
                                                  "Central", "Coastal", "Highlands", "Islands"};

// Adding a constant, xoring with a right shift and multiplying by an odd number are each
// reversible in 64 bits, so different inputs never give the same result. The arithmetic is
// unsigned, so overflow simply wraps.
std::uint64_t mix(std::uint64_t x) {  // splitmix64 finaliser
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// One pseudo-random draw per (row, column, slot), so a formula can recompute a neighbour's value.
std::uint64_t draw(int row, int column) {
    // The factor 64 leaves room for columns 0 to 63, so no two cells share an input: row 2, column
    // 3 gives 131.
    return mix(static_cast<std::uint64_t>(row) * 64 + static_cast<std::uint64_t>(column));
}

// benchCell uses these four both for the plain columns C, D, E and J and for the formulas over
// them, so a change here keeps cell and cached result in step. The ranges are 10000 to 99999, 1 to
// 999, 100 to 999999 and 0 to 9999.
long long code(int row) { return 10000 + static_cast<long long>(draw(row, 2) % 90000); }
long long qty(int row) { return 1 + static_cast<long long>(draw(row, 3) % 999); }
long long cents(int row) { return 100 + static_cast<long long>(draw(row, 4) % 999900); }
long long count(int row) { return static_cast<long long>(draw(row, 9) % 10000); }

// The length is used unchecked, so the formatted text must fit in 47 characters. The longest
// format here, "Category %lld", needs at most 29 even for an extreme value.
void setText(BenchCell& cell, const char* format, long long value) {
    char buffer[48];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    cell.kind = CellKind::Text;
    cell.text.assign(buffer, static_cast<std::size_t>(length));
}

// Text and formula keep whatever the previous cell left in them, so readers of a BenchCell must
// look at kind first.
void setNumber(BenchCell& cell, double value) {
    cell.kind = CellKind::Number;
    cell.number = value;
}

// `refs` names columns of the same row: "D*E" becomes "D12*E12" for row index 11.
void setFormula(BenchCell& cell, std::string_view refs, int row, double value) {
    cell.kind = CellKind::Formula;
    cell.number = value;
    cell.formula.clear();
    const std::string rowText = std::to_string(row + 1);
    // Every capital letter is taken as a whole column name, so "J/(C+1)" at row index 11 becomes
    // "J12/(C12+1)". A two-letter column or a function name would get a row number after each
    // letter.
    for (char c : refs) {
        cell.formula.push_back(c);
        if (c >= 'A' && c <= 'Z') cell.formula += rowText;
    }
}

}  // namespace

// The column must lie in 0 to kColumns - 1, as the header row indexes kHeaders with it unchecked.
void benchCell(int row, int column, BenchCell& cell) {
    // Reset first because the cell is reused; otherwise a plain number would inherit the style of
    // the cell before it.
    cell.style = CellStyle::None;
    if (row == 0) {
        cell.kind = CellKind::Text;
        cell.text = kHeaders[static_cast<std::size_t>(column)];
        cell.style = CellStyle::Header;
        return;
    }
    const std::uint64_t h = draw(row, column);
    switch (column) {
        // Differs in every data row, "Item 000001" onwards, while the category and region columns
        // repeat a few values. Shared-string handling thus meets both unique and repeated text.
        case 0: setText(cell, "Item %06lld", row); break;
        case 1:
            cell.kind = CellKind::Text;
            cell.text = kRegions[h % kRegions.size()];
            break;
        case 2: setNumber(cell, static_cast<double>(code(row))); break;
        case 3: setNumber(cell, static_cast<double>(qty(row))); break;
        case 4:
            setNumber(cell, static_cast<double>(cents(row)) / 100);
            cell.style = CellStyle::Money;
            break;
        case 5:
            // Whole cents divided once, so the cached value prints with at most two decimals.
            setFormula(cell, "D*E", row, static_cast<double>(qty(row) * cents(row)) / 100);
            cell.style = CellStyle::Money;
            break;
        case 6: setNumber(cell, static_cast<double>(h % 1000000) / 1e6); break;
        case 7: setNumber(cell, static_cast<double>(h % 100001) / 100); break;
        case 8: setText(cell, "Category %lld", static_cast<long long>(h % 40)); break;
        case 9: setNumber(cell, static_cast<double>(count(row))); break;
        // The divisor is at least 10001, so it can't be zero.
        case 10: {
            // Rounded to nine decimals: libxlsxwriter prints 16 significant digits, so a full-precision
            // quotient would come out differently from the other writers.
            const double share = static_cast<double>(count(row)) / static_cast<double>(code(row) + 1);
            setFormula(cell, "J/(C+1)", row, std::round(share * 1e9) / 1e9);
            break;
        }
        case 11:
            cell.kind = CellKind::Text;
            cell.text = (h & 1) ? "yes" : "no";
            cell.style = CellStyle::Flag;
            break;
        case 12: setNumber(cell, static_cast<double>(h % 10000000) / 1000); break;
        // The remainder is made signed before 5000 is subtracted; in unsigned arithmetic a
        // remainder of 10 would wrap to a huge number instead of giving -4990.
        case 13: setNumber(cell, static_cast<double>(static_cast<long long>(h % 10001) - 5000)); break;
        case 14: setText(cell, "Note %lld", static_cast<long long>(h % 30000)); break;
        case 15: setNumber(cell, static_cast<double>(h % 2000000000)); break;
        case 16: setFormula(cell, "C+D+J", row, static_cast<double>(code(row) + qty(row) + count(row))); break;
        case 17:
            setNumber(cell, static_cast<double>(1 + h % 5));
            cell.style = CellStyle::Flag;
            break;
        case 18: setNumber(cell, static_cast<double>(h % 1000000000) / 1e9); break;
        default: setText(cell, "L-%lld", static_cast<long long>(h % 1000)); break;
    }
}

// The keys "h", "m" and "f" must match the "s" values that appendBenchCellJson writes. The fill
// colour goes in unescaped, so it must stay free of quotes and backslashes.
void appendBenchStylesJson(std::string& out) {
    out += R"("styles":{"h":{"bl":1},"m":{"n":{"pattern":)";
    appendJsonString(out, kMoneyPattern);
    out += R"(}},"f":{"bg":{"rgb":")";
    out += kFlagFillHex;
    out += R"("}}})";
}

// A Money formula in column 5 at row index 11 comes out as
// "5":{"v":7.5,"t":2,"f":"=D12*E12","s":"m"} when its cached value is 7.5. Formulas share type 2
// with numbers because their results here are all numeric.
void appendBenchCellJson(std::string& out, int column, const BenchCell& cell) {
    out += '"';
    out += std::to_string(column);
    out += R"(":{"v":)";
    if (cell.kind == CellKind::Text) {
        appendJsonString(out, cell.text);
        out += R"(,"t":1)";
    } else {
        appendNumber(out, cell.number);
        out += R"(,"t":2)";
    }
    if (cell.kind == CellKind::Formula) {
        out += R"(,"f":"=)";
        // Appended without escaping, which works because benchCell's formulas hold only letters,
        // digits, operators and parentheses.
        out += cell.formula;
        out += '"';
    }
    switch (cell.style) {
        case CellStyle::Header: out += R"(,"s":"h")"; break;
        case CellStyle::Money: out += R"(,"s":"m")"; break;
        case CellStyle::Flag: out += R"(,"s":"f")"; break;
        case CellStyle::None: break;
    }
    out += '}';
}

std::string buildBenchSnapshotJson() {
    std::string out;
    // Reserves 130 MiB at once, so the text isn't repeatedly copied into larger buffers, with old
    // and new held together, while it grows.
    out.reserve(std::size_t{130} << 20);
    out += R"({"id":"workbook-bench","name":"bench","appVersion":"1.0.0","sheetOrder":["s1"],)";
    appendBenchStylesJson(out);
    out += R"(,"sheets":{"s1":{"id":"s1","name":"Data","rowCount":)";
    out += std::to_string(kRows);
    out += R"(,"columnCount":)";
    out += std::to_string(kColumns);
    out += R"(,"cellData":{)";
    BenchCell cell;
    for (int row = 0; row < kRows; ++row) {
        if (row > 0) out += ',';
        out += '"';
        out += std::to_string(row);
        out += R"(":{)";
        for (int column = 0; column < kColumns; ++column) {
            benchCell(row, column, cell);
            if (column > 0) out += ',';
            appendBenchCellJson(out, column, cell);
        }
        out += '}';
    }
    // Closes cellData, the sheet "s1", "sheets" and the root object, in that order.
    out += "}}}}";
    return out;
}

void writeBenchWithXlsxwriter(const std::string& path) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (!workbook) throw EngineError("libxlsxwriter: cannot create " + path);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Data");
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    lxw_format* money = workbook_add_format(workbook);
    format_set_num_format(money, kMoneyPattern);
    lxw_format* flag = workbook_add_format(workbook);
    format_set_bg_color(flag, kFlagFillRgb);

    lxw_error failure = LXW_NO_ERROR;
    BenchCell cell;
    // Both loops test failure, so the first write error ends the whole walk and is the one kept.
    for (int row = 0; row < kRows && failure == LXW_NO_ERROR; ++row) {
        for (int column = 0; column < kColumns && failure == LXW_NO_ERROR; ++column) {
            benchCell(row, column, cell);
            // A null format means the default cell format.
            lxw_format* format = nullptr;
            if (cell.style == CellStyle::Header) format = header;
            else if (cell.style == CellStyle::Money) format = money;
            else if (cell.style == CellStyle::Flag) format = flag;
            const auto r = static_cast<lxw_row_t>(row);
            const auto c = static_cast<lxw_col_t>(column);
            if (cell.kind == CellKind::Text) failure = worksheet_write_string(sheet, r, c, cell.text.c_str(), format);
            else if (cell.kind == CellKind::Number) failure = worksheet_write_number(sheet, r, c, cell.number, format);
            else failure = worksheet_write_formula_num(sheet, r, c, cell.formula.c_str(), format, cell.number);
        }
    }
    const lxw_error closed = workbook_close(workbook);  // frees the workbook whatever happened
    // Checked only after the close, so a failed write doesn't leak the workbook. The write error
    // takes precedence over one from closing, where the file itself is produced.
    if (failure != LXW_NO_ERROR) throw EngineError(std::string("libxlsxwriter: ") + lxw_strerror(failure));
    if (closed != LXW_NO_ERROR) throw EngineError(std::string("libxlsxwriter: ") + lxw_strerror(closed));
}

}  // namespace tovals::bench
