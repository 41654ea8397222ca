/*
 * Turns a sheet's conditional formatting records into `<conditionalFormatting>` elements and,
 * where a rule needs them, x14 rules for the worksheet's extension list.
 * appendConditionalFormatting settles each record's ranges, anchor cell and link id;
 * buildCfRuleXml then picks the body by kind and adds the rule's format to the `dxfs` list, whose
 * positions become the `dxfId` values. The x14 rules gather in a separate string, which
 * appendConditionalFormatExtensions wraps, so that call has to come after the rules are written.
 * Helpers report an unusable record with false or empty text, and the record is then dropped
 * rather than written in part.
 */
#include "xlsx/write/conditional_formats.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "xlsx/write/argb_color.h"
#include "xlsx/write/cell_ranges.h"
#include "xlsx/write/write_text.h"
#include "xlsx/write/xml_escape.h"
#include "xlsx/xml_fragment.h"

namespace tovals::xlsxwrite {
namespace {

// Used for a data bar whose record gives no usable positive colour.
constexpr std::string_view kDataBarColor = "FF638EC6";
constexpr std::string_view kX14Namespace = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
constexpr std::string_view kXmNamespace = "http://schemas.microsoft.com/office/excel/2006/main";
// The extension list entries: a rule's link to its x14 form, and the sheet's x14 rules.
constexpr std::string_view kRuleExtensionUri = "{B025F937-C7B1-47D3-B67F-A62EFF666E3E}";
constexpr std::string_view kSheetExtensionUri = "{78C0D931-6437-407d-A8EE-F0AAD7539E65}";

// The match is exact and case-sensitive, so "Between" is refused where "between" passes.
// Operators, value types and icon set names go into attributes unescaped, and this check is what
// keeps markup characters out of them.
template <std::size_t N>
bool isOneOf(std::string_view name, const std::string_view (&names)[N]) {
    for (std::string_view candidate : names) {
        if (name == candidate) return true;
    }
    return false;
}

constexpr std::string_view kCellIsOperators[] = {"equal",    "notEqual",        "greaterThan", "greaterThanOrEqual",
                                                 "lessThan", "lessThanOrEqual", "between",     "notBetween"};
constexpr std::string_view kValueTypes[] = {"min", "max", "percent", "num", "percentile", "formula"};
// Only the first four have a generated formula; the other six are written without one unless the
// record kept its own.
constexpr std::string_view kTimePeriods[] = {"today",    "yesterday", "tomorrow", "last7Days", "thisMonth",
                                             "lastMonth", "nextMonth", "thisWeek", "lastWeek",  "nextWeek"};
constexpr std::string_view kIconSets[] = {"3Arrows",     "3ArrowsGray",    "3Flags",     "3TrafficLights1",
                                          "3TrafficLights2", "3Signs",     "3Symbols",   "3Symbols2",
                                          "4Arrows",     "4ArrowsGray",    "4RedToBlack", "4Rating",
                                          "4TrafficLights", "5Arrows",     "5ArrowsGray", "5Rating", "5Quarters"};
constexpr std::string_view kPlainKinds[] = {"uniqueValues",   "duplicateValues", "containsBlanks",
                                            "notContainsBlanks", "containsErrors", "notContainsErrors"};

// Comparisons such as A1<5 hold characters that markup reserves, so formula text has to pass
// through the escape or the element would not parse.
void appendFormulaText(std::string& out, std::string_view text) {
    out += "<formula>";
    appendEscapeXmlAttribute(out, text);
    out += "</formula>";
}

// `<formula>` with a number as its decimal text or a text as it stands; false for any other value.
bool appendFormula(std::string& out, const JsonValue* value) {
    // The optional is tested, not the number, so 0 gives `<formula>0</formula>`. Text is written
    // as a formula expression: a string constant must already carry its own quotes, or it would be
    // read as a name.
    if (const auto number = numberOf(value)) {
        out += "<formula>";
        appendDecimal(out, *number);
        out += "</formula>";
        return true;
    }
    const auto text = textOf(value);
    if (!text || text->empty()) return false;
    appendFormulaText(out, *text);
    return true;
}

// `<cfvo type="T"[ val="V"][ gte="0"]/>`; a kind that needs a value and has none is refused.
bool appendValueObject(std::string& out, const JsonValue* object, bool withGte = false) {
    const std::string_view type = textOf(member(object, "type")).value_or("");
    // Both refusals come before the first append, so callers can fall back or drop the entry
    // without having to remove partial output from `out`.
    if (!isOneOf(type, kValueTypes)) return false;
    const JsonValue* value = member(object, "value");
    const auto number = numberOf(value);
    const auto text = textOf(value);
    const bool hasValue = number || (text && !text->empty());
    // A `percent` with no value is refused, while a bare `min` gives `<cfvo type="min"/>`, since
    // it takes its number from the cells. A value of 0 counts as present.
    if (!hasValue && type != "min" && type != "max") return false;
    out += "<cfvo type=\"";
    out += type;
    out += "\"";
    if (number) {
        out += " val=\"";
        appendDecimal(out, *number);
        out += "\"";
    } else if (hasValue) {
        out += " val=\"";
        appendEscapeXmlAttribute(out, *text);
        out += "\"";
    }
    if (withGte && member(object, "gte") && !isTruthy(member(object, "gte"))) out += " gte=\"0\"";
    out += "/>";
    return true;
}

// The rule's format: the file's own when it came with one, else built from its style's four fields.
bool styleOf(const JsonValue& rule, DxfEntry& dxf) {
    // A kept format wins outright, and the style fields are then not read at all. It is checked
    // first because it is stored as raw markup, not rebuilt.
    if (const auto xml = textOf(member(&rule, "dxf")); xml && !xml->empty() && xlsxfragment::isWritableDxfContent(*xml)) {
        dxf.xml = std::string(*xml);
        return true;
    }
    const JsonValue* style = member(&rule, "style");
    dxf.bold = isOn(member(style, "bold"));
    dxf.italic = isOn(member(style, "italic"));
    dxf.fontArgb = toArgb(textOf(member(style, "font")).value_or(""));
    dxf.fillArgb = toArgb(textOf(member(style, "bg")).value_or(""));
    // False means there is nothing to show: the caller adds no entry and leaves `dxfId` out, but
    // still writes the rule.
    return dxf.bold || dxf.italic || !dxf.fontArgb.empty() || !dxf.fillArgb.empty();
}

void appendTextAttribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendEscapeXmlAttribute(out, value);
    out += '"';
}

bool appendCellIsBody(std::string& attributes, std::string& body, const JsonValue& rule) {
    const JsonValue* op = member(&rule, "operator");
    // A missing operator means `equal`, but one that is present and not a known name refuses the
    // rule.
    const std::string_view name = op ? textOf(op).value_or("") : std::string_view("equal");
    if (!isOneOf(name, kCellIsOperators)) return false;
    const JsonValue* value = member(&rule, "value");
    if (name == "between" || name == "notBetween") {
        // Both bounds are needed, as an array of exactly two: [1, 10] gives two `<formula>`
        // elements in that order. If the second bound fails, the first is already in `body`, which
        // the caller discards along with the rule.
        if (!value || !value->IsArray() || value->Size() != 2) return false;
        if (!appendFormula(body, &(*value)[0]) || !appendFormula(body, &(*value)[1])) return false;
    } else if (!appendFormula(body, value)) {
        return false;
    }
    attributes += " operator=\"";
    attributes += name;
    attributes += "\"";
    return true;
}

// Thresholds and colours are collected in two strings because the schema wants the `<cfvo>`
// elements before the `<color>` elements and pairs them by position. A stop therefore enters both
// strings or neither.
bool appendColorScaleBody(std::string& body, const JsonValue& rule) {
    const JsonValue* stops = member(&rule, "config");
    if (!stops || !stops->IsArray()) return false;
    std::string values;
    std::string colors;
    int count = 0;
    for (const JsonValue& stop : stops->GetArray()) {
        const std::string argb = toArgb(textOf(member(&stop, "color")).value_or(""));
        if (argb.empty()) continue;
        std::string value;
        if (!appendValueObject(value, member(&stop, "value"))) continue;
        values += value;
        colors += "<color rgb=\"" + argb + "\"/>";
        ++count;
    }
    // Only usable stops are counted: three stops of which one has an unreadable colour become a
    // two-colour scale, while four good stops are refused.
    if (count < 2 || count > 3) return false;
    body += "<colorScale>" + values + colors + "</colorScale>";
    return true;
}

// This body is never refused. An unusable end falls back to the lowest or highest cell value and
// an unusable colour to the default, so even a record without `config` gives a complete bar.
void appendDataBarBody(std::string& attributesOfBar, std::string& body, const JsonValue& rule) {
    const JsonValue* config = member(&rule, "config");
    body += "<dataBar";
    const JsonValue* showValue = member(&rule, "isShowValue");
    if (showValue && !isTruthy(showValue)) body += " showValue=\"0\"";
    body += attributesOfBar;
    body += ">";
    if (!appendValueObject(body, member(config, "min"))) body += "<cfvo type=\"min\"/>";
    if (!appendValueObject(body, member(config, "max"))) body += "<cfvo type=\"max\"/>";
    std::string argb = toArgb(textOf(member(config, "positiveColor")).value_or(""));
    if (argb.empty()) argb = kDataBarColor;
    body += "<color rgb=\"" + argb + "\"/></dataBar>";
}

bool appendIconSetBody(std::string& body, const JsonValue& rule) {
    // A record that names no set gets this one, while an unknown name refuses the rule.
    const std::string_view set = textOf(member(&rule, "iconSet")).value_or("3TrafficLights1");
    if (!isOneOf(set, kIconSets)) return false;
    const JsonValue* config = member(&rule, "config");
    if (!config || !config->IsArray() || config->Size() < 2) return false;
    std::string values;
    for (const JsonValue& threshold : config->GetArray()) {
        std::string one;
        // The threshold's value object with its `gte` beside it.
        const JsonValue* value = member(&threshold, "value");
        // One bad threshold refuses the whole set, unlike a colour scale's stops: skipping it
        // would move every later threshold to a different icon.
        if (!appendValueObject(one, value)) return false;
        const JsonValue* gte = member(&threshold, "gte");
        // The value object ends in `/>`, so two characters from the end is just inside the tag:
        // `<cfvo type="num" val="5"/>` becomes `<cfvo type="num" val="5" gte="0"/>`. A missing
        // `gte` adds nothing, which leaves the format's default of "greater than or equal".
        if (gte && !isTruthy(gte)) one.insert(one.size() - 2, " gte=\"0\"");
        values += one;
    }
    body += "<iconSet iconSet=\"";
    body += set;
    body += "\"";
    const JsonValue* showValue = member(&rule, "isShowValue");
    if (showValue && !isTruthy(showValue)) body += " showValue=\"0\"";
    const JsonValue* percent = member(&rule, "percent");
    if (percent && !isTruthy(percent)) body += " percent=\"0\"";
    if (isTruthy(member(&rule, "reverse"))) body += " reverse=\"1\"";
    body += ">" + values + "</iconSet>";
    return true;
}

// A quoted formula string, inner quotes doubled.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // The text 5" becomes "5""" in the formula; a single inner quote would end the string
        // early.
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// The formula spreadsheet programs write for these kinds, relative to the range's top-left cell.
std::string generatedFormula(std::string_view type, std::string_view op, std::string_view text, std::string_view period,
                             std::string_view cell) {
    const std::string c(cell);
    const std::string t = quoted(text);
    if (type == "text") {
        if (op == "contains") return "NOT(ISERROR(SEARCH(" + t + "," + c + ")))";
        if (op == "notContains") return "ISERROR(SEARCH(" + t + "," + c + "))";
        if (op == "beginsWith") return "LEFT(" + c + ",LEN(" + t + "))=" + t;
        if (op == "endsWith") return "RIGHT(" + c + ",LEN(" + t + "))=" + t;
    }
    // TRIM makes a cell that holds only spaces count as blank, and the opposite kind below uses
    // the same test.
    if (type == "containsBlanks") return "LEN(TRIM(" + c + "))=0";
    if (type == "notContainsBlanks") return "LEN(TRIM(" + c + "))>0";
    if (type == "containsErrors") return "ISERROR(" + c + ")";
    if (type == "notContainsErrors") return "NOT(ISERROR(" + c + "))";
    if (type == "timePeriod") {
        if (period == "today") return "FLOOR(" + c + ",1)=TODAY()";
        if (period == "yesterday") return "FLOOR(" + c + ",1)=TODAY()-1";
        if (period == "tomorrow") return "FLOOR(" + c + ",1)=TODAY()+1";
        // The two tests keep seven days, today included: if today is day 100, days 94 to 100
        // match. FLOOR drops the time of day, so a cell holding 100.75 still counts as day 100.
        if (period == "last7Days") return "AND(TODAY()-FLOOR(" + c + ",1)<=6,FLOOR(" + c + ",1)<=TODAY())";
    }
    return {};
}

// The formula the record kept, else the one made for the kind (none for some periods).
void appendKeptOrGeneratedFormula(std::string& body, const JsonValue& rule, std::string_view type, std::string_view anchor) {
    // A kept formula is used unchanged and is not compared with the record's operator, text or
    // period.
    if (const auto kept = textOf(member(&rule, "formula")); kept && !kept->empty()) {
        appendFormulaText(body, *kept);
        return;
    }
    const std::string made = generatedFormula(type, textOf(member(&rule, "operator")).value_or(""),
                                              textOf(member(&rule, "text")).value_or(""),
                                              textOf(member(&rule, "timePeriod")).value_or(""), anchor);
    if (!made.empty()) appendFormulaText(body, made);
}

// The priority as the schema's integer: truncated into 1 to INT_MAX; 1 when missing.
long long priorityOf(const JsonValue* value) {
    const auto number = numberOf(value);
    if (!number) return 1;
    // The limits are applied before the cast, because converting a double outside the integer's
    // range is undefined. 2.9 gives 2, 0 and -3 give 1, and 1e12 gives 2147483647.
    return static_cast<long long>(std::fmin(static_cast<double>(INT_MAX), std::fmax(1.0, std::trunc(*number))));
}

// The file's type of a record: text rules name their operator's kind.
std::string_view fileTypeOf(std::string_view type, std::string_view op) {
    if (type != "text") return type;
    if (op == "contains") return "containsText";
    if (op == "notContains") return "notContainsText";
    if (op == "beginsWith") return "beginsWith";
    if (op == "endsWith") return "endsWith";
    // An unknown text operator has no file type, and buildCfRuleXml refuses a text rule on that
    // empty name.
    return {};
}

// The id attribute of a kept x14:cfRule.
std::string extensionIdOf(std::string_view element) {
    // The search stops at the end of the opening tag, so an id on a child element is not taken for
    // the rule's own. The pattern's leading space keeps longer names that merely end in `id` from
    // matching, and the 5 added below is the pattern's length.
    const std::size_t close = element.find('>');
    const std::string_view open = element.substr(0, close == std::string_view::npos ? element.size() : close);
    const std::size_t at = open.find(" id=\"");
    if (at == std::string_view::npos) return {};
    const std::size_t start = at + 5;
    const std::size_t end = open.find('"', start);
    return end == std::string_view::npos ? std::string() : std::string(open.substr(start, end - start));
}

// A kept x14 rule that can go back as it stands.
std::string_view keptExtension(const JsonValue* content) {
    const std::string_view x14 = textOf(member(content, "x14")).value_or("");
    // A rule with no id is turned down as well, since the plain rule has to repeat that id in its
    // `<x14:id>` for the two halves to be joined.
    if (x14.empty() || !xlsxfragment::isWritableExtensionRule(x14) || extensionIdOf(x14).empty()) return {};
    return x14;
}

// A bar drawn without a gradient or with its own negative colour needs the x14 form to say so.
std::string madeBarExtension(const JsonValue& content, std::string_view id) {
    const JsonValue* config = member(&content, "config");
    const JsonValue* gradient = member(config, "isGradient");
    // A missing flag means a gradient; only one that is present and false makes the bar flat.
    const bool flat = gradient && !isTruthy(gradient);
    const std::string positive = toArgb(textOf(member(config, "positiveColor")).value_or(""));
    const std::string negative = toArgb(textOf(member(config, "nativeColor")).value_or(""));
    const bool ownNegative = !negative.empty() && negative != positive;
    // The plain `<dataBar>` can say everything else, so the empty result tells the caller to write
    // it without a link.
    if (!flat && !ownNegative) return {};
    std::string out = "<x14:cfRule type=\"dataBar\" id=\"";
    out += id;
    out += "\"><x14:dataBar minLength=\"0\" maxLength=\"100\"";
    if (flat) out += " gradient=\"0\"";
    if (ownNegative) out += " negativeBarColorSameAsPositive=\"0\"";
    out += ">";
    for (std::string_view end : {"min", "max"}) {
        std::string value;
        if (appendValueObject(value, member(config, end))) {
            out += "<x14:cfvo";
            // <cfvo type="num" val="5"/> -> <x14:cfvo type="num"><xm:f>5</xm:f></x14:cfvo>
            const std::size_t typeEnd = value.find('"', 12);
            // 12 is the length of `<cfvo type="`, so this cuts out the type name. It depends on
            // appendValueObject starting with exactly that text; a change to its spacing or
            // attribute order has to be matched here.
            const std::string type = value.substr(12, typeEnd - 12);
            out += " type=\"" + type + "\"";
            const std::size_t valAt = value.find(" val=\"");
            if (valAt != std::string::npos) {
                const std::size_t valEnd = value.find('"', valAt + 6);
                // The value was already escaped when it was written as an attribute, so it is
                // copied as it stands. Escaping it again would turn `&amp;` into `&amp;amp;`.
                out += "><xm:f>" + value.substr(valAt + 6, valEnd - valAt - 6) + "</xm:f></x14:cfvo>";
            } else {
                out += "/>";
            }
        } else {
            // An end with no usable value is left for the reading program to choose, where the
            // plain bar falls back to `min` and `max`.
            out += end == "min" ? "<x14:cfvo type=\"autoMin\"/>" : "<x14:cfvo type=\"autoMax\"/>";
        }
    }
    // The schema fixes the order inside `<x14:dataBar>`: both value objects, then the negative
    // fill, then the axis colour.
    if (ownNegative) out += "<x14:negativeFillColor rgb=\"" + negative + "\"/>";
    out += "<x14:axisColor rgb=\"FF000000\"/></x14:dataBar></x14:cfRule>";
    return out;
}

}  // namespace

