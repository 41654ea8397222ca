#include "xlsx/write/sheet_protection.h"

#include <vector>

#include "xlsx/write/raw_xml.h"

namespace tovals::xlsxwrite {
namespace {

bool isProtectionAttribute(std::string_view name) {
    static constexpr std::string_view kNames[] = {
        "password",    "algorithmName", "hashValue",       "saltValue",   "spinCount",         "sheet",
        "objects",     "scenarios",     "formatCells",     "formatColumns", "formatRows",      "insertColumns",
        "insertRows",  "insertHyperlinks", "deleteColumns", "deleteRows", "selectLockedCells", "sort",
        "autoFilter",  "pivotTables",   "selectUnlockedCells"};
    for (std::string_view known : kNames) {
        if (name == known) return true;
    }
    return false;
}

}  // namespace

void appendSheetProtection(std::string& out, const JsonValue* sheet) {
    const JsonValue* protection = member(sheet, "protection");
    if (!isOn(member(protection, "locked"))) return;
    const std::string_view raw = textOf(member(protection, "rawAttrs")).value_or("");
    std::vector<RawAttribute> attributes;
    std::string kept;
    if (parseRawAttributes(raw, attributes)) {
        for (const RawAttribute& attribute : attributes) {
            if (!isProtectionAttribute(attribute.name)) continue;
            if (!kept.empty()) kept.push_back(' ');
            kept += attribute.text;
        }
        bool allKnown = kept.size() > 0;
        for (const RawAttribute& attribute : attributes) allKnown = allKnown && isProtectionAttribute(attribute.name);
        if (allKnown) {
            std::size_t start = 0;
            while (start < raw.size() && (raw[start] == ' ' || raw[start] == '\t' || raw[start] == '\n' || raw[start] == '\r')) ++start;
            kept.assign(raw.substr(start));
        }
    }
    out += "\n<sheetProtection ";
    out += kept.empty() ? std::string_view("sheet=\"1\"") : std::string_view(kept);
    out += "/>";
}

}  // namespace tovals::xlsxwrite
