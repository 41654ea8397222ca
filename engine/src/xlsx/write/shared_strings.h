#pragma once
// The shared-string table, used only for imported rich text whose runs still spell the cell's text.
#include <string>
#include <unordered_map>
#include <vector>

#include "xlsx/write/cell_value.h"
#include "xlsx/write/snapshot_json.h"

namespace tovals::xlsxwrite {

struct SharedStringCache {
    std::vector<const JsonValue*> entries;                   // run lists, by index
    std::unordered_map<std::string, int> indexByKey;         // run list key -> index
    std::unordered_map<const JsonValue*, int> indexByCell;   // cell record -> index
    long long references = 0;
};

// The pre-pass: every written cell with usable runs, sheets in the key order of `sheets`, rows and
// columns ascending. Sheets outside the package (not objects) are not visited.
SharedStringCache populateSharedStringCache(const JsonValue& workbook);

// The cell's index, or -1.
int sharedStringIndex(const SharedStringCache& cache, const JsonValue& cell);

// "xl/sharedStrings.xml"; only called when the cache has entries.
std::string buildSharedStringsXml(const SharedStringCache& cache);

// The run properties element written for a stored `rPr`: the stored element when it is a well-formed
// run-properties element, or one made from the legacy attribute form (` b="1" sz="11"`); "" when it
// is neither, so a damaged value costs the run's formatting and never the file.
std::string runPropertiesXml(std::string_view stored);

}  // namespace tovals::xlsxwrite
