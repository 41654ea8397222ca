#include "xlsx/read/random_ids.h"

#include <chrono>
#include <random>

namespace tovals::xlsxread {

RandomIds::RandomIds() {
  std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    seed ^= (static_cast<std::uint64_t>(device()) << 32) | device();
  } catch (...) {
    // No entropy source: the clock alone will do for ids that need only differ within a workbook.
  }
  state_ = seed | 1;
}

void RandomIds::appendBase36(std::string& out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // xorshift64*
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t r = state_ * 0x2545F4914F6CDD1DULL;
    out.push_back("0123456789abcdefghijklmnopqrstuvwxyz"[(r >> 32) % 36]);
  }
}

}  // namespace tovals::xlsxread
