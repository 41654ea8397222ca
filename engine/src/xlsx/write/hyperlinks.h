#pragma once
// Cell hyperlinks: the `<hyperlinks>` element and the external targets the sheet's relationships carry.
#include <string>
#include <string_view>
#include <vector>

#include "xlsx/write/snapshot_json.h"

namespace tovals::xlsxwrite {

struct HyperlinkEntry {
    long long row = 0;
    long long column = 0;
    std::string target;  // the url of an external link, the location of an internal one (owned: a cell's
                         // links outlive the row record they were read from)
    bool external = true;
};

// A link into the workbook: letters or underscores, then word characters or dots, then "!" (Sheet2!A1).
bool isInternalLink(std::string_view url);

// The records of a sheet's `hyperlinks` list; a record without a usable cell or target is skipped.
// A record without `external` is classified by its url.
std::vector<HyperlinkEntry> hyperlinkEntriesOf(const JsonValue* list);

// The links of one cell's rich-text document (`p.body.customRanges` entries with a non-empty url).
void collectCellLinks(const JsonValue* p, long long row, long long column, std::vector<HyperlinkEntry>& out);

// Sorts the links by row then column (a cell's links keep their order) and writes `<hyperlinks>`;
// external links take rId1, rId2, ... in that order and their targets are appended to `externalTargets`.
void appendHyperlinks(std::string& out, std::vector<HyperlinkEntry>& links, std::vector<std::string>& externalTargets);

}  // namespace tovals::xlsxwrite
