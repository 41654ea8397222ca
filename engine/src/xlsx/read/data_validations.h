#pragma once
// <dataValidations> of a worksheet (the main element and the one inside <extLst>, whose formulas sit
// in <xm:f> and ranges in <xm:sqref>) into the validation module's rule list, in the form its
// resource entry stores: literal lists stay quoted as in the file, error styles are names.
#include <cstddef>
#include <string>
#include <vector>

#include "text/xml_scan.h"
#include "xlsx/read/random_ids.h"

namespace tovals::xlsxread {

// The JSON list of rules, in document order; the empty text when no rule reads. A rule of a kind
// the program does not check, without a readable range, with an unknown operator or without the
// formulas its kind needs is left out; so is everything past the per-sheet range limit.
std::string dataValidationsJson(const std::vector<XmlElement>& blocks, RandomIds& ids);

// Ranges one sheet's rules may cover together; rules beyond it are dropped.
std::size_t maxValidationRangesPerSheet();

}  // namespace tovals::xlsxread
