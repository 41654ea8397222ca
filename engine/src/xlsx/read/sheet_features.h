#pragma once
// The feature elements of a worksheet (conditional formats, validations, auto-filter, hyperlinks,
// protection, tables) and the parts its relationships lead to (comments, tables, drawing), written
// into the sheet's JSON; filters, rules and drawings are also gathered for the workbook-level keys,
// validations only there (a save rebuilds the sheet's list from the resources entry).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json_writer.h"
#include "text/xml_scan.h"
#include "xlsx/read/differential_formats.h"
#include "xlsx/read/drawing_media.h"
#include "xlsx/read/package.h"
#include "xlsx/read/random_ids.h"

namespace tovals::xlsxread {

// Views into the worksheet text; it must outlive them.
struct SheetFeatureElements {
  std::vector<XmlElement> conditionalFormats;
  std::vector<XmlElement> conditionalFormatExtensions;  // x14:conditionalFormatting of the extension list
  std::vector<XmlElement> dataValidations;  // main form first, then the extension form's blocks
  std::optional<XmlElement> autoFilter;
  std::vector<XmlElement> hyperlinkBlocks;
  std::optional<XmlElement> sheetProtection;
  std::vector<std::string_view> tablePartIds;  // relationship ids, document order
};

// Keeps `element` when it is one of the feature elements (a direct child of the worksheet root).
void collectFeatureElement(const XmlElement& element, SheetFeatureElements& found);

// What the workbook-level keys need from every sheet: sheet id -> JSON text.
struct WorkbookFeatures {
  std::vector<std::pair<std::string, std::string>> filters;
  std::vector<std::pair<std::string, std::string>> conditionalFormats;
  std::vector<std::pair<std::string, std::string>> dataValidations;
  std::vector<std::pair<std::string, std::string>> drawings;
};

struct FeatureReadContext {
  const PartReader& parts;
  const std::vector<DifferentialFormat>& dxfs;
  MediaCache& media;
  RandomIds& ids;
  std::string_view workbookId;
};

// Writes the sheet's feature keys into its open JSON object.
void writeSheetFeatures(JsonWriter& out, const SheetFeatureElements& found, std::string_view sheetId,
                        std::string_view sheetPath, FeatureReadContext& context, WorkbookFeatures& gathered);

// The workbook's "resources", "definedNames" and "tovalsDrawings" keys, each only when it holds something.
void writeWorkbookFeatures(JsonWriter& out, const WorkbookFeatures& gathered, std::string_view workbookXml,
                           std::string_view workbookId);

// Media limits: the bytes of one picture, and the data URL text of all pictures of a workbook together.
std::uint64_t maxPictureBytes();
std::uint64_t maxWorkbookMediaText();

}  // namespace tovals::xlsxread
