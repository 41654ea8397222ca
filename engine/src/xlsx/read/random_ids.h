#pragma once
// Random base-36 suffixes for the ids the reader invents (rich-text documents, drawings); they need
// only differ within one workbook.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tovals::xlsxread {

class RandomIds {
 public:
  RandomIds();
  // The same ids on every run, for comparing two reads of one workbook.
  explicit RandomIds(std::uint64_t seed) : state_(seed | 1) {}
  // Appends `count` characters of 0-9a-z.
  void appendBase36(std::string& out, std::size_t count);

 private:
  std::uint64_t state_;
};

}  // namespace tovals::xlsxread
