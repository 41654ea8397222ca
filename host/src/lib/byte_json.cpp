#include "byte_json.h"

#include <array>

namespace tovals {
namespace {

struct DecimalText {
  char digits[3];
  std::uint8_t length;
};

constexpr std::array<DecimalText, 256> make_decimal_table() {
  std::array<DecimalText, 256> table{};
  for (int value = 0; value < 256; ++value) {
    auto& entry = table[value];
    if (value >= 100) entry.digits[entry.length++] = static_cast<char>('0' + value / 100);
    if (value >= 10) entry.digits[entry.length++] = static_cast<char>('0' + value / 10 % 10);
    entry.digits[entry.length++] = static_cast<char>('0' + value % 10);
  }
  return table;
}

constexpr auto kDecimal = make_decimal_table();

bool is_json_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

std::string byte_array_json(std::string_view bytes) {
  std::string out;
  out.resize(bytes.size() * 4 + 2);
  char* p = out.data();
  *p++ = '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) *p++ = ',';
    const auto& entry = kDecimal[static_cast<unsigned char>(bytes[i])];
    for (int k = 0; k < entry.length; ++k) *p++ = entry.digits[k];
  }
  *p++ = ']';
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

std::optional<std::vector<std::uint8_t>> scan_byte_array(std::string_view text) {
  std::size_t i = 0, n = text.size();
  auto skip_space = [&] {
    while (i < n && is_json_space(text[i])) ++i;
  };
  skip_space();
  if (i == n || text[i] != '[') return std::nullopt;
  ++i;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(n / 3);
  skip_space();
  if (i < n && text[i] == ']') {
    ++i;
  } else {
    for (;;) {
      skip_space();
      if (i == n || text[i] < '0' || text[i] > '9') return std::nullopt;
      unsigned value = static_cast<unsigned>(text[i++] - '0');
      if (value != 0) {  // JSON allows no leading zeros
        for (int extra = 0; extra < 2 && i < n && text[i] >= '0' && text[i] <= '9'; ++extra)
          value = value * 10 + static_cast<unsigned>(text[i++] - '0');
      }
      if (value > 255 || (i < n && (text[i] >= '0' && text[i] <= '9'))) return std::nullopt;
      bytes.push_back(static_cast<std::uint8_t>(value));
      skip_space();
      if (i == n) return std::nullopt;
      if (text[i] == ']') {
        ++i;
        break;
      }
      if (text[i++] != ',') return std::nullopt;
    }
  }
  skip_space();
  if (i != n) return std::nullopt;
  return bytes;
}

std::optional<std::string> bytes_of(const nlohmann::json& value) {
  if (value.is_binary()) {
    const auto& binary = value.get_binary();
    return std::string(binary.begin(), binary.end());
  }
  if (!value.is_array()) return std::nullopt;
  std::string bytes;
  bytes.reserve(value.size());
  for (const auto& item : value) {
    if (!item.is_number_integer()) return std::nullopt;  // unsigned counts as integer too
    auto number = item.get<std::int64_t>();
    if (number < 0 || number > 255) return std::nullopt;
    bytes.push_back(static_cast<char>(number));
  }
  return bytes;
}

}  // namespace tovals
