#pragma once
// A sheet's drawing part into drawing records: pictures with their media as data URLs, charts with the
// kind, title and data block their chart part names, and that part itself when it can be written back
// as it came.
#include <string>
#include <string_view>

#include "xlsx/read/drawing_media.h"
#include "xlsx/read/random_ids.h"

namespace tovals::xlsxread {

struct DrawingReadContext {
  const PartReader& parts;
  MediaCache& media;
  RandomIds& ids;
  std::string_view workbookId;
  std::string_view sheetId;
};

// The JSON list of the part's records, in anchor order; the empty text when none reads. Shapes,
// connectors, groups, absolutely placed pictures and pictures whose media is missing give no record;
// an absolutely placed chart (a chart sheet's) is placed from A1.
std::string drawingRecordsJson(std::string_view drawingXml, std::string_view drawingPath, DrawingReadContext& context);

}  // namespace tovals::xlsxread
