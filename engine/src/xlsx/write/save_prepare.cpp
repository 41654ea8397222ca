#include "xlsx/write/save_prepare.h"

#include <string>

#include "xlsx/write/cell_ranges.h"

namespace tovals::xlsxwrite {
namespace {

using Allocator = JsonDocument::AllocatorType;

// Null for a null or non-object parent as well as for a missing key, so lookups can be chained
// without checks in between. The pointer goes stale when members are added to or removed from the
// same object.
JsonValue* mutableMember(JsonValue* object, std::string_view key) {
    if (!object || !object->IsObject()) return nullptr;
    const auto found = object->FindMember(rapidjson::StringRef(key.data(), key.size()));
    return found == object->MemberEnd() ? nullptr : &found->value;
}

// Replaces an existing member instead of adding a second one, since AddMember does not look for
// duplicates. The key is copied into the allocator, so a temporary view is fine; `value` is moved
// from.
void setMember(JsonValue& object, std::string_view key, JsonValue&& value, Allocator& allocator) {
    if (JsonValue* existing = mutableMember(&object, key)) {
        *existing = std::move(value);
        return;
    }
    object.AddMember(JsonValue(key.data(), static_cast<rapidjson::SizeType>(key.size()), allocator), value, allocator);
}

// The parsed `data` of the resources entry named `name`; null when missing or not a JSON object.
JsonValue resourceData(JsonDocument& doc, std::string_view name) {
    const JsonValue* resources = member(&doc, "resources");
    if (!resources || !resources->IsArray()) return JsonValue();
    for (const JsonValue& entry : resources->GetArray()) {
        // The first entry with the name decides: if its data is missing, damaged or not an object,
        // a later entry of the same name is not tried.
        if (textOf(member(&entry, "name")).value_or("") != name) continue;
        const std::optional<std::string_view> data = textOf(member(&entry, "data"));
        if (!data) return JsonValue();
        // Parsing with the document's allocator and then copying the root gives a value that does
        // not depend on `parsed`, which is destroyed on return.
        JsonDocument parsed(&doc.GetAllocator());
        parsed.Parse<rapidjson::kParseFullPrecisionFlag>(data->data(), data->size());
        if (parsed.HasParseError() || !parsed.IsObject()) return JsonValue();
        return JsonValue(parsed, doc.GetAllocator());
    }
    return JsonValue();
}

// Calls `apply(sheet, value)` for each key of `data` that names a sheet of the record.
template <typename Apply>
void eachSheetOf(JsonDocument& doc, JsonValue& data, Apply&& apply) {
    JsonValue* sheets = mutableMember(&doc, "sheets");
    // This also takes in the null that resourceData returns on failure, so the lift functions need
    // no check of their own and leave the sheets as they were.
    if (!sheets || !sheets->IsObject() || !data.IsObject()) return;
    for (auto& entry : data.GetObject()) {
        JsonValue* sheet = mutableMember(sheets, keyOf(entry.name));
        if (sheet && sheet->IsObject()) apply(*sheet, entry.value);
    }
}

// Checks only that the four bounds are numbers, not their order or size.
bool isCellRange(const JsonValue* value) {
    if (!value || !value->IsObject()) return false;
    for (const char* key : {"startRow", "endRow", "startColumn", "endColumn"}) {
        if (!numberOf(member(value, key))) return false;
    }
    return true;
}

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        if (text == name) return true;
    }
    return false;
}

