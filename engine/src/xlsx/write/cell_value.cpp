#include "xlsx/write/cell_value.h"

#include <cmath>

#include "tovals/text/number_text.h"

namespace tovals::xlsxwrite {
namespace {

// The text of `p` without the final "\r\n" its document always ends with.
std::string_view richDocumentText(const JsonValue* p) {
    const auto stream = textOf(member(member(p, "body"), "dataStream"));
    if (!stream) return {};
    std::string_view text = *stream;
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") text.remove_suffix(2);
    return text;
}

int typeCode(const JsonValue* t) {
    const auto code = numberOf(t);
    return code ? static_cast<int>(*code) : 0;
}

}  // namespace

CellFields cellFieldsOf(const JsonValue& cell) {
    CellFields fields;
    if (!cell.IsObject()) return fields;
    for (auto it = cell.MemberBegin(); it != cell.MemberEnd(); ++it) {
        const std::string_view key = keyOf(it->name);
        if (key.size() == 1) {
            switch (key[0]) {
                case 'v': fields.v = &it->value; break;
                case 't': fields.t = &it->value; break;
                case 's': fields.s = &it->value; break;
                case 'f': fields.f = &it->value; break;
                case 'p': fields.p = &it->value; break;
                default: break;
            }
        } else if (key == "_xlsxRuns") {
            fields.runs = &it->value;
        } else if (key == "arrayRef") {
            fields.arrayRef = &it->value;
        } else if (key == "spillRef") {
            fields.spillRef = &it->value;
        }
    }
    return fields;
}

CellContent cellContentOf(const CellFields& fields, std::string& scratch) {
    CellContent content;
    const JsonValue* v = fields.v;
    std::string_view text;
    bool isText = false;
    if (v && v->IsString()) {
        text = std::string_view(v->GetString(), v->GetStringLength());
        isText = true;
    }
    const bool noValue = !v || v->IsNull() || (isText && text.empty()) || v->IsObject() || v->IsArray();
    if (noValue) {
        text = richDocumentText(fields.p);
        if (text.empty()) return content;
        isText = true;
        v = nullptr;
    }
    int code = typeCode(fields.t);
    if (code < 1 || code > 4) code = isText ? 1 : (v->IsBool() ? 3 : 2);

    if (code == 1 || code == 4) {
        content.kind = CellKind::Text;
        if (isText) {
            content.text = text;
        } else if (v->IsBool()) {
            content.text = v->GetBool() ? "true" : "false";
        } else {
            scratch.clear();
            appendNumber(scratch, v->GetDouble());
            content.text = scratch;
        }
        return content;
    }
    if (code == 3) {
        content.kind = CellKind::Boolean;
        if (isText) {
            content.flag = text == "1" || text == "true" || text == "TRUE";
        } else {
            content.flag = v->IsBool() ? v->GetBool() : v->GetDouble() == 1;
        }
        return content;
    }
    if (isText) {
        if (const auto number = parseNumber(text)) {
            content.kind = CellKind::Number;
            content.number = *number;
        } else {
            content.kind = CellKind::Unconvertible;
            content.text = text;
        }
        return content;
    }
    content.kind = CellKind::Number;
    content.number = v->IsBool() ? (v->GetBool() ? 1 : 0) : v->GetDouble();
    if (!std::isfinite(content.number)) {
        content.kind = CellKind::Unconvertible;
        content.text = content.number > 0 ? "Infinity" : content.number < 0 ? "-Infinity" : "NaN";
    }
    return content;
}

std::string_view formulaOf(const CellFields& fields) {
    const auto text = textOf(fields.f);
    if (!text) return {};
    std::string_view formula = *text;
    if (!formula.empty() && formula[0] == '=') formula.remove_prefix(1);
    return formula;
}

namespace {

std::string_view rangeTextOf(const JsonValue* value) {
    const auto text = textOf(value);
    if (!text || text->empty() || text->size() > 32) return {};
    for (char c : *text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == ':')) return {};
    }
    return *text;
}

}  // namespace

std::string_view arrayRefOf(const CellFields& fields) { return rangeTextOf(fields.arrayRef); }

std::string_view spillRefOf(const CellFields& fields) { return rangeTextOf(fields.spillRef); }

bool hasStyleReference(const CellFields& fields) {
    const JsonValue* s = fields.s;
    if (!s) return false;
    if (s->IsString()) return s->GetStringLength() > 0;
    return s->IsObject();
}

const JsonValue* usableRuns(const CellFields& fields, const CellContent& content) {
    const JsonValue* runs = fields.runs;
    if (content.kind != CellKind::Text || !runs || !runs->IsArray() || runs->Empty()) return nullptr;
    std::string_view rest = content.text;
    for (const JsonValue& run : runs->GetArray()) {
        const auto text = textOf(member(&run, "text"));
        if (!text || rest.substr(0, text->size()) != *text) return nullptr;
        rest.remove_prefix(text->size());
    }
    return rest.empty() ? runs : nullptr;
}

}  // namespace tovals::xlsxwrite
