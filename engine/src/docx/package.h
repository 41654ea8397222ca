#pragma once
// The Word archive: where the main document part is, how relationship targets become part paths, and
// parts read with a size cap so a crafted archive cannot inflate without bound.
#include <optional>
#include <string>
#include <string_view>

#include "package/package_parts.h"
#include "tovals/package/zip_reader.h"

namespace tovals::docxread {

inline constexpr std::string_view kMainDocumentPath = "word/document.xml";

// "word/document.xml", else wherever the package's root relationship of the main document points.
std::optional<std::string> locateMainDocument(const ZipArchive& zip);

// The part as UTF-8 text; nothing when missing. Throws EngineError when it is larger than the cap
// or corrupt.
std::optional<std::string> readTextPart(const ZipArchive& zip, std::string_view path);

}  // namespace tovals::docxread
