// importXlsx: the archive's workbook, styles, strings and sheets read into the snapshot JSON.
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "json/json_writer.h"
#include "package/huge_pages.h"
#include "tovals/error.h"
#include "tovals/package/zip_reader.h"
#include "tovals/xlsx/xlsx.h"
#include "xlsx/read/cell_metadata.h"
#include "xlsx/read/document_properties.h"
#include "xlsx/read/import_options.h"
#include "xlsx/read/package.h"
#include "package/relationships.h"
#include "xlsx/read/rich_text.h"
#include "xlsx/read/shared_strings.h"
#include "xlsx/read/sheet_data.h"
#include "xlsx/read/sheet_features.h"
#include "xlsx/read/styles.h"
#include "xlsx/read/theme.h"
#include "xlsx/read/workbook.h"
#include "xlsx/read/worksheet.h"

namespace tovals {
namespace {

using namespace xlsxread;

// Password-protected workbooks are stored as compound documents, not ZIP archives.
bool isCompoundDocument(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (bytes.size() < 8) return false;
  for (int i = 0; i < 8; ++i) {
    if (bytes[i] != kSignature[i]) return false;
  }
  return true;
}

// The workbook part: the usual path, else wherever the package's root relationship points.
std::string locateWorkbook(const PartReader& parts) {
  const std::string usual = "xl/workbook.xml";
  if (parts.has(usual)) return usual;
  if (const std::optional<std::string> rootRels = parts.text("_rels/.rels")) {
    const std::vector<Relationship> rels = parseRelationships(*rootRels);
    if (const Relationship* office = findRelationshipOfKind(rels, "officeDocument")) {
      const std::string path = resolvePartPath("", office->target);
      if (const std::optional<std::string> found = parts.locate(path)) return *found;
    }
  }
  throw EngineError("importXlsx: missing xl/workbook.xml");
}

// A workbook-level part at its usual path, else through the workbook's relationship of that kind.
std::optional<std::string> readWorkbookPart(const PartReader& parts, std::string_view base, std::string_view usual,
                                            const std::vector<Relationship>& rels, std::string_view kind) {
  std::optional<std::string> text = parts.text(std::string(base) + "/" + std::string(usual));
  if (text) return text;
  if (const Relationship* rel = findRelationshipOfKind(rels, kind)) return parts.text(resolvePartPath(base, rel->target));
  return std::nullopt;
}

struct SheetToRead {
  std::string id;
  std::string path;
  const SheetMeta* meta;
  bool chartSheet = false;
};

std::string importArchive(std::span<const std::uint8_t> bytes, std::string_view fileName, const ImportOptions& options,
                          const std::function<void(std::string_view)>* emit) {
  if (isCompoundDocument(bytes)) {
    throw EngineError(
        "importXlsx: the file is encrypted (password-protected) or an old binary workbook, not an XLSX archive");
  }
  const ZipArchive zip = openZip(bytes);
  const PartReader parts(zip);

  const std::string workbookPath = locateWorkbook(parts);
  const std::string base(partFolder(workbookPath));
  const std::optional<std::string> workbookXml = parts.text(workbookPath);
  if (!workbookXml) throw EngineError("importXlsx: missing xl/workbook.xml");
  const std::string relsPath = relationshipsPathFor(workbookPath);
  const std::optional<std::string> relsXml = parts.text(relsPath);
  if (!relsXml) throw EngineError("importXlsx: missing " + relsPath);
  const std::vector<Relationship> rels = parseRelationships(*relsXml);
  const WorkbookInfo workbook = parseWorkbookXml(*workbookXml);

  ThemeColors theme;
  if (const std::optional<std::string> xml = readWorkbookPart(parts, base, "theme/theme1.xml", rels, "theme")) {
    theme = parseThemeColors(*xml);
  }
  ParsedStyles styles;
  if (const std::optional<std::string> xml = readWorkbookPart(parts, base, "styles.xml", rels, "styles")) {
    styles = parseStylesXml(*xml, theme);
  }
  std::vector<SharedString> sharedStrings;
  if (const std::optional<std::string> xml =
          readWorkbookPart(parts, base, "sharedStrings.xml", rels, "sharedStrings")) {
    sharedStrings = parseSharedStrings(*xml, theme);
  }
  std::vector<bool> styleKept(styles.cellXfs.size());
  for (std::size_t i = 0; i < styles.cellXfs.size(); ++i) styleKept[i] = !styles.cellXfs[i].empty();

  // Sheets whose relationship or part is missing are left out; the others keep their position
  // in the list, so their ids do not depend on what was skipped.
  std::vector<SheetToRead> sheets;
  std::uint64_t sheetBytes = 0;
  // Looked up once per sheet: a search per sheet made a workbook declaring 100,000 sheets take minutes.
  // A repeated Id keeps its last target, as findRelationship does.
  std::unordered_map<std::string_view, const Relationship*> relById;
  relById.reserve(rels.size());
  for (const Relationship& rel : rels) relById[rel.id] = &rel;
  // Ids are hashes of name and position, and two sheets' hashes can meet (two of 5,000 sheets did): the
  // later one gets a suffix, or the snapshot would hold one sheet under both.
  std::unordered_set<std::string> issuedIds;
  const auto uniqueId = [&](std::string id) {
    if (issuedIds.insert(id).second) return id;
    for (int n = 2;; ++n) {
      std::string next = id + "-" + std::to_string(n);
      if (issuedIds.insert(next).second) return next;
    }
  };
  for (std::size_t p = 0; p < workbook.sheets.size(); ++p) {
    const SheetMeta& meta = workbook.sheets[p];
    const auto found = relById.find(meta.rId);
    if (found == relById.end()) continue;
    const Relationship* rel = found->second;
    const std::optional<std::string> path = parts.locate(resolvePartPath(base, rel->target));
    if (!path) continue;
    sheetBytes += findZipEntry(zip, *path)->size;
    sheets.push_back({uniqueId(sheetIdFor(meta.name, static_cast<long long>(p))), *path, &meta,
                      relationshipKind(rel->type) == "chartsheet"});
  }

  std::string out;
  std::optional<JsonWriter> writer;
  if (emit) {
    // Handed out a piece at a time: one piece's room, reused.
    out.reserve(options.pieceSize + 65536);
    writer.emplace(out, options.pieceSize, *emit);
  } else {
    // Snapshot text is rarely larger than the sheet XML it comes from; pages never written are never
    // touched, so a generous reserve costs no memory but saves copying the whole text on growth.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(sheetBytes + (sheetBytes >> 3), 2 * maxPartSize())) +
                65536);
    adviseHugePages(out.data(), out.capacity());
    writer.emplace(out);
  }
  JsonWriter& json = *writer;
  json.beginObject();
  const std::string workbookId = "workbook-" + slug(fileName);
  json.key("id");
  json.string(workbookId);
  json.key("name");
  json.string(stripExt(fileName));
  json.key("appVersion");
  json.string("1.0.0");
  if (workbook.date1904) {
    json.key("date1904");
    json.boolean(true);
  }
  if (workbook.iteration.present) {
    json.key("calcPr");
    json.beginObject();
    json.key("iterate");
    json.boolean(workbook.iteration.iterate);
    if (workbook.iteration.count) {
      json.key("iterateCount");
      json.number(static_cast<double>(*workbook.iteration.count));
    }
    if (workbook.iteration.delta) {
      json.key("iterateDelta");
      json.number(*workbook.iteration.delta);
    }
    json.endObject();
  }
  writeDocumentProperties(json, parts);
  json.key("sheetOrder");
  json.beginArray();
  for (const SheetToRead& sheet : sheets) json.string(sheet.id);
  json.endArray();

