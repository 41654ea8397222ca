#pragma once
// Tiny workbooks built in memory from XML strings, and their import parsed back for checking.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tovals/package/zip_writer.h"
#include "tovals/xlsx/xlsx.h"

namespace tovals::readtest {

using Parts = std::map<std::string, std::string>;

inline constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The shared corpus's workbooks in name order; empty when the corpus is not there.
inline std::vector<std::filesystem::path> corpusWorkbooks() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(TOVALS_SHARED_DIR "/corpus") / "xlsx", ec)) {
    if (entry.path().extension() == ".xlsx") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

inline std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> makeArchive(const Parts& parts) {
  std::vector<ZipEntry> entries;
  for (const auto& [name, text] : parts) entries.push_back(compressZipEntry(name, std::string_view(text)));
  return assembleZip(entries);
}

inline std::string workbookXml(const std::string& sheetElements, const std::string& extra = "") {
  return std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">" +
         extra + "<sheets>" + sheetElements + "</sheets></workbook>";
}

inline std::string relsXml(const std::vector<std::pair<std::string, std::string>>& idToTarget) {
  std::string xml =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, target] : idToTarget) {
    xml += "<Relationship Id=\"" + id + "\" Type=\"" + kRelNs + "/worksheet\" Target=\"" + target + "\"/>";
  }
  return xml + "</Relationships>";
}

inline std::string worksheetXml(const std::string& children) {
  return std::string("<worksheet xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">" + children + "</worksheet>";
}

// A one-sheet workbook ("Sheet1") whose worksheet holds `children`; `extra` parts are added or replace.
inline Parts oneSheet(const std::string& children, const Parts& extra = {}) {
  Parts parts = {
      {"xl/workbook.xml", workbookXml("<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>")},
      {"xl/_rels/workbook.xml.rels", relsXml({{"rId1", "worksheets/sheet1.xml"}})},
      {"xl/worksheets/sheet1.xml", worksheetXml(children)},
  };
  for (const auto& [name, text] : extra) parts[name] = text;
  return parts;
}

inline rapidjson::Document importParts(const Parts& parts, const std::string& fileName = "Book.xlsx") {
  const std::string json = importXlsx(makeArchive(parts), fileName);
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  EXPECT_FALSE(doc.HasParseError()) << json;
  return doc;
}

// The first sheet of an imported workbook.
inline const rapidjson::Value& firstSheet(const rapidjson::Document& doc) {
  const std::string id = doc["sheetOrder"][0].GetString();
  return doc["sheets"][id.c_str()];
}

inline const rapidjson::Value* cellAt(const rapidjson::Value& sheet, int row, int col) {
  const std::string r = std::to_string(row), c = std::to_string(col);
  const auto& cells = sheet["cellData"];
  if (!cells.HasMember(r.c_str())) return nullptr;
  const auto& rowObj = cells[r.c_str()];
  return rowObj.HasMember(c.c_str()) ? &rowObj[c.c_str()] : nullptr;
}

// Compact JSON text of a value, for comparing whole records at once.
inline std::string jsonText(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return buffer.GetString();
}

}  // namespace tovals::readtest
