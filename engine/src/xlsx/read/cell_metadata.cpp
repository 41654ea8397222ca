#include "xlsx/read/cell_metadata.h"

#include <optional>
#include <string>

#include "text/xml_scan.h"
#include "tovals/text/number_text.h"

namespace tovals::xlsxread {
namespace {

constexpr std::string_view kDynamicArrayType = "XLDAPR";

std::optional<long long> integerAttr(const XmlElement& element, std::string_view name) {
  return parseInteger(trimXmlSpace(attrValue(element.open.attrs, name)));
}

}  // namespace

std::vector<bool> dynamicArrayRecords(std::string_view metadataXml) {
  // Metadata types in order (t="1" is the first).
  std::vector<std::string> types;
  XmlElement block;
  if (findElement(metadataXml, "metadataTypes", block) && !block.empty()) {
    forEachChild(block.inner, [&](const XmlElement& type) {
      if (type.open.local == "metadataType") types.push_back(decodeXmlEntities(attrValue(type.open.attrs, "name")));
    });
  }
  // The dynamic-array type's future-metadata blocks (v="0" is the first): whether each says fDynamic.
  std::vector<bool> dynamicBlocks;
  forEachElement(metadataXml, "futureMetadata", [&](const XmlElement& future) {
    if (future.empty() || attrValue(future.open.attrs, "name") != kDynamicArrayType) return;
    forEachChild(future.inner, [&](const XmlElement& bk) {
      if (bk.open.local != "bk") return;
      XmlElement properties;
      const bool found = !bk.empty() && findElement(bk.inner, "dynamicArrayProperties", properties);
      dynamicBlocks.push_back(!found || isXmlTrue(trimXmlSpace(attrValue(properties.open.attrs, "fDynamic", "1"))));
    });
  });
  std::vector<bool> out;
  XmlElement cells;
  if (!findElement(metadataXml, "cellMetadata", cells) || cells.empty()) return out;
  forEachChild(cells.inner, [&](const XmlElement& bk) {
    if (bk.open.local != "bk") return;
    bool dynamic = false;
    if (!bk.empty()) {
      forEachChild(bk.inner, [&](const XmlElement& rc) {
        if (rc.open.local != "rc") return;
        const std::optional<long long> t = integerAttr(rc, "t");
        const std::optional<long long> v = integerAttr(rc, "v");
        if (!t || *t < 1 || static_cast<std::size_t>(*t) > types.size() || types[static_cast<std::size_t>(*t - 1)] != kDynamicArrayType) return;
        dynamic = dynamic || !v || *v < 0 || static_cast<std::size_t>(*v) >= dynamicBlocks.size() || dynamicBlocks[static_cast<std::size_t>(*v)];
      });
    }
    out.push_back(dynamic);
  });
  return out;
}

}  // namespace tovals::xlsxread
