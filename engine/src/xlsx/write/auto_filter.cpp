#include "xlsx/write/auto_filter.h"

#include <cmath>
#include <set>

#include "xlsx/xml_fragment.h"
#include "xlsx/write/argb_color.h"
#include "xlsx/write/cell_ranges.h"
#include "xlsx/write/write_text.h"
#include "xlsx/write/xml_escape.h"

namespace tovals::xlsxwrite {
namespace {

bool isFilterOperator(std::string_view name) {
    return name == "equal" || name == "notEqual" || name == "greaterThan" || name == "greaterThanOrEqual" ||
           name == "lessThan" || name == "lessThanOrEqual";
}

// A criterion's value as text; false when it is neither text nor a finite number.
bool appendFilterValue(std::string& out, const JsonValue* value) {
    if (const auto text = textOf(value)) {
        appendEscapeXmlAttribute(out, *text);
        return true;
    }
    if (const auto number = numberOf(value)) {
        appendDecimal(out, *number);
        return true;
    }
    return false;
}

void appendValueFilters(std::string& out, const JsonValue* filters) {
    out += "<filters";
    if (isOn(member(filters, "blank"))) out += " blank=\"1\"";
    out += ">";
    if (const JsonValue* values = member(filters, "filters"); values && values->IsArray()) {
        for (const JsonValue& value : values->GetArray()) {
            std::string text;
            if (!appendFilterValue(text, &value)) continue;
            out += "<filter val=\"" + text + "\"/>";
        }
    }
    out += "</filters>";
}

// False when no criterion is usable, so the column is written without one.
bool appendCustomFilters(std::string& out, const JsonValue* custom) {
    const JsonValue* criteria = member(custom, "customFilters");
    if (!criteria || !criteria->IsArray()) return false;
    std::string written;
    int count = 0;
    for (const JsonValue& criterion : criteria->GetArray()) {
        if (count == 2) break;
        const JsonValue* op = member(&criterion, "operator");
        const std::string_view name = textOf(op).value_or("");
        if (op && !op->IsNull() && !name.empty() && !isFilterOperator(name)) continue;
        std::string value;
        if (!appendFilterValue(value, member(&criterion, "val"))) continue;
        written += "<customFilter";
        if (!name.empty()) written += " operator=\"" + std::string(name) + "\"";
        written += " val=\"" + value + "\"/>";
        ++count;
    }
    if (count == 0) return false;
    out += "<customFilters";
    if (isOn(member(custom, "and"))) out += " and=\"1\"";
    out += ">" + written + "</customFilters>";
    return true;
}

// The first colour of the component's fill or text colours as a differential format's index; false
// when there is none that converts. The file holds one colour per column.
bool appendColorFilter(std::string& out, const JsonValue* colors, std::vector<DxfEntry>* dxfs) {
    if (!dxfs || !colors || !colors->IsObject()) return false;
    for (const auto& [key, fill] : {std::pair<std::string_view, bool>{"cellFillColors", true}, {"cellTextColors", false}}) {
        const JsonValue* list = member(colors, key);
        if (!list || !list->IsArray()) continue;
        for (const JsonValue& color : list->GetArray()) {
            const std::string argb = toArgb(textOf(&color).value_or(""));
            if (argb.empty()) continue;
            // A solid fill names its colour as both pattern colours: readers of colour filters differ in
            // which one they take (a conditional format's fill has only the background one).
            DxfEntry entry;
            entry.xml = fill ? "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + argb + "\"/><bgColor rgb=\"" + argb +
                                   "\"/></patternFill></fill>"
                             : "<font><color rgb=\"" + argb + "\"/></font>";
            out += "<colorFilter";
            appendIntAttribute(out, "dxfId", static_cast<long long>(dxfs->size()));
            if (!fill) out += " cellColor=\"0\"";
            out += "/>";
            dxfs->push_back(std::move(entry));
            return true;
        }
    }
    return false;
}

bool isDynamicFilterType(std::string_view type) {
    static constexpr std::string_view kTypes[] = {
        "null", "aboveAverage", "belowAverage", "tomorrow", "today", "yesterday", "nextWeek", "thisWeek", "lastWeek",
        "nextMonth", "thisMonth", "lastMonth", "nextQuarter", "thisQuarter", "lastQuarter", "nextYear", "thisYear",
        "lastYear", "yearToDate", "Q1", "Q2", "Q3", "Q4", "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M10",
        "M11", "M12"};
    for (std::string_view known : kTypes) {
        if (type == known) return true;
    }
    return false;
}

bool isIconSetType(std::string_view name) {
    static constexpr std::string_view kSets[] = {"3Arrows", "3ArrowsGray", "3Flags", "3TrafficLights1", "3TrafficLights2",
                                                 "3Signs", "3Symbols", "3Symbols2", "4Arrows", "4ArrowsGray", "4RedToBlack",
                                                 "4Rating", "4TrafficLights", "5Arrows", "5ArrowsGray", "5Rating", "5Quarters"};
    for (std::string_view known : kSets) {
        if (name == known) return true;
    }
    return false;
}

// A top-10, dynamic, icon or unmatched colour filter kept from a file; false when the record's is not
// one the file can hold.
bool appendFileOnlyFilter(std::string& out, const JsonValue* column, std::vector<DxfEntry>* dxfs) {
    if (const JsonValue* icon = member(column, "iconFilter"); icon && icon->IsObject()) {
        const std::string_view set = textOf(member(icon, "iconSet")).value_or("");
        if (!isIconSetType(set)) return false;
        out += "<iconFilter iconSet=\"";
        out += set;
        out += "\"";
        if (const std::optional<double> id = numberOf(member(icon, "iconId")); id && *id >= 0 && *id == std::trunc(*id) && *id < 5) {
            appendIntAttribute(out, "iconId", static_cast<long long>(*id));
        }
        out += "/>";
        return true;
    }
    if (const JsonValue* color = member(column, "colorFilter"); color && color->IsObject()) {
        const std::string_view dxf = textOf(member(color, "dxf")).value_or("");
        if (!dxfs || !xlsxfragment::isWritableDxfContent(dxf)) return false;
        out += "<colorFilter";
        appendIntAttribute(out, "dxfId", static_cast<long long>(dxfs->size()));
        if (const JsonValue* cell = member(color, "cellColor"); cell && !isTruthy(cell)) out += " cellColor=\"0\"";
        out += "/>";
        DxfEntry entry;
        entry.xml = std::string(dxf);
        dxfs->push_back(std::move(entry));
        return true;
    }
    if (const JsonValue* top10 = member(column, "top10"); top10 && top10->IsObject()) {
        const std::optional<double> val = numberOf(member(top10, "val"));
        if (!val) return false;
        out += "<top10";
        if (!isTruthy(member(top10, "top"))) out += " top=\"0\"";
        if (isTruthy(member(top10, "percent"))) out += " percent=\"1\"";
        out += " val=\"";
        appendDecimal(out, *val);
        out += "\"/>";
        return true;
    }
    const JsonValue* dynamic = member(column, "dynamicFilter");
    const std::string_view type = textOf(member(dynamic, "type")).value_or("");
    if (!isDynamicFilterType(type)) return false;
    out += "<dynamicFilter type=\"";
    out += type;
    out += "\"";
    for (const char* key : {"val", "maxVal"}) {
        if (const std::optional<double> number = numberOf(member(dynamic, key))) {
            out += " ";
            out += key;
            out += "=\"";
            appendDecimal(out, *number);
            out += "\"";
        }
    }
    out += "/>";
    return true;
}

}  // namespace

void appendAutoFilter(std::string& out, const JsonValue* sheet, std::vector<DxfEntry>* dxfs) {
    const JsonValue* filter = member(sheet, "autoFilter");
    const auto range = featureRangeOf(member(filter, "ref"));
    if (!range) return;
    out += "\n<autoFilter ref=\"";
    appendRangeText(out, *range);
    out += "\">";
    std::set<long long> seen;
    if (const JsonValue* columns = member(filter, "filterColumns"); columns && columns->IsArray()) {
        for (const JsonValue& column : columns->GetArray()) {
            const auto colId = numberOf(member(&column, "colId"));
            // A column past the range cannot be written back valid: other programs refuse it.
            if (!colId || *colId < 0 || *colId != std::trunc(*colId) || *colId > static_cast<double>(range->endColumn - range->startColumn)) continue;
            const long long id = static_cast<long long>(*colId);
            if (!seen.insert(id).second) continue;
            out += "<filterColumn";
            appendIntAttribute(out, "colId", id);
            const JsonValue* values = member(&column, "filters");
            if (values && values->IsObject()) {
                out += ">";
                appendValueFilters(out, values);
                out += "</filterColumn>";
                continue;
            }
            std::string custom;
            if (appendCustomFilters(custom, member(&column, "customFilters")) || appendColorFilter(custom, member(&column, "colorFilters"), dxfs) ||
                appendFileOnlyFilter(custom, &column, dxfs)) {
                out += ">" + custom + "</filterColumn>";
                continue;
            }
            out += "/>";
        }
    }
    out += "</autoFilter>";
}

}  // namespace tovals::xlsxwrite
