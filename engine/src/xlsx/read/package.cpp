#include "xlsx/read/package.h"

#include <vector>

#include "text/ascii_case.h"
#include "tovals/error.h"

namespace tovals::xlsxread {
namespace {

// Appends the UTF-16 code units of UTF-8 text to the hash.
void hashUtf16(std::uint32_t& h, std::string_view text) {
  const auto mix = [&](std::uint32_t unit) {
    h ^= unit;
    h *= 0x01000193u;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::uint32_t cp;
    std::size_t len;
    if (b0 < 0x80) {
      cp = b0;
      len = 1;
    } else if ((b0 >> 5) == 0x6 && i + 1 < text.size()) {
      cp = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      len = 2;
    } else if ((b0 >> 4) == 0xE && i + 2 < text.size()) {
      cp = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      len = 3;
    } else if ((b0 >> 3) == 0x1E && i + 3 < text.size()) {
      cp = ((b0 & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
      len = 4;
    } else {
      cp = 0xFFFD;
      len = 1;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      mix(0xD800 + (cp >> 10));
      mix(0xDC00 + (cp & 0x3FF));
    } else {
      mix(cp);
    }
    i += len;
  }
}

}  // namespace

std::string slug(std::string_view text) {
  std::string out;
  bool inRun = false;
  for (char raw : text) {
    const char c = lowerAscii(raw);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out.push_back(c);
      inRun = false;
    } else if (!inRun) {
      out.push_back('-');
      inRun = true;
    }
  }
  if (!out.empty() && out.front() == '-') out.erase(0, 1);
  if (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "workbook" : out;
}

std::string stripExt(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(fileName);
  return std::string(fileName.substr(0, dot));
}

std::string sheetIdFor(std::string_view name, long long orderIdx) {
  std::uint32_t h = 0x811C9DC5u;
  hashUtf16(h, name);
  std::string suffix = ":";
  suffix += std::to_string(orderIdx);
  hashUtf16(h, suffix);
  char digits[8];
  int count = 0;
  do {
    digits[count++] = "0123456789abcdefghijklmnopqrstuvwxyz"[h % 36];
    h /= 36;
  } while (h != 0);
  std::string id = "sheet-";
  while (count > 0) id.push_back(digits[--count]);
  return id;
}

std::optional<std::string> PartReader::locate(std::string_view path) const { return locatePart(zip_, path); }

std::optional<std::string> PartReader::text(std::string_view path) const {
  return readCappedPartText(zip_, path, "importXlsx");
}

std::optional<PartTextWindow> PartReader::window(std::string_view path, std::size_t windowSize) const {
  return PartTextWindow::open(zip_, path, "importXlsx", windowSize);
}

std::optional<std::string> PartReader::optionalText(std::string_view path) const {
  try {
    return text(path);
  } catch (const EngineError&) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::uint8_t>> PartReader::bytes(std::string_view path, std::uint64_t maxBytes) const {
  const std::optional<std::string> name = locate(path);
  if (!name) return std::nullopt;
  const ZipEntryInfo* entry = findZipEntry(zip_, *name);
  if (entry->size > maxBytes) return std::nullopt;
  try {
    return readZipEntry(zip_, *entry);
  } catch (const EngineError&) {
    return std::nullopt;
  }
}

}  // namespace tovals::xlsxread
