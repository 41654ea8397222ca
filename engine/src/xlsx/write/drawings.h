#pragma once
// Drawing parts: the pictures and charts of each sheet, their relationships, the chart parts and the
// package's media files.
#include <string>
#include <vector>

#include "xlsx/write/charts.h"
#include "xlsx/write/drawing_media.h"
#include "xlsx/write/package_plan.h"

namespace tovals::xlsxwrite {

struct DrawingPart {
    int number = 0;  // n of "drawing{n}.xml"
    std::string xml;
    std::string relationshipsXml;
};

struct DrawingParts {
    std::vector<DrawingPart> parts;  // by ascending n
    std::vector<ChartPart> charts;   // chart{m}.xml is charts[m - 1]
    MediaBag media;
};

// From the workbook's `tovalsDrawings` (workbook id -> sheet id -> records): the lists of the
// planned sheets, a later workbook's list replacing an earlier one for the same sheet, in the map's
// order. Sets `drawingPart` on each sheet that gets a part; a sheet none of whose records can be
// written (pictures that are not base64 data URLs) gets none.
// The charts take their cached values from `dom`'s cells.
DrawingParts buildDrawingParts(const JsonValue* drawingsMap, std::vector<PlannedSheet>& sheets, const SnapshotDom& dom);

}  // namespace tovals::xlsxwrite
