#include "xlsx/write/conditional_formats.h"

#include <climits>
#include <cmath>

#include "xlsx/write/argb_color.h"
#include "xlsx/write/cell_ranges.h"
#include "xlsx/write/write_text.h"
#include "xlsx/write/xml_escape.h"

namespace tovals::xlsxwrite {
namespace {

constexpr std::string_view kDataBarColor = "FF638EC6";

bool isCellIsOperator(std::string_view name) {
    return name == "equal" || name == "notEqual" || name == "greaterThan" || name == "greaterThanOrEqual" ||
           name == "lessThan" || name == "lessThanOrEqual" || name == "between" || name == "notBetween";
}

bool isValueObjectType(std::string_view type) {
    return type == "min" || type == "max" || type == "percent" || type == "num";
}

// `<formula>` with a number as its decimal text or a text as it stands; false for any other value.
bool appendFormula(std::string& out, const JsonValue* value) {
    if (const auto number = numberOf(value)) {
        out += "<formula>";
        appendDecimal(out, *number);
        out += "</formula>";
        return true;
    }
    const auto text = textOf(value);
    if (!text || text->empty()) return false;
    out += "<formula>";
    appendEscapeXmlAttribute(out, *text);
    out += "</formula>";
    return true;
}

// `<cfvo type="T"[ val="V"]/>`; a number type without its number is refused.
bool appendValueObject(std::string& out, const JsonValue* object) {
    const std::string_view type = textOf(member(object, "type")).value_or("");
    if (!isValueObjectType(type)) return false;
    const auto value = numberOf(member(object, "value"));
    if (!value && (type == "num" || type == "percent")) return false;
    out += "<cfvo type=\"";
    out += type;
    out += "\"";
    if (value) {
        out += " val=\"";
        appendDecimal(out, *value);
        out += "\"";
    }
    out += "/>";
    return true;
}

// The rule's format, when its style sets at least one of the four fields.
bool styleOf(const JsonValue* style, DxfEntry& dxf) {
    dxf.bold = isOn(member(style, "bold"));
    dxf.italic = isOn(member(style, "italic"));
    dxf.fontArgb = toArgb(textOf(member(style, "font")).value_or(""));
    dxf.fillArgb = toArgb(textOf(member(style, "bg")).value_or(""));
    return dxf.bold || dxf.italic || !dxf.fontArgb.empty() || !dxf.fillArgb.empty();
}

bool appendCellIsBody(std::string& attributes, std::string& body, const JsonValue& rule, std::vector<DxfEntry>& dxfs) {
    const JsonValue* op = member(&rule, "operator");
    const std::string_view name = op ? textOf(op).value_or("") : std::string_view("equal");
    if (!isCellIsOperator(name)) return false;
    const JsonValue* value = member(&rule, "value");
    if (name == "between" || name == "notBetween") {
        if (!value || !value->IsArray() || value->Size() != 2) return false;
        if (!appendFormula(body, &(*value)[0]) || !appendFormula(body, &(*value)[1])) return false;
    } else if (!appendFormula(body, value)) {
        return false;
    }
    attributes += " operator=\"";
    attributes += name;
    attributes += "\"";
    DxfEntry dxf;
    if (styleOf(member(&rule, "style"), dxf)) {
        appendIntAttribute(attributes, "dxfId", static_cast<long long>(dxfs.size()));
        dxfs.push_back(std::move(dxf));
    }
    return true;
}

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
    if (count < 2) return false;
    body += "<colorScale>" + values + colors + "</colorScale>";
    return true;
}

void appendDataBarBody(std::string& body, const JsonValue& rule) {
    const JsonValue* config = member(&rule, "config");
    body += "<dataBar>";
    if (!appendValueObject(body, member(config, "min"))) body += "<cfvo type=\"min\"/>";
    if (!appendValueObject(body, member(config, "max"))) body += "<cfvo type=\"max\"/>";
    std::string argb = toArgb(textOf(member(config, "positiveColor")).value_or(""));
    if (argb.empty()) argb = kDataBarColor;
    body += "<color rgb=\"" + argb + "\"/></dataBar>";
}

// The priority as the schema's integer: truncated into 1 to INT_MAX; 1 when missing.
long long priorityOf(const JsonValue* value) {
    const auto number = numberOf(value);
    if (!number) return 1;
    return static_cast<long long>(std::fmin(static_cast<double>(INT_MAX), std::fmax(1.0, std::trunc(*number))));
}

}  // namespace

std::string buildCfRuleXml(const JsonValue& rule, std::vector<DxfEntry>& dxfs) {
    const JsonValue* content = member(&rule, "rule");
    const std::string_view type = textOf(member(content, "type")).value_or("");
    std::string attributes;
    std::string body;
    const std::size_t dxfCount = dxfs.size();
    bool usable = false;
    if (type == "cellIs") {
        usable = appendCellIsBody(attributes, body, *content, dxfs);
    } else if (type == "colorScale") {
        usable = appendColorScaleBody(body, *content);
    } else if (type == "dataBar") {
        appendDataBarBody(body, *content);
        usable = true;
    }
    if (!usable) {
        dxfs.resize(dxfCount);
        return {};
    }
    std::string out = "<cfRule type=\"";
    out += type;
    out += "\"";
    appendIntAttribute(out, "priority", priorityOf(member(&rule, "priority")));
    if (isOn(member(&rule, "stopIfTrue"))) out += " stopIfTrue=\"1\"";
    out += attributes;
    out += ">";
    out += body;
    out += "</cfRule>";
    return out;
}

void appendConditionalFormatting(std::string& out, const JsonValue* sheet, std::vector<DxfEntry>& dxfs) {
    const JsonValue* rules = member(sheet, "conditionalFormatting");
    if (!rules || !rules->IsArray()) return;
    for (const JsonValue& rule : rules->GetArray()) {
        const JsonValue* ranges = member(&rule, "ranges");
        if (!ranges || !ranges->IsArray()) continue;
        std::string sqref;
        for (const JsonValue& range : ranges->GetArray()) {
            const auto cells = featureRangeOf(&range);
            if (!cells) continue;
            if (!sqref.empty()) sqref.push_back(' ');
            appendRangeText(sqref, *cells);
        }
        if (sqref.empty()) continue;
        const std::string cfRule = buildCfRuleXml(rule, dxfs);
        if (cfRule.empty()) continue;
        out += "\n<conditionalFormatting sqref=\"" + sqref + "\">" + cfRule + "</conditionalFormatting>";
    }
}

}  // namespace tovals::xlsxwrite
