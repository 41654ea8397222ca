#pragma once
// How importXlsx reads and hands out its text; the public calls use the defaults, tests vary them to
// show the ways agree.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "package/part_text_window.h"

namespace tovals::xlsxread {

struct ImportOptions {
  // Bytes of worksheet text looked at a time; 0 reads each worksheet part whole first.
  std::size_t sheetWindow = PartTextWindow::kDefaultSize;
  // Size at which the chunked form hands out a piece.
  std::size_t pieceSize = std::size_t{1} << 20;
  // Non-zero: the invented ids (rich-text documents, drawings, validations) follow from it.
  std::uint64_t idSeed = 0;
  // Formulas that are one formula moved come as the window's grid takes them (formula_groups.h).
  bool groupFormulas = false;
};

// Without `emit` the text is returned whole; with it, handed out in pieces and nothing is returned.
std::string importXlsxWith(std::span<const std::uint8_t> bytes, std::string_view fileName,
                           const ImportOptions& options, const std::function<void(std::string_view)>* emit);

}  // namespace tovals::xlsxread
