#pragma once
// Pieces of feature fixtures: relationship parts with types, and looking into imported records.
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "xlsx_read_test_support.h"

namespace tovals::readtest {

struct Rel {
  std::string id;
  std::string kind;  // last segment of the relationship type ("hyperlink", "comments"...); "" = no Type
  std::string target;
  std::string mode;  // TargetMode, "" for none
};

inline std::string typedRelsXml(const std::vector<Rel>& rels) {
  std::string xml = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const Rel& rel : rels) {
    xml += "<Relationship Id=\"" + rel.id + "\"";
    if (!rel.kind.empty()) xml += std::string(" Type=\"") + kRelNs + "/" + rel.kind + "\"";
    xml += " Target=\"" + rel.target + "\"";
    if (!rel.mode.empty()) xml += " TargetMode=\"" + rel.mode + "\"";
    xml += "/>";
  }
  return xml + "</Relationships>";
}

inline const char* kSheetRels = "xl/worksheets/_rels/sheet1.xml.rels";

// The parsed `data` of the resources entry named `name`; a null value when there is none.
inline rapidjson::Document resourceData(const rapidjson::Document& doc, const std::string& name) {
  rapidjson::Document data;
  if (!doc.HasMember("resources")) return data;
  for (const auto& entry : doc["resources"].GetArray()) {
    if (name == entry["name"].GetString()) data.Parse(entry["data"].GetString());
  }
  return data;
}

}  // namespace tovals::readtest