  RichTextIds richTextIds = options.idSeed ? RichTextIds(options.idSeed) : RichTextIds();
  std::vector<bool> dynamicArrays;
  if (const std::optional<std::string> xml = readWorkbookPart(parts, base, "metadata.xml", rels, "sheetMetadata")) {
    dynamicArrays = dynamicArrayRecords(*xml);
  }
  const CellReadContext context{sharedStrings, styles, styleKept, richTextIds, workbook.date1904, options.groupFormulas, &dynamicArrays};
  MediaCache media(parts, maxPictureBytes(), maxWorkbookMediaText());
  RandomIds drawingIds = options.idSeed ? RandomIds(options.idSeed + 1) : RandomIds();
  FeatureReadContext featureContext{parts, styles.dxfs, media, drawingIds, workbookId};
  WorkbookFeatures features;
  json.key("sheets");
  json.beginObject();
  for (const SheetToRead& sheet : sheets) {
    // The sheet XML is the bulk of a workbook: read through a window, it is never held whole.
    std::optional<std::string> whole;
    std::optional<PartTextWindow> window;
    if (options.sheetWindow == 0) {
      whole = parts.text(sheet.path);
      window.emplace(whole ? std::string_view(*whole) : std::string_view());
    } else {
      window = parts.window(sheet.path, options.sheetWindow);
      if (!window) window.emplace(std::string_view());
    }
    json.key(sheet.id);
    const SheetInput input{sheet.id, sheet.meta->name, sheet.meta->hidden, sheet.meta->tabColor, sheet.meta->veryHidden};
    std::string elementText;  // the feature elements view into it until they are written
    SheetFeatureElements elements;
    readWorksheet(*window, input, context, json, elementText, elements);
    writeSheetFeatures(json, elements, sheet.id, sheet.path, featureContext, features);
    // Kept so the sheet is saved as a chart sheet again.
    if (sheet.chartSheet) {
      json.key("chartSheet");
      json.boolean(true);
    }
    json.endObject();
  }
  json.endObject();

  json.key("styles");
  json.beginObject();
  for (std::size_t i = 0; i < styles.cellXfs.size(); ++i) {
    json.key(static_cast<long long>(i));
    writeStyleJson(json, styles.cellXfs[i]);
  }
  json.endObject();
  writeWorkbookFeatures(json, features, *workbookXml, workbookId);
  json.endObject();
  json.flush();
  return out;
}

}  // namespace

namespace xlsxread {

std::string importXlsxWith(std::span<const std::uint8_t> bytes, std::string_view fileName,
                           const ImportOptions& options, const std::function<void(std::string_view)>* emit) {
  try {
    return importArchive(bytes, fileName, options, emit);
  } catch (const std::bad_alloc&) {
    throw EngineError("importXlsx: not enough memory to read this workbook");
  } catch (const std::length_error&) {
    throw EngineError("importXlsx: not enough memory to read this workbook");
  }
}

}  // namespace xlsxread

std::string importXlsx(std::span<const std::uint8_t> bytes, std::string_view fileName) {
  return importXlsxWith(bytes, fileName, ImportOptions{}, nullptr);
}

void importXlsx(std::span<const std::uint8_t> bytes, std::string_view fileName,
                const std::function<void(std::string_view)>& emit) {
  importXlsxWith(bytes, fileName, ImportOptions{}, &emit);
}

}  // namespace tovals
