#pragma once
// Names and ids of the workbook read from a Word document: the workbook's id and name from the file
// name, each sheet's tab name from its table's first cell, and the sheet ids.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tovals::docxread {

// Tab names are limited to this many UTF-16 code units by spreadsheet programs.
inline constexpr std::size_t kMaxSheetNameLength = 31;

// Lower-cased, every run outside a-z0-9 one "-", dashes trimmed at both ends, cut to `maxLength`
// characters (0: no cut); empty when nothing is left.
std::string dashedSlug(std::string_view text, std::size_t maxLength = 0);
// "workbook-" + the file name's slug (cut to 40, "doc" when empty).
std::string workbookIdFor(std::string_view fileName);
// The file name cut before its last ".".
std::string workbookNameFor(std::string_view fileName);

// A table's first-cell text made fit for a tab: control characters removed, white space collapsed,
// \ / ? * [ ] : replaced by "_", apostrophes trimmed at the ends, "Sheet" when empty, at most 31
// UTF-16 code units.
std::string sanitizeSheetName(std::string_view raw);

// The names and ids already given in one document.
struct TakenNames {
  std::unordered_set<std::string> names;  // folded to lower case: tab names are compared ignoring case
  std::unordered_set<std::string> ids;
  // The next suffix number to try for a name or an id, so many equal names stay cheap.
  std::unordered_map<std::string, int> nextNameSuffix;
  std::unordered_map<std::string, int> nextIdSuffix;
};

// The name as it is when no sheet bears it yet, else the name followed by " (2)", " (3)", ... with the
// smallest free number; the base is shortened so the result stays within 31 code units.
std::string ensureUniqueName(TakenNames& taken, std::string_view name);

// The name's slug without a cut, or "sheet-" + (sheetsAdded + 1) when that is empty; a taken id gets
// "-2", "-3", ... appended.
std::string uniqueSheetId(TakenNames& taken, std::string_view name, std::size_t sheetsAdded);

// UTF-16 code units of UTF-8 text, and the text cut to at most `units` of them (never inside a
// surrogate pair).
std::size_t utf16Length(std::string_view text);
std::string_view cutToUtf16(std::string_view text, std::size_t units);

}  // namespace tovals::docxread
