#pragma once
// The shared-string table, used only for imported rich text whose runs still spell the cell's text.
#include <string>
#include <unordered_map>
#include <vector>

#include "xlsx/write/cell_value.h"
#include "xlsx/write/snapshot_json.h"

namespace tovals::xlsxwrite {

// Filled while the sheets are written: a rich-text cell's runs get the index of the first equal run list,
// in the order the cells are written.
class SharedStringTable {
public:
    // The index of the cell's runs, or -1 when they may not be written (see usableRuns).
    int indexOf(const CellFields& fields, const CellContent& content);

    bool empty() const { return items_.empty(); }
    // "xl/sharedStrings.xml"; only called when the table has entries.
    std::string xml() const;

private:
    std::vector<std::string> items_;                  // each entry's <si> element, by index
    std::unordered_map<std::string, int> indexByKey_;  // run list key -> index
    long long references_ = 0;
};

// The run properties element written for a stored `rPr`: the stored element when it is a well-formed
// run-properties element, or one made from the legacy attribute form (` b="1" sz="11"`); "" when it
// is neither, so a damaged value costs the run's formatting and never the file.
std::string runPropertiesXml(std::string_view stored);

}  // namespace tovals::xlsxwrite
