#pragma once
// Compressing one package part into its ZIP entry.
#include <string>
#include <string_view>

#include "tovals/package/zip_writer.h"

namespace tovals::xlsxwrite {

// Raw DEFLATE at level 6 with the entry's CRC. Natively a large part is cut into slices deflated on
// all cores and joined into one stream (each slice primed with the 32 KiB before it, so the ratio
// barely moves); the WebAssembly build has no threads and compresses in one pass.
ZipEntry compressPart(std::string name, std::string_view text);

}  // namespace tovals::xlsxwrite
