/*
 * Turns a sheet's row texts and row records into the rows and cells of the worksheet part. The two
 * sources are first merged into one ascending list along with the sheet's extent; the writing pass
 * then parses the JSON of one row at a time, orders its cells and appends each one. A CellWriter
 * carries what outlives a cell: the current row, the spill ranges met so far, the shared strings
 * and the gathered links. Ascending order matters beyond the format, because a spill anchor has to
 * be written before the cells it spilled into can be recognized. The list holds views and pointers
 * into the snapshot, which must stay alive until writing ends.
 */
#include "xlsx/write/sheet_data.h"

#include <algorithm>

#include "tovals/text/a1.h"
#include "xlsx/write/cell_value.h"
#include "xlsx/write/formula_prefixes.h"
#include "xlsx/write/units.h"
#include "xlsx/write/write_text.h"
#include "xlsx/write/xml_escape.h"

namespace tovals::xlsxwrite {
namespace {

// A missing, non-finite, zero or negative height leaves out `ht` and `customHeight` together, so
// the row keeps the default height.
void appendRowAttributes(std::string& out, const JsonValue* record) {
    if (!record) return;
    if (const auto height = numberOf(member(record, "h")); height && *height > 0) {
        out += " ht=\"";
        appendDecimal(out, rowHeightPoints(*height));
        out += "\" customHeight=\"1\"";
    }
    if (isOn(member(record, "hd"))) out += " hidden=\"1\"";
}

// The row's cells by ascending column; JSON from a page script already lists them so.
void sortedColumns(const JsonValue* cells, std::vector<std::pair<std::int32_t, const JsonValue*>>& out) {
    // Cleared even when there are no cells: the vector is reused, and leftovers would point into
    // the previous row's discarded tree.
    out.clear();
    if (!cells || !cells->IsObject()) return;
    bool sorted = true;
    for (auto it = cells->MemberBegin(); it != cells->MemberEnd(); ++it) {
        // Keys such as "01", "-1" or a number at or past the column limit are skipped rather than
        // failing the save.
        const auto column = indexKey(keyOf(it->name), kMaxColumns);
        if (!column) continue;
        // Equality counts as unsorted too, so keys 0, 2, 2 also reach the branch below, the only
        // place where duplicates are removed.
        if (!out.empty() && out.back().first >= *column) sorted = false;
        out.emplace_back(static_cast<std::int32_t>(*column), &it->value);
    }
    if (!sorted) {
        // The sort must be stable: equal columns stay in record order, which is what makes
        // `unique` keep the first.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // A key written twice in the record (possible in JSON text) keeps its first value.
        out.erase(std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                  out.end());
    }
}

// Writes nothing for an empty formula, so callers need no check of their own. It has to run before
// the value is appended, since the format wants `<f>` ahead of `<v>`.
void appendFormula(std::string& out, std::string_view text, std::string_view arrayRef) {
    if (text.empty()) return;
    const std::string formula = withFunctionPrefixes(text);
    if (arrayRef.empty()) {
        out += "<f>";
    } else {
        out += "<f t=\"array\" ref=\"";
        out += arrayRef;
        out += "\">";
    }
    appendXmlEscape(out, formula);
    out += "</f>";
}

// Matches the whole text, case included, so "#n/a" stays text.
bool isErrorLiteral(std::string_view text) {
    for (std::string_view error : {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA", "#SPILL!", "#CALC!"}) {
        if (text == error) return true;
    }
    return false;
}

// Spill ranges kept per sheet for their error values; past this many the rest are written as text.
constexpr std::size_t kMaxSpillsKept = 4096;

// Bounds are inclusive and the row comes from the writer, so only ranges whose anchor has already
// been written can match.
bool insideSpill(const CellWriter& writer, std::int32_t column) {
    for (const CellRange& range : writer.spills) {
        if (writer.row >= range.startRow && writer.row <= range.endRow && column >= range.startColumn && column <= range.endColumn) return true;
    }
    return false;
}

// Leaves the tag open so the caller can add a `t` attribute before closing it. Columns count from
// 0: column 0 with row text "5" gives `r="A5"`. Style 0 is the default and is omitted.
void appendCellStart(std::string& out, std::string_view rowText, std::int32_t column, int xf, bool dynamicArray) {
    out += "<c r=\"";
    appendColumnLetters(out, column + 1);
    out += rowText;
    out.push_back('"');
    if (xf > 0) appendIntAttribute(out, "s", xf);
    // The first (only) cell metadata record: the dynamic-array property.
    if (dynamicArray) out += " cm=\"1\"";
}

}  // namespace

SheetRows collectSheetRows(const SheetCells* cells, const JsonValue* rowData) {
    SheetRows out;
    if (cells) {
        out.rows.reserve(cells->rows.size());
        for (const RowText& row : cells->rows) out.rows.push_back({row.row, row.text, nullptr});
        out.extent = cells->extent;
        out.cellCount = cells->cellCount;
    }
    if (rowData && rowData->IsObject()) {
        for (auto it = rowData->MemberBegin(); it != rowData->MemberEnd(); ++it) {
            const auto row = indexKey(keyOf(it->name), kMaxRows);
            if (!row) continue;
            RowEntry entry;
            entry.row = static_cast<std::int32_t>(*row);
            entry.record = &it->value;
            out.rows.push_back(entry);
            // Only the row bounds grow here; a sheet with row records but no contributing cells
            // keeps its column bounds at -1.
            out.extent.addRow(*row);
        }
    }
    // Merge the two sources into one entry per row, ascending; the first record of a row wins.
    std::stable_sort(out.rows.begin(), out.rows.end(), [](const RowEntry& a, const RowEntry& b) { return a.row < b.row; });
    // Compacts in place: `kept` never passes `i`, so no entry is overwritten before it is read.
    // Cell rows 4 and 1 plus a record for row 1 sort to 1, 1, 4 and end as two entries, the first
    // holding both cells and record.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
        if (kept > 0 && out.rows[kept - 1].row == out.rows[i].row) {
            RowEntry& into = out.rows[kept - 1];
            if (into.cells.empty()) into.cells = out.rows[i].cells;
            if (!into.record) into.record = out.rows[i].record;
            continue;
        }
        out.rows[kept++] = out.rows[i];
    }
    out.rows.resize(kept);
    return out;
}

// Row bounds 2 to 4 without columns give "A3:A5".
std::string dimensionRef(const Extent& extent) {
    if (extent.firstRow < 0) return "A1";
    const long long firstColumn = extent.firstColumn < 0 ? 0 : extent.firstColumn;
    const long long lastColumn = extent.lastColumn < 0 ? 0 : extent.lastColumn;
    std::string ref;
    appendCellRef(ref, extent.firstRow, firstColumn);
    ref.push_back(':');
    appendCellRef(ref, extent.lastRow, lastColumn);
    return ref;
}

void appendCellXml(std::string& out, const JsonValue& cell, std::string_view rowText, std::int32_t column,
                   CellWriter& writer) {
    const CellFields fields = cellFieldsOf(cell);
    const CellContent content = cellContentOf(fields, writer.scratch);
    const std::string_view formula = formulaOf(fields);
    // A dynamic array's anchor is written as an array formula over its spill range, marked by its
    // cell metadata; the cells it spilled into are plain values.
    const std::string_view spillRef = formula.empty() ? std::string_view{} : spillRefOf(fields);
    // A spill range takes precedence over a stored array range.
    const std::string_view arrayRef = spillRef.empty() ? arrayRefOf(fields) : spillRef;
    const bool dynamic = !spillRef.empty();
    if (dynamic) {
        writer.dynamicArrays = true;
        // The parsed range serves only to spot spilled errors; the formula is written with the
        // reference text whether or not it parses.
        if (const std::optional<CellRange> range = parseRangeA1(spillRef); range && writer.spills.size() < kMaxSpillsKept) {
            writer.spills.push_back(*range);
        }
    }
    const int xf = fields.s ? resolveStyle(writer.styles, fields.s) : 0;
    // Runs before the switch, so links are gathered even from a cell that produces no element.
    if (fields.p && writer.links) collectCellLinks(fields.p, writer.row, column, *writer.links);

    switch (content.kind) {
        // A formula without a result gets no `<v>`, and a blank cell is written only to carry its
        // style.
        case CellKind::Empty:
            if (!formula.empty()) {
                appendCellStart(out, rowText, column, xf, dynamic);
                out.push_back('>');
                appendFormula(out, formula, arrayRef);
                out += "</c>";
            } else if (xf > 0) {
                appendCellStart(out, rowText, column, xf, dynamic);
                out += "/>";
            }
            return;
        case CellKind::Text: {
            // A formula's error result is written as the error it is, so readers see an error; so is one
            // a dynamic array spilled.
            if ((!formula.empty() || insideSpill(writer, column)) && isErrorLiteral(content.text)) {
                appendCellStart(out, rowText, column, xf, dynamic);
                out += " t=\"e\">";
                appendFormula(out, formula, arrayRef);
                out += "<v>";
                // Needs no escaping: the text equals one of the fixed error literals, none of
                // which holds a markup character.
                out += content.text;
                out += "</v></c>";
                return;
            }
            // A formula's text result is a formula string (t="str"), the form readers take a cached result
            // from; an inline string beside a formula is not read as one.
            if (!formula.empty()) {
                appendCellStart(out, rowText, column, xf, dynamic);
                out += " t=\"str\">";
                appendFormula(out, formula, arrayRef);
                out += "<v>";
                appendXmlEscape(out, content.text);
                out += "</v></c>";
                return;
            }
            // Only cells without a formula get here. An index of -1 falls back to the plain text
            // inline, without its run formatting.
            const int shared = fields.runs ? writer.strings.indexOf(fields, content) : -1;
            appendCellStart(out, rowText, column, xf, dynamic);
            if (shared >= 0) {
                out += " t=\"s\">";
                appendFormula(out, formula, arrayRef);
                out += "<v>";
                appendInt(out, shared);
                out += "</v></c>";
            } else {
                out += " t=\"inlineStr\">";
                appendFormula(out, formula, arrayRef);
                // Without `preserve`, readers may drop leading and trailing spaces.
                out += "<is><t xml:space=\"preserve\">";
                appendXmlEscape(out, content.text);
                out += "</t></is></c>";
            }
            return;
        }
        case CellKind::Boolean:
            appendCellStart(out, rowText, column, xf, dynamic);
            out += " t=\"b\">";
            appendFormula(out, formula, arrayRef);
            out += content.flag ? "<v>1</v></c>" : "<v>0</v></c>";
            return;
        case CellKind::Number:
            appendCellStart(out, rowText, column, xf, dynamic);
            out.push_back('>');
            appendFormula(out, formula, arrayRef);
            out += "<v>";
            appendDecimal(out, content.number);
            out += "</v></c>";
            return;
        case CellKind::Unconvertible:
            appendCellStart(out, rowText, column, xf, dynamic);
            out += " t=\"inlineStr\">";
            appendFormula(out, formula, arrayRef);
            out += "<is><t>";
            appendXmlEscape(out, content.text);
            out += "</t></is></c>";
            return;
    }
}

void appendSheetDataXml(std::string& out, const SheetRows& rows, CellWriter& writer) {
    if (rows.rows.empty()) {
        out += "<sheetData/>";
        return;
    }
    out += "<sheetData>";
    // Ranges belong to one sheet; kept over to the next, they would turn plain text such as "#N/A"
    // into errors there.
    writer.spills.clear();
    char rowText[16];
    for (const RowEntry& row : rows.rows) {
        const auto end = std::to_chars(rowText, rowText + sizeof rowText, row.row + 1).ptr;
        const std::string_view number(rowText, static_cast<std::size_t>(end - rowText));
        out += "<row r=\"";
        out += number;
        out.push_back('"');
        appendRowAttributes(out, row.record);
        // Marks the spot before the closing bracket, to tell later whether any cell was written.
        const std::size_t openEnd = out.size();
        out.push_back('>');
        const JsonValue* cells = nullptr;
        if (!row.cells.empty()) {
            RowDom& dom = *writer.rowDom;
            // The document lets go of its values before the pool that holds them is cleared. This
            // also ends the life of the previous row's cell pointers, which are rebuilt below
            // before use.
            dom.doc.SetNull();
            dom.pool.Clear();
            parseRowJson(dom.doc, row.cells);
            cells = &dom.doc;
        }
        sortedColumns(cells, writer.columns);
        writer.row = row.row;
        for (const auto& [column, cell] : writer.columns) appendCellXml(out, *cell, number, column, writer);
        // Nothing followed the bracket, so `<row r="3">` becomes `<row r="3"/>`.
        if (out.size() == openEnd + 1) {
            out.back() = '/';
            out.push_back('>');
        } else {
            out += "</row>";
        }
        // Draining waits until the row is closed because `openEnd` is an offset into `out`. A
        // single long row can therefore exceed the threshold, and whatever follows the last drain
        // stays in `out` for the caller.
        if (writer.drain && out.size() >= kDrainBytes) writer.drain(out);
    }
    out += "</sheetData>";
}

}  // namespace tovals::xlsxwrite
