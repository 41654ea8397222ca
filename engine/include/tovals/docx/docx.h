#pragma once
// Word documents read into workbooks: every top-level table becomes a sheet, the paragraphs outside
// tables a sheet "_Text", and embedded pictures drawings on the sheet of the table they follow.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tovals {

// Reads a .docx file's bytes into the workbook snapshot as compact JSON text. `fileName` is the file's
// base name with its extension (it gives the workbook's id and name). Throws EngineError:
// "importDocx: missing word/document.xml", or the archive reader's message when the bytes are not a
// readable archive.
std::string importDocx(std::span<const std::uint8_t> bytes, std::string_view fileName);

}  // namespace tovals
