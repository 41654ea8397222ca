#pragma once
// Helpers for the writer tests: build a package from snapshot text and read its parts back with the
// archive reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tovals/error.h"
#include "tovals/package/zip_reader.h"
#include "tovals/xlsx/xlsx.h"

namespace tovals::testing {

using Package = std::vector<std::uint8_t>;

inline Package buildPackage(std::string_view json) { return buildXlsx(json); }

// The part's text; fails the test when the part is missing.
inline std::string partText(const Package& package, std::string_view name) {
    const ZipArchive zip = openZip(package);
    const auto text = readPartText(zip, name);
    if (!text) {
        ADD_FAILURE() << "missing part " << name;
        return {};
    }
    return *text;
}

inline std::vector<std::string> entryNames(const Package& package) {
    std::vector<std::string> names;
    for (const ZipEntryInfo& entry : openZip(package).entries) names.push_back(entry.name);
    return names;
}

// A workbook of one sheet "S" with the given sheet fields (the text inside the sheet's braces).
inline std::string oneSheet(std::string_view sheetFields, std::string_view workbookFields = "") {
    std::string json = "{";
    json += workbookFields;
    if (!workbookFields.empty()) json += ",";
    json += R"("sheetOrder":["s1"],"sheets":{"s1":{"id":"s1","name":"S")";
    if (!sheetFields.empty()) json += ",";
    json += sheetFields;
    json += "}}}";
    return json;
}

inline std::string sheetXml(std::string_view sheetFields, std::string_view workbookFields = "") {
    return partText(buildPackage(oneSheet(sheetFields, workbookFields)), "xl/worksheets/sheet1.xml");
}

inline std::string stylesXml(std::string_view sheetFields, std::string_view workbookFields = "") {
    return partText(buildPackage(oneSheet(sheetFields, workbookFields)), "xl/styles.xml");
}

// The text between the first `open` and the following `close`, both excluded; "" when absent.
inline std::string between(const std::string& text, std::string_view open, std::string_view close) {
    const auto start = text.find(open);
    if (start == std::string::npos) return {};
    const auto from = start + open.size();
    const auto end = text.find(close, from);
    return end == std::string::npos ? std::string() : text.substr(from, end - from);
}

inline bool contains(const std::string& text, std::string_view piece) { return text.find(piece) != std::string::npos; }

}  // namespace tovals::testing
