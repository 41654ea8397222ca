#pragma once
// Small PNG pictures made in code, so the benchmark files carry real images without sample files.
#include <cstdint>
#include <vector>

namespace tovals::bench {

// An 8-bit RGB PNG of `size` x `size` pixels: a colour gradient with a diagonal stripe, the colours
// drawn from `seed`, so different seeds give different files (no picture is de-duplicated away).
std::vector<std::uint8_t> makePng(int size, std::uint32_t seed);

}  // namespace tovals::bench
