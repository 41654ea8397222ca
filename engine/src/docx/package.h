#pragma once
// The Word archive: where the main document part is, how relationship targets become part paths, and
// parts read with a size cap so a crafted archive cannot inflate without bound.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tovals/package/zip_reader.h"

namespace tovals::docxread {

inline constexpr std::string_view kMainDocumentPath = "word/document.xml";

// Largest part the reader inflates; the document part beyond it fails the import, a picture beyond
// it (or beyond what is left of the same budget for all pictures) is left out.
std::uint64_t maxPartSize();

// The entry's actual name: the exact name first, then the name with percent-escapes decoded, then a
// name differing only in letter case (producers disagree on both).
std::optional<std::string> locatePart(const ZipArchive& zip, std::string_view path);

// "word/document.xml", else wherever the package's root relationship of the main document points.
std::optional<std::string> locateMainDocument(const ZipArchive& zip);

// The part as UTF-8 text; nothing when missing. Throws EngineError when it is larger than the cap
// or corrupt.
std::optional<std::string> readTextPart(const ZipArchive& zip, std::string_view path);

// A relationship target as an archive path: "/..." from the root, anything else relative to baseDir;
// ".." drops a segment, "." and empty segments are ignored.
std::string resolvePartPath(std::string_view baseDir, std::string_view target);
// "word/document.xml" -> "word".
std::string_view partFolder(std::string_view path);
// "word/document.xml" -> "word/_rels/document.xml.rels".
std::string relationshipsPathFor(std::string_view partPath);

}  // namespace tovals::docxread