// Returns "" for a refused rule and leaves `dxfs` untouched, because the format is added only once
// the body has been accepted. `anchor` serves the generated formulas, and a non-empty
// `extensionId` has to be the id of the x14 rule written with this one. Attributes and body are
// built apart because the kind's attributes belong inside the opening tag, which is put together
// last.
std::string buildCfRuleXml(const JsonValue& rule, std::vector<DxfEntry>& dxfs, std::string_view anchor,
                           std::string_view extensionId) {
    const JsonValue* content = member(&rule, "rule");
    const std::string_view type = textOf(member(content, "type")).value_or("");
    const std::string_view op = textOf(member(content, "operator")).value_or("");
    std::string_view fileType = fileTypeOf(type, op);
    // The program's own "Duplicate Values..." rule is kept as "uniqueValues" under its "cf-dup-" id but
    // highlights what occurs more than once.
    if (type == "uniqueValues" && textOf(member(&rule, "cfId")).value_or("").starts_with("cf-dup-")) fileType = "duplicateValues";
    std::string attributes;
    std::string body;
    bool usable = true;
    bool styled = true;
    if (type == "cellIs") {
        usable = appendCellIsBody(attributes, body, *content);
    } else if (type == "colorScale") {
        usable = appendColorScaleBody(body, *content);
        // Colour scales, data bars and icon sets draw with their own colours or icons, so no
        // `dxfs` entry is spent on them.
        styled = false;
    } else if (type == "dataBar") {
        std::string none;
        appendDataBarBody(none, body, *content);
        styled = false;
    } else if (type == "iconSet") {
        usable = appendIconSetBody(body, *content);
        styled = false;
    } else if (type == "top10") {
        const auto rank = numberOf(member(content, "rank"));
        // The range is tested before the fraction is cut off: 10.7 gives rank 10, but 0.5 and
        // 1000.5 are both refused.
        if (!rank || *rank < 1 || *rank > 1000) return {};
        if (isTruthy(member(content, "percent"))) attributes += " percent=\"1\"";
        if (isTruthy(member(content, "bottom"))) attributes += " bottom=\"1\"";
        appendIntAttribute(attributes, "rank", static_cast<long long>(*rank));
    } else if (type == "text" && !fileType.empty()) {
        const std::string_view text = textOf(member(content, "text")).value_or("");
        attributes += " operator=\"";
        // The `operator` attribute has its own vocabulary: `contains` is `containsText` both here
        // and as the rule type, while `notContains` stays as it is here although its type is
        // `notContainsText`.
        attributes += op == "contains" ? "containsText" : op;
        attributes += "\"";
        appendTextAttribute(attributes, "text", text);
        appendKeptOrGeneratedFormula(body, *content, type, anchor);
    } else if (isOneOf(type, kPlainKinds)) {
        // The unique and duplicate kinds carry no formula. The branch tests `type`, so a record
        // switched to `duplicateValues` above still arrives here as `uniqueValues`.
        if (type != "uniqueValues" && type != "duplicateValues") appendKeptOrGeneratedFormula(body, *content, type, anchor);
    } else if (type == "timePeriod") {
        const std::string_view period = textOf(member(content, "timePeriod")).value_or("");
        if (!isOneOf(period, kTimePeriods)) return {};
        appendTextAttribute(attributes, "timePeriod", period);
        appendKeptOrGeneratedFormula(body, *content, type, anchor);
    } else if (type == "aboveAverage") {
        const JsonValue* above = member(content, "aboveAverage");
        if (above && !isTruthy(above)) attributes += " aboveAverage=\"0\"";
        if (isTruthy(member(content, "equalAverage"))) attributes += " equalAverage=\"1\"";
        // A value outside 1 to 3 drops only this attribute, and the rule stays as a plain average
        // rule. 2.5 is written as 2.
        if (const auto deviations = numberOf(member(content, "stdDev")); deviations && *deviations >= 1 && *deviations <= 3) {
            appendIntAttribute(attributes, "stdDev", static_cast<long long>(*deviations));
        }
    } else if (type == "expression") {
        const std::string_view formula = textOf(member(content, "formula")).value_or("");
        // The formula is the entire condition of this kind, so without one there is nothing to
        // write.
        if (formula.empty()) return {};
        appendFormulaText(body, formula);
    } else {
        usable = false;
    }
    if (!usable) return {};

    std::string out = "<cfRule type=\"";
    out += fileType;
    out += "\"";
    if (styled) {
        DxfEntry dxf;
        if (styleOf(*content, dxf)) {
            // The id is the index the new entry is about to take: with four entries in the list it
            // is 4, and the push that follows puts the format there. The size therefore has to be
            // read before the push.
            appendIntAttribute(out, "dxfId", static_cast<long long>(dxfs.size()));
            dxfs.push_back(std::move(dxf));
        }
    }
    appendIntAttribute(out, "priority", priorityOf(member(&rule, "priority")));
    if (isOn(member(&rule, "stopIfTrue"))) out += " stopIfTrue=\"1\"";
    out += attributes;
    out += ">";
    out += body;
    if (!extensionId.empty()) {
        out += "<extLst><ext uri=\"";
        out += kRuleExtensionUri;
        out += "\" xmlns:x14=\"";
        out += kX14Namespace;
        out += "\"><x14:id>";
        out += extensionId;
        out += "</x14:id></ext></extLst>";
    }
    out += "</cfRule>";
    return out;
}

