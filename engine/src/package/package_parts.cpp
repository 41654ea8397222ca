/*
 * Turns the names that relationships give into entries of an archive and reads those entries under
 * a size cap. A target is first joined to its base folder by resolvePartPath, then locatePart
 * matches the path against the archive's own spelling. The capped readers build on that match and
 * compare the declared size with maxPartSize before anything is inflated.
 */
#include "package/package_parts.h"

#include <vector>

#include "tovals/error.h"
#include "tovals/text/number_text.h"

namespace tovals {
namespace {

std::string percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it is copied as it stands: "a%20b" gives "a b", while
    // "100%" stays "100%".
    if (text[i] == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

std::uint64_t maxPartSize() {
#ifdef __EMSCRIPTEN__
  // The page's heap tops out at 2 GiB: the part, its snapshot text and the page's copies must fit.
  return std::uint64_t{256} << 20;
#else
  return std::uint64_t{1} << 30;
#endif
}

std::optional<std::string> locatePart(const ZipArchive& zip, std::string_view path) {
  if (findZipEntry(zip, path)) return std::string(path);
  const std::string decoded = percentDecoded(path);
  // The second lookup is skipped when decoding changed nothing, since it would repeat the first.
  if (decoded != path && findZipEntry(zip, decoded)) return decoded;
  if (const ZipEntryInfo* entry = findZipEntryIgnoringCase(zip, path)) return entry->name;
  if (const ZipEntryInfo* entry = findZipEntryIgnoringCase(zip, decoded)) return entry->name;
  return std::nullopt;
}

const ZipEntryInfo* locateCappedPart(const ZipArchive& zip, std::string_view path, std::string_view reader) {
  const std::optional<std::string> name = locatePart(zip, path);
  if (!name) return nullptr;
  // Cannot be null here: locatePart returned a name that the archive's entries hold.
  const ZipEntryInfo* entry = findZipEntry(zip, *name);
  if (entry->size > maxPartSize()) {
    throw EngineError(std::string(reader) + ": " + *name + " is larger than " + std::to_string(maxPartSize() >> 20) +
                      " MB");
  }
  return entry;
}

std::optional<std::string> readCappedPartText(const ZipArchive& zip, std::string_view path, std::string_view reader) {
  const ZipEntryInfo* entry = locateCappedPart(zip, path, reader);
  if (!entry) return std::nullopt;
  return readPartText(zip, entry->name);
}

std::string resolvePartPath(std::string_view baseDir, std::string_view target) {
  std::vector<std::string_view> segments;
  // The views collected point into baseDir and target, and are joined only at the end. With base
  // "xl/worksheets" and target "../media/a.png", ".." drops "worksheets" and the result is
  // "xl/media/a.png".
  const auto walk = [&](std::string_view text, bool applyDots) {
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t slash = text.find('/', start);
      const std::size_t end = slash == std::string_view::npos ? text.size() : slash;
      const std::string_view segment = text.substr(start, end - start);
      if (applyDots && segment == "..") {
        // At the root there is nothing to drop, so a surplus ".." is ignored and the path cannot
        // climb out of the archive.
        if (!segments.empty()) segments.pop_back();
      } else if (!segment.empty() && segment != "." && segment != "..") {
        segments.push_back(segment);
      }
      if (slash == std::string_view::npos) break;
      start = slash + 1;
    }
  };
  if (target.starts_with("/")) {
    target.remove_prefix(1);
  } else {
    walk(baseDir, false);
  }
  walk(target, true);
  std::string out;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i) out.push_back('/');
    out += segments[i];
  }
  return out;
}

std::string_view partFolder(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

std::string relationshipsPathFor(std::string_view partPath) {
  // A part at the root has an empty folder and gives "_rels/name.rels"; an empty path gives
  // "_rels/.rels".
  const std::string_view folder = partFolder(partPath);
  const std::string_view file = folder.empty() ? partPath : partPath.substr(folder.size() + 1);
  std::string out(folder);
  if (!out.empty()) out.push_back('/');
  out += "_rels/";
  out += file;
  out += ".rels";
  return out;
}

}  // namespace tovals
