#pragma once
// Computed values back into the snapshot: every formula cell gets its `v` and `t`, every cell filled by
// an array formula or a spill its value; the rest of the text is copied as it is.
#include <string>
#include <string_view>
#include <vector>

#include "calc/workbook/cell_store.h"

namespace tovals::calc::workbook {

// The snapshot text `json` (the one the store was loaded from, or a later copy of it) with the store's
// computed values written in. Throws EngineError when the text is not JSON.
std::string writeValuesIntoSnapshot(std::string_view json, const Store& store);

// The values of `cells` as a JSON list of {"sheet": id, "row": r, "column": c, "v": ..., "t": ...}
// (v null for a cell left empty), with "pattern" for a result that takes a number format (a date from
// DATE, say: see result_format.h): what the page applies after a recalculation. The snapshot text never
// gets those formats: files written by others keep such cells General.
std::string cellValuesJson(const Store& store, const std::vector<CellPosition>& cells);

}  // namespace tovals::calc::workbook
