#pragma once
// Chart parts: a chart read from a file and not changed since goes back as it came, with the parts it
// names; any other chart is written from its payload as a real chart of its kind over its cells, with
// the cells' values cached so that other programs draw it before they recompute anything.
#include <string>
#include <vector>

#include "xlsx/write/package_plan.h"
#include "xlsx/write/snapshot_json.h"

namespace tovals::xlsxwrite {

// A part a kept chart names (its style, colours, embedded workbook, ...), under its new name.
struct ChartRelatedPart {
    std::string path;  // "xl/charts/chart{m}_{i}.{ext}"
    std::string contentType;
    std::string bytes;
};

struct ChartPart {
    std::string xml;
    std::string relationshipsXml;  // empty when the chart names no other part
    std::vector<ChartRelatedPart> related;
};

// Where a chart's cells come from: the snapshot and its planned sheets.
struct ChartCellSource {
    const SnapshotDom& dom;
    const std::vector<PlannedSheet>& sheets;
};

// Chart part m for a chart record on `owner`. The payload's `original` is written back when its text
// still reads as the payload's kind, title and data block and everything it names can be written;
// otherwise the chart is built from `chartType`, `title`, `range` and `sheetName` (the owner's sheet
// when empty or unknown). A record without a usable payload gives an empty bar chart.
ChartPart buildChartPart(const JsonValue& record, int m, const PlannedSheet& owner, const ChartCellSource& cells);

}  // namespace tovals::xlsxwrite
