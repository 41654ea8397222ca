#pragma once
// What one cell record holds, read once per cell: its fields and the value it is written with.
#include <string>
#include <string_view>

#include "xlsx/write/snapshot_json.h"

namespace tovals::xlsxwrite {

struct CellFields {
    const JsonValue* v = nullptr;
    const JsonValue* t = nullptr;
    const JsonValue* s = nullptr;
    const JsonValue* f = nullptr;
    const JsonValue* p = nullptr;
    const JsonValue* runs = nullptr;  // _xlsxRuns
    const JsonValue* arrayRef = nullptr;  // the range an array formula was entered over
    const JsonValue* spillRef = nullptr;  // the range a dynamic array formula spilled over
};

// One pass over the record's members; a record that is not an object has no fields.
CellFields cellFieldsOf(const JsonValue& cell);

enum class CellKind { Empty, Text, Boolean, Number, Unconvertible };

struct CellContent {
    CellKind kind = CellKind::Empty;
    std::string_view text;  // Text and Unconvertible: the text written
    double number = 0;      // Number
    bool flag = false;      // Boolean
};

// The value as it is written: by `t` (1 and 4 text, 2 number, 3 boolean), else by the JSON type of
// `v`. Without a value, the plain text of the rich-text document `p` stands in. `scratch` holds text
// made from a number; it must outlive the result.
CellContent cellContentOf(const CellFields& fields, std::string& scratch);

// The formula text without its leading "="; empty when the cell has none.
std::string_view formulaOf(const CellFields& fields);

// The range of an array formula ("D2:D4"), when it is one written as A1 text; empty otherwise.
std::string_view arrayRefOf(const CellFields& fields);
// The same for the spill range of a dynamic array formula.
std::string_view spillRefOf(const CellFields& fields);

// The style reference counts when it is a non-empty text or an object.
bool hasStyleReference(const CellFields& fields);

// The cell's `_xlsxRuns` when they may be written: a string cell whose runs are a non-empty list of
// records with text that, joined, spell the written text. Otherwise nullptr (the runs are stale).
const JsonValue* usableRuns(const CellFields& fields, const CellContent& content);

}  // namespace tovals::xlsxwrite
