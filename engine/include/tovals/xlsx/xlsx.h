#pragma once
// The workbook exchange: .xlsx bytes <-> the workbook snapshot as JSON text.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovals {

// Reads a workbook's bytes into the snapshot as compact JSON text. `fileName` is the file's base name
// with its extension (it gives the workbook's id and name). Throws EngineError: "importXlsx: missing
// xl/workbook.xml", "importXlsx: missing xl/_rels/workbook.xml.rels", or the archive reader's message.
std::string importXlsx(std::span<const std::uint8_t> bytes, std::string_view fileName);

// The same text handed to `emit` in pieces (about a megabyte each) as it is written, so it is never
// held whole; the pieces joined are what the string form answers. On an error EngineError is thrown
// as there, possibly after some pieces: the caller throws those away.
void importXlsx(std::span<const std::uint8_t> bytes, std::string_view fileName,
                const std::function<void(std::string_view)>& emit);

// Builds the bytes of an .xlsx file from the snapshot's JSON text. Throws EngineError
// ("buildXlsx: snapshot has no sheets" when there is no `sheets` object; a clear message when the text is
// not JSON).
std::vector<std::uint8_t> buildXlsx(std::string_view snapshotJson);

}  // namespace tovals
