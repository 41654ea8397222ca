#pragma once
// A sheet's drawing part into drawing records: pictures with their media as data URLs, charts as
// placeholders at their anchor (the chart part itself is not read).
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

// The JSON list of the part's records, in anchor order; the empty text when none reads. Absolute
// anchors, shapes, connectors, groups and pictures whose media is missing give no record.
std::string drawingRecordsJson(std::string_view drawingXml, std::string_view drawingPath, DrawingReadContext& context);

}  // namespace tovals::xlsxread
