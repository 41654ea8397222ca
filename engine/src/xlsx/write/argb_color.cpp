#include "xlsx/write/argb_color.h"

#include <cmath>
#include <vector>

#include "tovals/text/number_text.h"

namespace tovals::xlsxwrite {
namespace {

bool allHex(std::string_view text) {
    for (char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

void appendHexByte(std::string& out, int value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back(kHex[(value >> 4) & 0xF]);
    out.push_back(kHex[value & 0xF]);
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// "rgb(1, 2, 3)" or "rgba(1, 2, 3, 0.5)"; channels are clamped to 0-255, alpha to 0-1.
std::string fromFunctional(std::string_view text) {
    const bool hasAlpha = text.substr(0, 5) == "rgba(";
    const std::size_t open = hasAlpha ? 4 : 3;
    if (!hasAlpha && text.substr(0, 4) != "rgb(") return {};
    if (text.back() != ')') return {};
    std::string_view inner = text.substr(open + 1, text.size() - open - 2);
    std::vector<double> parts;
    while (true) {
        const std::size_t comma = inner.find(',');
        const auto value = parseNumber(trim(inner.substr(0, comma)));
        if (!value) return {};
        parts.push_back(*value);
        if (comma == std::string_view::npos) break;
        inner.remove_prefix(comma + 1);
    }
    if (parts.size() != (hasAlpha ? 4u : 3u)) return {};
    const auto channel = [](double v) { return static_cast<int>(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); };
    std::string out;
    appendHexByte(out, hasAlpha ? channel(std::fmin(1.0, std::fmax(0.0, parts[3])) * 255) : 255);
    for (int k = 0; k < 3; ++k) appendHexByte(out, channel(parts[static_cast<std::size_t>(k)]));
    return out;
}

}  // namespace

std::string toArgb(std::string_view color) {
    color = trim(color);
    if (color.empty()) return {};
    if (color[0] != '#' && color.back() == ')') return fromFunctional(color);
    const std::string_view digits = color[0] == '#' ? color.substr(1) : color;
    if (!allHex(digits)) return {};
    switch (digits.size()) {
        case 3: {
            std::string out = "FF";
            for (char c : upper(digits)) {
                out.push_back(c);
                out.push_back(c);
            }
            return out;
        }
        case 6: return "FF" + upper(digits);
        case 8: return upper(digits);
        default: return {};
    }
}

}  // namespace tovals::xlsxwrite
