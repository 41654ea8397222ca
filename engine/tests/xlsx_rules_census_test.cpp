// The census over the shared corpus: every conditional-format rule and data validation of every sheet,
// counted by kind, is still there after the workbook is read and written back. (The same census over
// workbooks written by other programs: tests/corpus/rules_census.py.)
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "text/xml_scan.h"
#include "xlsx_read_test_support.h"
#include "xlsx_write_test_support.h"

namespace tovals::readtest {
namespace {

using Census = std::map<std::pair<int, std::string>, int>;  // (sheet position, "cf:kind"/"dv:kind") -> count

std::string resolved(std::string_view target) {
  if (!target.empty() && target[0] == '/') return std::string(target.substr(1));
  std::string path = "xl/" + std::string(target);
  for (std::size_t at; (at = path.find("/../")) != std::string::npos;) {
    const std::size_t start = path.rfind('/', at - 1);
    path.erase(start == std::string::npos ? 0 : start + 1, at + 4 - (start == std::string::npos ? 0 : start + 1));
  }
  return path;
}

Census censusOf(const std::vector<std::uint8_t>& package) {
  const ZipArchive zip = openZip(package);
  const std::string workbook = readPartText(zip, "xl/workbook.xml").value_or("");
  const std::string rels = readPartText(zip, "xl/_rels/workbook.xml.rels").value_or("");
  std::map<std::string, std::string> targets;
  forEachElement(rels, "Relationship", [&](const XmlElement& rel) {
    targets[std::string(attrValue(rel.open.attrs, "Id"))] = std::string(attrValue(rel.open.attrs, "Target"));
  });
  Census census;
  int position = 0;
  forEachElement(workbook, "sheet", [&](const XmlElement& sheet) {
    const std::vector<XmlAttr> attrs = parseAttrs(sheet.open.attrs);
    const std::string_view* id = findPrefixedAttr(attrs, "id");
    const auto target = id ? targets.find(std::string(*id)) : targets.end();
    const int here = position++;
    if (target == targets.end()) return;
    const std::string xml = readPartText(zip, resolved(target->second)).value_or("");
    std::set<std::string> linked;
    forEachElement(xml, "id", [&](const XmlElement& link) {
      if (link.open.qname == "x14:id" && !link.empty()) linked.insert(std::string(trimXmlSpace(link.inner)));
    });
    forEachElement(xml, "cfRule", [&](const XmlElement& rule) {
      const bool extension = rule.open.qname.starts_with("x14:");
      if (extension && linked.count(std::string(attrValue(rule.open.attrs, "id")))) return;
      std::string kind(attrValue(rule.open.attrs, "type"));
      if (kind == "notContains") kind = "notContainsText";  // a writer's spelling of the schema's kind
      ++census[{here, "cf:" + kind}];
    });
    forEachElement(xml, "dataValidation", [&](const XmlElement& rule) {
      const std::string_view type = attrValue(rule.open.attrs, "type");
      ++census[{here, "dv:" + std::string(type.empty() ? "none" : type)}];
    });
  });
  return census;
}

TEST(XlsxRulesCensus, EveryRuleAndValidationOfTheCorpusSurvivesTheRoundTrip) {
  int total = 0;
  for (const auto& path : corpusWorkbooks()) {
    const std::vector<std::uint8_t> original = readFileBytes(path);
    Census before;
    try {
      before = censusOf(original);
    } catch (const std::exception&) {
      continue;  // not a readable archive: the negative corpus's business
    }
    if (before.empty()) continue;
    SCOPED_TRACE(path.filename().string());
    std::string json;
    try {
      json = importXlsx(original, path.filename().string());
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
      continue;
    }
    const Census after = censusOf(buildXlsx(json));
    for (const auto& [key, count] : before) {
      total += count;
      const auto found = after.find(key);
      EXPECT_EQ(found == after.end() ? 0 : found->second, count) << "sheet " << key.first + 1 << " " << key.second;
    }
  }
  if (total == 0) GTEST_SKIP() << "the shared corpus is not there";
}

}  // namespace
}  // namespace tovals::readtest
