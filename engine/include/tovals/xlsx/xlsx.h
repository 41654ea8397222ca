#pragma once
// The workbook exchange: .xlsx bytes <-> the workbook snapshot as JSON text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovals {

// Reads a workbook's bytes into the snapshot as compact JSON text. `fileName` is the file's base name
// with its extension (it gives the workbook's id and name). Throws EngineError: "importXlsx: missing
// xl/workbook.xml", "importXlsx: missing xl/_rels/workbook.xml.rels", or the archive reader's message.
std::string importXlsx(std::span<const std::uint8_t> bytes, std::string_view fileName);

// Builds the bytes of an .xlsx file from the snapshot's JSON text. Throws EngineError
// ("buildXlsx: snapshot has no sheets" when there is no `sheets` object; a clear message when the text is
// not JSON).
std::vector<std::uint8_t> buildXlsx(std::string_view snapshotJson);

}  // namespace tovals
