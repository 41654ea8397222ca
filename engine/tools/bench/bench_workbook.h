#pragma once
// The benchmark's workbook. Every writer takes its cells from benchCell, so all of them write the same
// data: the snapshot JSON (our engine's input), libxlsxwriter (which also makes the file every reader reads)
// and, through the snapshot JSON, SheetJS.
#include <cstdint>
#include <string>

namespace tovals::bench {

inline constexpr int kRows = 100000;  // a header row and 99,999 data rows
inline constexpr int kColumns = 20;

enum class CellKind { Text, Number, Formula };

// The few styles: a bold header, a number format and a fill.
enum class CellStyle { None, Header, Money, Flag };
inline constexpr const char* kMoneyPattern = "#,##0.00";
inline constexpr std::uint32_t kFlagFillRgb = 0xFFEB9C;
inline constexpr const char* kFlagFillHex = "#ffeb9c";

struct BenchCell {
    CellKind kind = CellKind::Number;
    CellStyle style = CellStyle::None;
    double number = 0;    // the value of a Number, the cached result of a Formula
    std::string text;     // a Text's value
    std::string formula;  // a Formula's text, without the leading "="
};

// Fills `cell` for the 0-based position. Reusing one BenchCell keeps the strings' capacity.
void benchCell(int row, int column, BenchCell& cell);

// The snapshot's "styles" member for the cells' styles ("h", "m", "f"), without a comma around it.
void appendBenchStylesJson(std::string& out);

// One cell of a row's cellData object: "column":{...}, without a comma around it.
void appendBenchCellJson(std::string& out, int column, const BenchCell& cell);

// The workbook as the snapshot JSON text our writer takes.
std::string buildBenchSnapshotJson();

// Writes the workbook with libxlsxwriter (default mode: shared strings, cells kept until close).
// Throws EngineError when libxlsxwriter reports a failure.
void writeBenchWithXlsxwriter(const std::string& path);

}  // namespace tovals::bench
