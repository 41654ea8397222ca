#pragma once
// The number format a formula's result shows in a cell of General format: a date for DATE and TODAY, a
// time for TIME, a date and time for NOW, currency for PMT and its kin, and for a reference, + or -,
// SUM, MIN, MAX, AVERAGE, IF and IFERROR the date, time, percent or currency format of the first cell
// they read that has one. Asked only for the cells an answer carries, so formulas cost nothing for it.
#include <optional>
#include <string>
#include <string_view>

#include "calc/workbook/cell_store.h"

namespace tovals::calc::workbook {

inline constexpr std::string_view kResultDateFormat = "m/d/yyyy";
inline constexpr std::string_view kResultTimeFormat = "h:mm AM/PM";
inline constexpr std::string_view kResultDateTimeFormat = "m/d/yyyy h:mm";
inline constexpr std::string_view kResultCurrencyFormat = "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)";

// What a format code shows, as far as a result's format goes.
enum class FormatFamily { General, Date, Time, Percent, Currency, Other };
FormatFamily formatFamily(std::string_view code);

// The format the result of the formula in the cell takes, when the cell has none of its own and the
// result is a number; nothing otherwise.
std::optional<std::string> resultFormat(const Store& store, int sheet, int row, int column);

}  // namespace tovals::calc::workbook