// A validation rule as the component keeps it -> the writer's entry; null for a rule without a
// written type or a usable range.
JsonValue validationEntry(const JsonValue& rule, Allocator& allocator) {
    const std::string_view type = textOf(member(&rule, "type")).value_or("");
    if (!isOneOf(type, {"list", "whole", "decimal", "date", "time", "textLength", "custom", "any"})) return JsonValue();
    std::string sqref;
    if (const JsonValue* ranges = member(&rule, "ranges"); ranges && ranges->IsArray()) {
        for (const JsonValue& range : ranges->GetArray()) {
            if (!isCellRange(&range)) continue;
            const auto cells = featureRangeOf(&range);
            if (!cells) continue;
            if (!sqref.empty()) sqref.push_back(' ');
            appendRangeText(sqref, *cells);
        }
    }
    if (sqref.empty()) return JsonValue();
    JsonValue entry(rapidjson::kObjectType);
    const auto copyText = [&](std::string_view from, std::string_view to) {
        const std::optional<std::string_view> text = textOf(member(&rule, from));
        if (!text || (text->empty() && from != "formula1" && from != "formula2")) return;
        setMember(entry, to, JsonValue(text->data(), static_cast<rapidjson::SizeType>(text->size()), allocator), allocator);
    };
    copyText("type", "type");
    setMember(entry, "sqref", JsonValue(sqref.data(), static_cast<rapidjson::SizeType>(sqref.size()), allocator), allocator);
    // The component's defaults where a rule made in the window leaves a flag unset: blanks are valid
    // and a wrong entry is refused with its message (the file's defaults are the opposite); a rule
    // with a prompt shows it. The drop-down flag means the same in both (set: no arrow).
    const bool hasPrompt = !textOf(member(&rule, "promptText")).value_or(textOf(member(&rule, "prompt")).value_or("")).empty();
    const std::pair<std::string_view, bool> flags[] = {
        {"allowBlank", true}, {"showInputMessage", hasPrompt}, {"showErrorMessage", true}, {"showDropDown", false}};
    for (const auto& [flag, unset] : flags) {
        const JsonValue* value = member(&rule, flag);
        setMember(entry, flag, JsonValue(value && value->IsBool() ? value->GetBool() : unset), allocator);
    }
    copyText("formula1", "formula1");
    copyText("formula2", "formula2");
    const std::string_view op = textOf(member(&rule, "operator")).value_or("");
    if (type != "list" && type != "custom" && type != "any" &&
        isOneOf(op, {"between", "notBetween", "equal", "notEqual", "greaterThan", "greaterThanOrEqual", "lessThan",
                     "lessThanOrEqual"})) {
        copyText("operator", "operator");
    }
    if (isOneOf(textOf(member(&rule, "errorStyle")).value_or(""), {"stop", "warning", "information"})) {
        copyText("errorStyle", "errorStyle");
    }
    copyText("errorTitle", "errorTitle");
    copyText("error", "error");
    copyText("promptTitle", "promptTitle");
    copyText("prompt", "prompt");
    copyText("promptText", "prompt");
    return entry;
}

bool sameRange(const JsonValue* a, const JsonValue* b) {
    for (const char* key : {"startRow", "endRow", "startColumn", "endColumn"}) {
        const std::optional<double> x = numberOf(member(a, key)), y = numberOf(member(b, key));
        if (!x || !y || *x != *y) return false;
    }
    return true;
}

// The component does not apply top-10, dynamic and icon filters, nor a colour filter it cannot match
// (kept with its format as `colorFilter`), and leaves them out of its list: the sheet's
// record from the file still has them, and while the filter covers the same range they are kept, for
// the columns the component gave no criteria of its own.
void keepFileOnlyColumns(JsonValue& columns, const JsonValue* fileFilter, const JsonValue& ref, Allocator& allocator) {
    const JsonValue* fileColumns = member(fileFilter, "filterColumns");
    if (!fileColumns || !fileColumns->IsArray() || !sameRange(member(fileFilter, "ref"), &ref)) return;
    for (const JsonValue& column : fileColumns->GetArray()) {
        if (!member(&column, "top10") && !member(&column, "dynamicFilter") && !member(&column, "iconFilter") &&
            !member(&column, "colorFilter")) {
            continue;
        }
        const std::optional<double> colId = numberOf(member(&column, "colId"));
        bool taken = false;
        for (const JsonValue& own : columns.GetArray()) taken = taken || numberOf(member(&own, "colId")) == colId;
        if (!colId || taken) continue;
        // In the column's place, so that the file lists its columns in order.
        JsonValue ordered(rapidjson::kArrayType);
        bool placed = false;
        for (JsonValue& own : columns.GetArray()) {
            if (!placed && numberOf(member(&own, "colId")).value_or(0) > *colId) {
                ordered.PushBack(JsonValue(column, allocator), allocator);
                placed = true;
            }
            ordered.PushBack(own, allocator);
        }
        if (!placed) ordered.PushBack(JsonValue(column, allocator), allocator);
        columns = ordered;
    }
}

