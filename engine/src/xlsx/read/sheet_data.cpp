#include "xlsx/read/sheet_data.h"

#include <cmath>
#include <optional>

#include "text/xml_scan.h"
#include "tovals/text/a1.h"
#include "tovals/text/number_text.h"
#include "xlsx/read/attr_values.h"
#include "xlsx/read/formula_groups.h"
#include "xlsx/read/shared_formulas.h"

namespace tovals::xlsxread {
namespace {

enum class ValueKind { None, Number, Text, Boolean };

struct CellValue {
  ValueKind kind = ValueKind::None;
  double number = 0;
  std::string_view numberText;  // set when the file's text is already the number's JSON form
  bool boolean = false;
  std::string text;  // reused from cell to cell
  const SharedString* shared = nullptr;
};

bool equalsLower(std::string_view value, std::string_view lower) {
  if (value.size() != lower.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// The element's text, decoded when it needs decoding; `scratch` holds it then.
std::string_view contentText(std::string_view inner, std::string& scratch) {
  if (inner.find_first_of("&<") == std::string_view::npos) return inner;
  scratch.clear();
  appendXmlTextContent(scratch, inner);
  return scratch;
}

// True when `text` is exactly how the shortest round-trip form prints its number: an optional
// minus, an integer part without leading zeros, an optional fraction without trailing zeros, at
// most 15 significant digits (so no other decimal of that length names the same double), and
// inside the plain-notation range. Most cells are such numbers and skip parsing and printing.
bool isCanonicalNumber(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (n == 0 || n > 17) return false;
  if (text[0] == '-') ++i;
  const std::size_t intStart = i;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
  const std::size_t intDigits = i - intStart;
  if (intDigits == 0 || (intDigits > 1 && text[intStart] == '0')) return false;
  const bool zeroInteger = intDigits == 1 && text[intStart] == '0';
  std::size_t significant = zeroInteger ? 0 : intDigits;
  if (i == n) return !(zeroInteger && intStart == 1);  // "-0" prints as "0"
  if (text[i] != '.') return false;
  const std::size_t fracStart = ++i;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
  if (i != n || i == fracStart || text[n - 1] == '0') return false;
  if (zeroInteger) {
    std::size_t zeros = 0;
    while (text[fracStart + zeros] == '0') ++zeros;
    if (zeros >= 6) return false;  // below 1e-6 the number prints in exponent form
    significant = n - fracStart - zeros;
  } else {
    significant += n - fracStart;
  }
  return significant <= 15;
}

long long daysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool readDigits(std::string_view text, std::size_t& i, std::size_t count, unsigned& value) {
  value = 0;
  for (std::size_t k = 0; k < count; ++k, ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return true;
}

// A t="d" cell holds an ISO 8601 date and time ("2021-01-01T10:10:10", "2021-01-01", "10:10:10");
// spreadsheets keep dates as serial day numbers, so convert it to one in the workbook's date system.
// The zone suffix is ignored: serial dates carry none.
std::optional<double> isoToSerial(std::string_view text, bool date1904) {
  std::size_t i = 0;
  double serial = 0;
  bool hasDate = false;
  if (text.size() >= 10 && text[4] == '-') {
    unsigned y, m, d;
    if (!readDigits(text, i, 4, y) || text[i++] != '-' || !readDigits(text, i, 2, m) || text[i++] != '-' ||
        !readDigits(text, i, 2, d) || m < 1 || m > 12 || d < 1 || d > 31) {
      return std::nullopt;
    }
    const long long days = daysFromCivil(y, m, d);
    if (date1904) {
      serial = static_cast<double>(days - daysFromCivil(1904, 1, 1));
      if (serial < 0) return std::nullopt;
    } else {
      serial = static_cast<double>(days - daysFromCivil(1899, 12, 30));
      if (serial < 1) return std::nullopt;
      if (serial < 61) serial -= 1;  // the 1900 system counts a 29 February 1900 that never was
    }
    hasDate = true;
    if (i < text.size() && (text[i] == 'T' || text[i] == ' ')) ++i;
  } else if (!text.empty() && text[0] == 'T') {
    ++i;
  }
  if (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    unsigned h, mi, sec = 0;
    if (!readDigits(text, i, 2, h) || i >= text.size() || text[i++] != ':' || !readDigits(text, i, 2, mi)) {
      return std::nullopt;
    }
    double fraction = 0;
    if (i < text.size() && text[i] == ':') {
      ++i;
      if (!readDigits(text, i, 2, sec)) return std::nullopt;
      if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) fraction += (text[i] - '0') * scale;
      }
    }
    if (h > 24 || mi > 59 || sec > 59) return std::nullopt;
    serial += (h * 3600.0 + mi * 60.0 + sec + fraction) / 86400.0;
  } else if (!hasDate) {
    return std::nullopt;
  }
  if (i < text.size() && text[i] != 'Z' && text[i] != '+' && text[i] != '-') return std::nullopt;
  return serial;
}

void readValue(std::string_view raw, std::string_view type, const CellReadContext& context, CellValue& value,
               std::string& scratch) {
  const std::string_view untrimmed = contentText(raw, scratch);
  const std::string_view text = trimXmlSpace(untrimmed);
  value.shared = nullptr;
  if (equalsLower(type, "s")) {
    value.kind = ValueKind::Text;
    value.text.clear();
    const std::optional<long long> index = parseInteger(text);
    if (index && *index >= 0 && static_cast<std::size_t>(*index) < context.sharedStrings.size()) {
      value.shared = &context.sharedStrings[static_cast<std::size_t>(*index)];
    }
  } else if (equalsLower(type, "b")) {
    value.kind = ValueKind::Boolean;
    value.boolean = text == "1" || equalsLower(text, "true");
  } else if (equalsLower(type, "str")) {
    // A formula's text result is kept as written: " " is a real answer, not an empty cell.
    value.kind = ValueKind::Text;
    value.text.assign(untrimmed);
    unescapeOoxmlText(value.text);
  } else if (equalsLower(type, "d") && isoToSerial(text, context.date1904)) {
    value.kind = ValueKind::Number;
    value.numberText = {};
    value.number = *isoToSerial(text, context.date1904);
  } else if (isCanonicalNumber(text)) {
    value.kind = ValueKind::Number;
    value.numberText = text;
  } else if (const std::optional<double> number = parseNumber(text)) {
    value.kind = ValueKind::Number;
    value.numberText = {};
    value.number = *number;
  } else {
    // Error cells keep their error text, date cells their ISO text.
    value.kind = ValueKind::Text;
    value.text.assign(text);
  }
}

// Inline string: the text of its runs (phonetic runs left out), or of its own <t>.
void readInlineString(std::string_view inner, CellValue& value) {
  value.kind = ValueKind::Text;
  value.shared = nullptr;
  value.text.clear();
  forEachChild(inner, [&](const XmlElement& child) {
    if (child.open.local == "t") {
      appendXmlTextContent(value.text, child.inner);
    } else if (child.open.local == "r") {
      XmlElement t;
      if (findElement(child.inner, "t", t)) appendXmlTextContent(value.text, t.inner);
    }
  });
  unescapeOoxmlText(value.text);
}

bool hasRunText(const std::vector<RichRun>& runs) {
  for (const RichRun& run : runs) {
    if (!run.text.empty()) return true;
  }
  return false;
}

struct CellAttrs {
  std::string_view ref, style, type, metadata;
  bool hasRef = false;
};

CellAttrs readCellAttrs(std::string_view text, std::vector<XmlAttr>& list) {
  CellAttrs attrs;
  parseAttrsInto(text, list);
  for (const XmlAttr& a : list) {
    if (a.name == "r") {
      attrs.ref = a.value;
      attrs.hasRef = true;
    } else if (a.name == "s") {
      attrs.style = a.value;
    } else if (a.name == "t") {
      attrs.type = a.value;
    } else if (a.name == "cm") {
      attrs.metadata = a.value;
    }
  }
  return attrs;
}

constexpr std::size_t kIncomplete = std::string_view::npos;

class SheetDataReader {
 public:
  SheetDataReader(const CellReadContext& context, JsonWriter& cells, SheetDataResult& result)
      : context_(context), cells_(cells), result_(result) {}

  // Reads rows and cells of `doc` from `pos`. When more text may follow `doc`, a tag or element that
  // runs past its end is left for then: the answer is the offset it starts at, `finished` false.
  // Otherwise the offset just past </sheetData> (or the end of the text), `finished` true.
  std::size_t run(std::string_view doc, std::size_t pos, bool more, bool& finished) {
    doc_ = doc;
    more_ = more;
    finished = false;
    XmlTag tag;
    for (;;) {
      const std::size_t from = pos;
      if (!nextTag(doc_, pos, tag)) {
        if (more_) return from;
        break;
      }
      if (tag.kind == XmlTagKind::Close) {
        if (tag.local == "sheetData") break;
        if (tag.local == "row") endRow();
        continue;
      }
      if (tag.local == "row") {
        startRow(tag);
      } else if (tag.local == "c") {
        pos = readCell(tag);
        if (pos == kIncomplete) return tag.begin;
      } else {
        const XmlElement element = completeElement(doc_, tag);  // anything else in a row is stepped over
        if (more_ && elementRunsToEnd(element, doc_)) return tag.begin;
        pos = element.end;
      }
    }
    endRow();
    finished = true;
    return pos;
  }

 private:
  [[gnu::noinline]] void startRow(const XmlTag& tag) {
    endRow();
    parseAttrsInto(tag.attrs, attrs_);
    row_ = -1;
    if (const std::string_view* r = findAttr(attrs_, "r")) {
      const std::optional<long long> number = parseInteger(trimXmlSpace(*r));
      if (number && *number >= 1) row_ = *number - 1;
    } else {
      row_ = nextRow_;  // rows may leave out r; they follow the previous one
    }
    if (row_ < 0) return;
    nextRow_ = row_ + 1;
    nextColumn_ = 0;
    RowRecord record{row_, 0, false};
    const std::string_view* custom = findAttr(attrs_, "customHeight");
    const std::string_view* ht = findAttr(attrs_, "ht");
    if (custom && ht && isXmlTrue(*custom)) {
      const std::optional<double> points = parseNumber(*ht);
      if (points && *points > 0) record.h = pointsToPixels(*points);
    }
    if (const std::string_view* hidden = findAttr(attrs_, "hidden")) record.hidden = isXmlTrue(*hidden);
    if (record.h > 0 || record.hidden) result_.rows.push_back(record);
    if (tag.kind == XmlTagKind::Empty) {
      if (row_ > result_.lastRow) result_.lastRow = row_;
      row_ = -1;
    } else if (record.h > 0 || record.hidden) {
      if (row_ > result_.lastRow) result_.lastRow = row_;
    }
  }

  void endRow() {
    if (rowOpen_) cells_.endObject();
    rowOpen_ = false;
    row_ = -1;
  }

  // Kept out of line: a WebAssembly engine optimises a function between calls, not inside one, so the
  // cell loop must be a call per cell for the optimised code to be used within the first sheet read.
  [[gnu::noinline]] std::size_t readCell(const XmlTag& tag) {
    std::size_t end = tag.end;
    const CellAttrs attrs = readCellAttrs(tag.attrs, attrs_);
    long long column = -1;
    if (attrs.hasRef) column = a1ToCol(trimXmlSpace(attrs.ref));
    else column = nextColumn_;

    formula_.clear();
    arrayRef_.clear();
    dynamicArray_ = false;
    if (!attrs.metadata.empty() && context_.dynamicArrayRecords) {
      const std::optional<long long> record = parseInteger(trimXmlSpace(attrs.metadata));
      const std::vector<bool>& records = *context_.dynamicArrayRecords;
      dynamicArray_ = record && *record >= 1 && static_cast<std::size_t>(*record) <= records.size() && records[static_cast<std::size_t>(*record - 1)];
    }
    bool hasFormula = false;
    value_.kind = ValueKind::None;
    value_.shared = nullptr;
    if (tag.kind == XmlTagKind::Open) {
      std::size_t pos = tag.end;
      XmlTag child;
      end = kIncomplete;
      while (nextTag(doc_, pos, child)) {
        if (child.kind == XmlTagKind::Close) {
          if (child.qname == tag.qname) {
            end = child.end;
            break;
          }
          continue;
        }
        const XmlElement element = completeElement(doc_, child);
        pos = element.end;
        const std::string_view name = child.local;
        if (name == "v") {
          readValue(element.inner, attrs.type, context_, value_, scratch_);
        } else if (name == "f") {
          const std::string_view text = trimXmlSpace(contentText(element.inner, scratch_));
          const std::string_view kind = attrValue(child.attrs, "t");
          const bool shared = kind == "shared";
          // An array formula entered over a range: the range stays with its top-left cell.
          if (kind == "array") arrayRef_.assign(trimXmlSpace(attrValue(child.attrs, "ref")));
          const std::string_view group = shared ? trimXmlSpace(attrValue(child.attrs, "si")) : std::string_view{};
          if (!text.empty()) {
            formula_.clear();
            if (text.front() != '=') formula_.push_back('=');
            formula_ += text;
            hasFormula = true;
            if (!group.empty() && row_ >= 0 && column >= 0) {
              sharedFormulas_.addFirst(group, row_, column, std::string_view(formula_).substr(1));
            }
          } else if (!group.empty() && row_ >= 0 && column >= 0) {
            if (std::optional<std::string> moved = sharedFormulas_.textAt(group, row_, column)) {
              formula_ = std::move(*moved);
              hasFormula = true;
            }
          }
        } else if (name == "is") {
          readInlineString(element.inner, value_);
        } else if (name == "t") {
          value_.kind = ValueKind::Text;
          value_.shared = nullptr;
          value_.text.clear();
          appendXmlTextContent(value_.text, element.inner);
          unescapeOoxmlText(value_.text);
        }
      }
      // Unclosed: the rest of the text is the cell's, once there is no more to come.
      if (end == kIncomplete) {
        if (more_) return kIncomplete;
        end = doc_.size();
      }
    }
    if (row_ < 0 || column < 0) return end;
    nextColumn_ = column + 1;

    long long styleIndex = -1;
    if (!attrs.style.empty()) {
      const std::optional<long long> n = parseInteger(trimXmlSpace(attrs.style));
      if (n && *n >= 0 && static_cast<std::size_t>(*n) < context_.styleKept.size() &&
          context_.styleKept[static_cast<std::size_t>(*n)]) {
        styleIndex = *n;
      }
    }
    if (value_.kind == ValueKind::None && !hasFormula && styleIndex < 0) return end;
    writeCell(column, hasFormula, styleIndex);
    return end;
  }

  void writeCell(long long column, bool hasFormula, long long styleIndex) {
    if (!rowOpen_) {
      cells_.key(row_);
      cells_.beginObject();
      rowOpen_ = true;
    }
    if (row_ > result_.lastRow) result_.lastRow = row_;
    if (column > result_.lastColumn) result_.lastColumn = column;
    cells_.key(column);
    cells_.beginObject();
    if (hasFormula) {
      std::optional<FormulaGroups::Joined> joined;
      if (context_.groupFormulas && arrayRef_.empty()) {
        if (std::optional<std::string> shape = formulaShape(formula_, row_, column)) joined = formulaGroups_.join(std::move(*shape));
      }
      if (!joined || joined->first) {
        cells_.key("f");
        cells_.string(formula_);
      }
      if (joined) {
        cells_.key("si");
        cells_.string(joined->id);
      }
      if (!arrayRef_.empty()) {
        // A dynamic array's range is the area it spilled over when saved: its cells hold the values.
        cells_.key(dynamicArray_ ? "spillRef" : "arrayRef");
        cells_.string(arrayRef_);
      }
    }
    const SharedString* shared = value_.shared;
    switch (value_.kind) {
      case ValueKind::None: break;
      case ValueKind::Number:
        cells_.key("v");
        if (!value_.numberText.empty()) cells_.raw(value_.numberText);
        else cells_.number(value_.number);
        break;
      case ValueKind::Boolean:
        cells_.key("v");
        cells_.boolean(value_.boolean);
        break;
      case ValueKind::Text:
        cells_.key("v");
        cells_.string(shared ? std::string_view(shared->plain) : std::string_view(value_.text));
        break;
    }
    if (shared && shared->rich) {
      StyleRecord style;
      if (styleIndex >= 0) style = *context_.styles.at(styleIndex);
      const bool lifted = liftRichTextStyle(shared->runs, style);
      if (lifted || styleIndex >= 0) {
        cells_.key("s");
        writeStyleJson(cells_, style);
      }
      cells_.key("_xlsxRuns");
      writeXlsxRuns(cells_, shared->runs);
      if (hasRunText(shared->runs)) {
        cells_.key("p");
        writeRichTextDocument(cells_, shared->runs, context_.richTextIds);
      }
    } else if (styleIndex >= 0) {
      styleKey_.clear();
      appendInteger(styleKey_, styleIndex);
      cells_.key("s");
      cells_.string(styleKey_);
    }
    cells_.endObject();
  }

  std::string_view doc_;
  bool more_ = false;
  const CellReadContext& context_;
  JsonWriter& cells_;
  SheetDataResult& result_;
  std::vector<XmlAttr> attrs_;
  long long row_ = -1;
  long long nextRow_ = 0;
  long long nextColumn_ = 0;
  bool rowOpen_ = false;
  CellValue value_;
  std::string formula_;
  std::string arrayRef_;  // the range of an array formula, else empty
  bool dynamicArray_ = false;  // the cell's metadata marks it a dynamic array
  SharedFormulas sharedFormulas_;
  FormulaGroups formulaGroups_;
  std::string scratch_;
  std::string styleKey_;
};

}  // namespace

double pointsToPixels(double points) { return std::floor(points * 96 + 0.5) / 72; }

std::size_t readSheetData(PartTextWindow& window, std::size_t pos, const CellReadContext& context, JsonWriter& cells,
                          SheetDataResult& result) {
  SheetDataReader reader(context, cells, result);
  for (;;) {
    bool finished = false;
    pos = reader.run(window.text(), pos, !window.atEnd(), finished);
    if (finished) return pos;
    window.slide(pos);
    pos = 0;
  }
}

}  // namespace tovals::xlsxread