void appendConditionalFormatting(std::string& out, const JsonValue* sheet, std::vector<DxfEntry>& dxfs,
                                 std::string* extensions) {
    const JsonValue* rules = member(sheet, "conditionalFormatting");
    if (!rules || !rules->IsArray()) return;
    long long madeIds = 0;
    for (const JsonValue& rule : rules->GetArray()) {
        const JsonValue* ranges = member(&rule, "ranges");
        if (!ranges || !ranges->IsArray()) continue;
        std::string sqref;
        std::string anchor;
        for (const JsonValue& range : ranges->GetArray()) {
            const auto cells = featureRangeOf(&range);
            if (!cells) continue;
            if (anchor.empty()) {
                // The first usable range is shrunk to its top-left cell, so B2:C5 gives B2. Later
                // ranges join `sqref` but do not move the anchor.
                CellRange first = *cells;
                first.endRow = first.startRow;
                first.endColumn = first.startColumn;
                appendReferencePart(anchor, first);
            }
            if (!sqref.empty()) sqref.push_back(' ');
            appendRangeText(sqref, *cells);
        }
        // None of the ranges could be read, so the rule would apply to no cells.
        if (sqref.empty()) continue;
        const JsonValue* content = member(&rule, "rule");
        const std::string_view type = textOf(member(content, "type")).value_or("");
        std::string extension(keptExtension(content));
        std::string id = extension.empty() ? std::string() : extensionIdOf(extension);
        // An x14 form is made only for a data bar that kept none, and only when the caller
        // collects extensions.
        if (extension.empty() && type == "dataBar" && extensions) {
            // {00000000-0000-4000-8000-NNNNNNNNNNNN}: unique within the sheet, as the link needs.
            std::string number;
            appendInt(number, ++madeIds);
            // The number is padded to twelve digits, so the first is 000000000001. A bar that
            // turns out to need no x14 form still uses up its number, and the gap does no harm
            // because ids only have to differ.
            id = "{00000000-0000-4000-8000-" + std::string(12 - std::min<std::size_t>(12, number.size()), '0') + number + "}";
            extension = madeBarExtension(*content, id);
            if (extension.empty()) id.clear();
        }
        // With no collector the x14 half has nowhere to go, so the id is cleared too; otherwise
        // the plain rule would link to a rule that is not written. This also protects the use of
        // `*extensions` below, which is guarded only by the test on `extension`.
        if (!extensions) extension.clear(), id.clear();
        // Such a rule exists only in x14 form, so no plain rule is written for it and nothing is
        // added to `dxfs`. If it has no extension to write, the record leaves no output at all.
        const bool extensionOnly = isTruthy(member(content, "extOnly"));
        if (!extensionOnly) {
            const std::string cfRule = buildCfRuleXml(rule, dxfs, anchor, id);
            // Leaving here also skips the x14 half, so a refused rule does not leave an extension
            // behind that no plain rule names.
            if (cfRule.empty()) continue;
            // Each record gets an element of its own, even when two records cover the same ranges,
            // and the order of the list is kept.
            out += "\n<conditionalFormatting sqref=\"" + sqref + "\">" + cfRule + "</conditionalFormatting>";
        }
        if (!extension.empty()) {
            *extensions += "<x14:conditionalFormatting xmlns:xm=\"";
            *extensions += kXmNamespace;
            *extensions += "\">";
            *extensions += extension;
            *extensions += "<xm:sqref>" + sqref + "</xm:sqref></x14:conditionalFormatting>";
        }
    }
}

// Writes a complete `<extLst>`, so it is meant for one call per worksheet, with the string that
// appendConditionalFormatting filled. The list closes the worksheet in the schema, which is why
// these rules cannot go out beside the plain ones.
void appendConditionalFormatExtensions(std::string& out, const std::string& extensions) {
    if (extensions.empty()) return;
    out += "\n<extLst><ext uri=\"";
    out += kSheetExtensionUri;
    // The collected elements use the x14 prefix without declaring it on their wrapper, so they
    // depend on this declaration.
    out += "\" xmlns:x14=\"";
    out += kX14Namespace;
    out += "\"><x14:conditionalFormattings>";
    out += extensions;
    out += "</x14:conditionalFormattings></ext></extLst>";
}

}  // namespace tovals::xlsxwrite
