#pragma once
// The parts of an Office package, shared by the workbook and the Word readers: finding a part by the
// name a relationship gives it, resolving relationship targets to archive paths, and reading a part
// with a size cap so a crafted archive cannot inflate without bound.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tovals/package/zip_reader.h"

namespace tovals {

// Largest inflated part a reader accepts.
std::uint64_t maxPartSize();

// The entry's actual name: the exact name first, then the name with percent-escapes decoded, then a
// name differing only in letter case (producers disagree on both); nothing when there is none.
std::optional<std::string> locatePart(const ZipArchive& zip, std::string_view path);

// The part's entry; nullptr when missing. Throws EngineError "<reader>: <name> is larger than N MB"
// beyond the cap.
const ZipEntryInfo* locateCappedPart(const ZipArchive& zip, std::string_view path, std::string_view reader);

// The part as UTF-8 text; nothing when missing. Throws EngineError "<reader>: <name> is larger than
// N MB" beyond the cap, or the archive reader's error when it is corrupt.
std::optional<std::string> readCappedPartText(const ZipArchive& zip, std::string_view path, std::string_view reader);

// A relationship target as an archive path: "/..." from the root, anything else relative to baseDir;
// ".." drops a segment, "." and empty segments are ignored.
std::string resolvePartPath(std::string_view baseDir, std::string_view target);
// "word/document.xml" -> "word".
std::string_view partFolder(std::string_view path);
// "word/document.xml" -> "word/_rels/document.xml.rels".
std::string relationshipsPathFor(std::string_view partPath);

}  // namespace tovals