// The component hides the rows a filter leaves out without marking them in `rowData`; the file marks
// them hidden, so other programs show the filter's result. Only rows under the header row count.
void hideFilteredOutRows(JsonValue& sheet, const JsonValue* filteredOut, double headerRow, double lastRow, Allocator& allocator) {
    if (!filteredOut || !filteredOut->IsArray() || filteredOut->Empty()) return;
    if (!mutableMember(&sheet, "rowData") || !mutableMember(&sheet, "rowData")->IsObject()) {
        setMember(sheet, "rowData", JsonValue(rapidjson::kObjectType), allocator);
    }
    JsonValue& rows = *mutableMember(&sheet, "rowData");
    for (const JsonValue& entry : filteredOut->GetArray()) {
        const std::optional<double> row = numberOf(&entry);
        if (!row || *row != static_cast<double>(static_cast<long long>(*row)) || *row <= headerRow || *row > lastRow) continue;
        const std::string key = std::to_string(static_cast<long long>(*row));
        JsonValue* record = mutableMember(&rows, key);
        if (!record || !record->IsObject()) {
            setMember(rows, key, JsonValue(rapidjson::kObjectType), allocator);
            record = mutableMember(&rows, key);
        }
        setMember(*record, "hd", JsonValue(1), allocator);
    }
}

void liftFilters(JsonDocument& doc) {
    JsonValue data = resourceData(doc, "SHEET_FILTER_PLUGIN");
    Allocator& allocator = doc.GetAllocator();
    eachSheetOf(doc, data, [&](JsonValue& sheet, JsonValue& value) {
        const JsonValue* ref = member(&value, "ref");
        if (!isCellRange(ref)) return;
        JsonValue filter(rapidjson::kObjectType);
        JsonValue range(rapidjson::kObjectType);
        for (const char* key : {"startRow", "endRow", "startColumn", "endColumn"}) {
            setMember(range, key, JsonValue(*numberOf(member(ref, key))), allocator);
        }
        setMember(filter, "ref", std::move(range), allocator);
        const double firstColumn = *numberOf(member(ref, "startColumn"));
        const double lastColumn = *numberOf(member(ref, "endColumn"));
        // The component numbers a column on the sheet; the file from the range's first column.
        if (JsonValue* columns = mutableMember(&value, "filterColumns"); columns && columns->IsArray()) {
            JsonValue inRange(rapidjson::kArrayType);
            for (const JsonValue& column : columns->GetArray()) {
                const std::optional<double> colId = numberOf(member(&column, "colId"));
                if (!colId || *colId < firstColumn || *colId > lastColumn) continue;
                JsonValue copy(column, allocator);
                setMember(copy, "colId", JsonValue(*colId - firstColumn), allocator);
                inRange.PushBack(std::move(copy), allocator);
            }
            keepFileOnlyColumns(inRange, member(&sheet, "autoFilter"), *ref, allocator);
            setMember(filter, "filterColumns", std::move(inRange), allocator);
        }
        setMember(sheet, "autoFilter", std::move(filter), allocator);
        hideFilteredOutRows(sheet, member(&value, "cachedFilteredOut"), *numberOf(member(ref, "startRow")),
                            *numberOf(member(ref, "endRow")), allocator);
    });
}

