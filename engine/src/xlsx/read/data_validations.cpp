#include "xlsx/read/data_validations.h"

#include <string_view>
#include <vector>

#include "json/json_writer.h"
#include "xlsx/read/cell_ranges.h"

namespace tovals::xlsxread {
namespace {

// A sheet with a rule per cell can list hundreds of thousands of ranges; past this the rules would
// only slow the grid down and swell the snapshot.
constexpr std::size_t kMaxRangesPerSheet = 100000;
// The sheet's size in the format; a range past it cannot be written back.
constexpr long long kSheetRows = 1048576;
constexpr long long kSheetColumns = 16384;

constexpr std::string_view kTypes[] = {"list", "whole", "decimal", "date", "time", "textLength", "custom"};
// The file's operator names are the validation module's own.
constexpr std::string_view kOperators[] = {"between",  "notBetween",         "equal",    "notEqual",
                                           "greaterThan", "greaterThanOrEqual", "lessThan", "lessThanOrEqual"};
constexpr std::string_view kErrorStyles[] = {"stop", "warning", "information"};

template <std::size_t N>
std::string_view knownName(std::string_view text, const std::string_view (&names)[N]) {
  for (std::string_view name : names) {
    if (text == name) return name;
  }
  return {};
}

// An attribute value or element text as the rule stores it: entities and the format's _xHHHH_
// escapes decoded, surrounding white space dropped.
std::string plainText(std::string text) {
  unescapeOoxmlText(text);
  const std::string_view trimmed = trimXmlSpace(text);
  return trimmed.size() == text.size() ? text : std::string(trimmed);
}

std::string attrText(const std::vector<XmlAttr>& attrs, std::string_view name) {
  const std::string_view* value = findAttr(attrs, name);
  return value ? plainText(decodeXmlEntities(*value)) : std::string();
}

// Messages keep their spacing.
std::string messageText(const std::vector<XmlAttr>& attrs, std::string_view name) {
  const std::string_view* value = findAttr(attrs, name);
  if (!value) return {};
  std::string text = decodeXmlEntities(*value);
  unescapeOoxmlText(text);
  return text;
}

bool attrIsTrue(const std::vector<XmlAttr>& attrs, std::string_view name) {
  const std::string_view* value = findAttr(attrs, name);
  return value && isXmlTrue(trimXmlSpace(*value));
}

void writeTextKey(JsonWriter& out, std::string_view key, const std::string& text) {
  if (text.empty()) return;
  out.key(key);
  out.string(text);
}

struct RuleChildren {
  std::string formula1, formula2;
  std::string sqref;  // the extension form's <xm:sqref>
};

// <formula1>10</formula1> in the main form, <x14:formula1><xm:f>10</xm:f></x14:formula1> in the
// extension form: the text content reads both.
RuleChildren readChildren(const XmlElement& rule) {
  RuleChildren children;
  if (rule.empty()) return children;
  forEachChild(rule.inner, [&](const XmlElement& child) {
    if (child.empty()) return;
    const std::string_view name = child.open.local;
    if (name == "formula1") children.formula1 = plainText(xmlTextContent(child.inner));
    else if (name == "formula2") children.formula2 = plainText(xmlTextContent(child.inner));
    else if (name == "sqref") children.sqref = xmlTextContent(child.inner);
  });
  return children;
}

}  // namespace

std::size_t maxValidationRangesPerSheet() { return kMaxRangesPerSheet; }

std::string dataValidationsJson(const std::vector<XmlElement>& blocks, RandomIds& ids) {
  std::string text;
  JsonWriter out(text);
  bool any = false;
  std::size_t rangesKept = 0;
  // One random stem per sheet and a counter: ids stay distinct however many rules the sheet has.
  std::string uidStem = "dv";
  ids.appendBase36(uidStem, 6);
  long long uidCounter = 0;
  std::string uid;
  std::vector<XmlAttr> attrs;
  for (const XmlElement& block : blocks) {
    if (block.empty()) continue;
    forEachChild(block.inner, [&](const XmlElement& rule) {
      if (rule.open.local != "dataValidation") return;
      parseAttrsInto(rule.open.attrs, attrs);
      const std::string typeText = attrText(attrs, "type");
      // "none" (the default) checks nothing but still shows its messages: the component's "any".
      const std::string_view type = typeText.empty() || typeText == "none" ? std::string_view("any") : knownName(typeText, kTypes);
      if (type.empty()) return;  // a kind the program cannot check

      const bool compares = type != "list" && type != "custom" && type != "any";
      std::string_view op;
      if (compares) {
        // The format's default; the module treats a rule without one as accepting everything.
        op = findAttr(attrs, "operator") ? knownName(attrText(attrs, "operator"), kOperators) : "between";
        if (op.empty()) return;
      }
      RuleChildren children = readChildren(rule);
      if (children.formula1.empty() && type != "any") return;
      if ((op == "between" || op == "notBetween") && children.formula2.empty()) return;

      const std::string_view* sqrefAttr = findAttr(attrs, "sqref");
      std::vector<CellRange> ranges = parseRangeList(sqrefAttr ? decodeXmlEntities(*sqrefAttr) : children.sqref);
      std::erase_if(ranges, [](const CellRange& range) {
        return range.endRow >= kSheetRows || range.endColumn >= kSheetColumns;
      });
      if (ranges.empty() || ranges.size() > kMaxRangesPerSheet - rangesKept) return;
      rangesKept += ranges.size();

      if (!any) {
        out.beginArray();
        any = true;
      }
      out.beginObject();
      uid = uidStem;
      uid += '-';
      appendInteger(uid, ++uidCounter);
      out.key("uid");
      out.string(uid);
      out.key("type");
      out.string(type);
      if (!op.empty()) {
        out.key("operator");
        out.string(op);
      }
      if (type != "any") {
        out.key("formula1");
        out.string(children.formula1);
      }
      if (!children.formula2.empty() && compares) {
        out.key("formula2");
        out.string(children.formula2);
      }
      out.key("ranges");
      out.beginArray();
      for (const CellRange& range : ranges) writeCellRange(out, range);
      out.endArray();
      for (const std::string_view flag : {"allowBlank", "showInputMessage", "showErrorMessage", "showDropDown"}) {
        out.key(flag);
        out.boolean(attrIsTrue(attrs, flag));
      }
      const std::string_view style = knownName(attrText(attrs, "errorStyle"), kErrorStyles);
      out.key("errorStyle");
      out.string(style.empty() ? std::string_view("stop") : style);
      writeTextKey(out, "errorTitle", messageText(attrs, "errorTitle"));
      writeTextKey(out, "error", messageText(attrs, "error"));
      writeTextKey(out, "promptTitle", messageText(attrs, "promptTitle"));
      writeTextKey(out, "promptText", messageText(attrs, "prompt"));
      out.endObject();
    });
  }
  if (any) out.endArray();
  return text;
}

}  // namespace tovals::xlsxread
