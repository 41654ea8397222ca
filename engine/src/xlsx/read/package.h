#pragma once
// Package-level helpers of the reader: names and ids derived from the file name and sheet names, and
// the parts of one archive read with a size cap (relationship targets resolve with package_parts.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/package_parts.h"
#include "package/part_text_window.h"
#include "tovals/package/zip_reader.h"

namespace tovals::xlsxread {

// Lower-cased, every run outside a-z0-9 becomes one "-", one "-" trimmed at each end; "" -> "workbook".
std::string slug(std::string_view text);
// Cut at the last "." unless it is the first character.
std::string stripExt(std::string_view fileName);
// "sheet-" + base-36 FNV-1a (32-bit, over UTF-16 code units) of name + ":" + orderIdx.
std::string sheetIdFor(std::string_view name, long long orderIdx);
// Reads parts of one archive. Names are matched exactly first; a target that differs from the
// entry name only in letter case or in percent-escapes still finds its entry, since producers
// disagree on both.
class PartReader {
 public:
  explicit PartReader(const ZipArchive& zip) : zip_(zip) {}
  // The entry's actual name, or nothing when there is no such entry.
  std::optional<std::string> locate(std::string_view path) const;
  bool has(std::string_view path) const { return locate(path).has_value(); }
  // The part as UTF-8 text; nothing when missing. Throws EngineError when it is corrupt or too large.
  std::optional<std::string> text(std::string_view path) const;
  // The same text seen through a window of `windowSize` bytes that slides forward.
  std::optional<PartTextWindow> window(std::string_view path, std::size_t windowSize) const;
  // An optional part (comments, tables, drawings): a corrupt or oversized one counts as missing, so
  // it costs only its own feature.
  std::optional<std::string> optionalText(std::string_view path) const;
  // The part's bytes when it exists, is readable and holds at most `maxBytes`; nothing otherwise.
  std::optional<std::vector<std::uint8_t>> bytes(std::string_view path, std::uint64_t maxBytes) const;

 private:
  const ZipArchive& zip_;
};

}  // namespace tovals::xlsxread