void liftRules(JsonDocument& doc) {
    JsonValue data = resourceData(doc, "SHEET_CONDITIONAL_FORMATTING_PLUGIN");
    Allocator& allocator = doc.GetAllocator();
    eachSheetOf(doc, data, [&](JsonValue& sheet, JsonValue& value) {
        // An empty or non-array value changes nothing, so rules already on the sheet remain. The
        // array is copied as it stands, without checking the single rules.
        if (value.IsArray() && !value.Empty()) setMember(sheet, "conditionalFormatting", JsonValue(value, allocator), allocator);
    });
}

void liftValidations(JsonDocument& doc) {
    JsonValue data = resourceData(doc, "SHEET_DATA_VALIDATION_PLUGIN");
    Allocator& allocator = doc.GetAllocator();
    eachSheetOf(doc, data, [&](JsonValue& sheet, JsonValue& value) {
        if (!value.IsArray()) return;
        JsonValue entries(rapidjson::kArrayType);
        for (const JsonValue& rule : value.GetArray()) {
            JsonValue entry = validationEntry(rule, allocator);
            if (entry.IsObject()) entries.PushBack(entry, allocator);
        }
        // Set even when no entry survives: unlike the conditional formats, an array here replaces
        // the sheet's earlier validations, if need be with an empty list.
        setMember(sheet, "dataValidations", std::move(entries), allocator);
    });
}

// A protected sheet keeps `locked` and its attribute text; any other protection record goes.
void reduceProtection(JsonDocument& doc) {
    JsonValue* sheets = mutableMember(&doc, "sheets");
    if (!sheets || !sheets->IsObject()) return;
    Allocator& allocator = doc.GetAllocator();
    for (auto& entry : sheets->GetObject()) {
        JsonValue& sheet = entry.value;
        if (!sheet.IsObject()) continue;
        JsonValue* protection = mutableMember(&sheet, "protection");
        if (!protection) continue;
        const JsonValue* locked = member(protection, "locked");
        if (isOn(locked)) {
            // `raw` views text inside the old protection record, so it is copied into `reduced`
            // before that record is overwritten.
            const std::string_view raw = textOf(member(protection, "rawAttrs")).value_or("");
            JsonValue reduced(rapidjson::kObjectType);
            setMember(reduced, "locked", JsonValue(true), allocator);
            setMember(reduced, "rawAttrs", JsonValue(raw.data(), static_cast<rapidjson::SizeType>(raw.size()), allocator),
                      allocator);
            *protection = std::move(reduced);
        } else {
            // Removing a member can move another into its place, so `protection` and `locked` must
            // not be used after this.
            sheet.RemoveMember("protection");
        }
    }
}

void dropUnusableNames(JsonDocument& doc) {
    JsonValue* names = mutableMember(&doc, "definedNames");
    if (!names) return;
    if (!names->IsArray()) {
        names->SetArray();
        return;
    }
    // Erase closes the gap and returns the position of the following element, so the step forward
    // happens only for a kept name, and End() is read again on each pass because the array may
    // have shrunk.
    for (auto it = names->Begin(); it != names->End();) {
        const bool usable = it->IsObject() && !textOf(member(&*it, "name")).value_or("").empty() &&
                            !textOf(member(&*it, "formulaOrRefString")).value_or("").empty();
        it = usable ? it + 1 : names->Erase(it);
    }
}

}  // namespace

// The steps set different members and none reads what another wrote, so their order does not
// matter. A document that is not an object is left alone, because the member lookups and GetObject
// calls need one.
void prepareSnapshotForXlsx(JsonDocument& doc) {
    if (!doc.IsObject()) return;
    liftFilters(doc);
    liftRules(doc);
    reduceProtection(doc);
    dropUnusableNames(doc);
    liftValidations(doc);
}

}  // namespace tovals::xlsxwrite
