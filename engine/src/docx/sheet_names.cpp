/*
 * Derives workbook and sheet labels from free text. dashedSlug makes the ids and sanitizeSheetName
 * the tab names, while ensureUniqueName and uniqueSheetId settle clashes by recording what they
 * hand out in TakenNames, so one TakenNames must serve all sheets of a workbook. Tab lengths are
 * counted in UTF-16 units although the text is UTF-8, which is why names are cut through
 * cutToUtf16.
 */
#include "docx/sheet_names.h"

#include "docx/paragraph_text.h"
#include "text/ascii_case.h"

namespace tovals::docxread {
namespace {

std::string trimmedEnd(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

std::string dashedSlug(std::string_view text, std::size_t maxLength) {
  std::string out;
  bool inRun = false;
  const auto keep = [&](char c) {
    out.push_back(c);
    inRun = false;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = 1;
    const std::uint32_t c = codePointAt(text, i, length);
    i += length;
    const char lower = c < 0x80 ? lowerAscii(static_cast<char>(c)) : '\0';
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
      keep(lower);
    } else if (c == 0x0130) {  // capital I with dot lower-cases to "i" and a combining dot
      // The combining dot lies outside a-z0-9 and so opens a run: its dash is written here, and a
      // separator right after it adds none.
      keep('i');
      inRun = true;
      out.push_back('-');
    } else if (c == 0x212A) {  // the Kelvin sign lower-cases to "k"
      keep('k');
    } else if (!inRun) {
      out.push_back('-');
      inRun = true;
    }
  }
  std::size_t first = out.find_first_not_of('-');
  if (first == std::string::npos) return {};
  std::size_t last = out.find_last_not_of('-');
  out = out.substr(first, last - first + 1);
  // The slug is pure ASCII, so a byte cut cannot split a character. It comes after the trimming,
  // so a cut slug may end in a dash.
  if (maxLength != 0 && out.size() > maxLength) out.resize(maxLength);
  return out;
}

std::string workbookIdFor(std::string_view fileName) {
  std::string slug = dashedSlug(fileName, 40);
  return "workbook-" + (slug.empty() ? std::string("doc") : slug);
}

std::string workbookNameFor(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  return std::string(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Continuation bytes (10xxxxxx) are skipped, so a character counts once, at its lead byte; a
    // four-byte one needs a surrogate pair.
    if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string_view cutToUtf16(std::string_view text, std::size_t units) {
  std::size_t used = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = 1;
    const std::uint32_t c = codePointAt(text, i, length);
    const std::size_t needed = c >= 0x10000 ? 2 : 1;
    // A character that does not fit whole ends the cut: an emoji after "a" needs two units, so a
    // limit of 2 yields "a".
    if (used + needed > units) break;
    used += needed;
    i += length;
  }
  return text.substr(0, i);
}

std::string sanitizeSheetName(std::string_view raw) {
  std::string visible;
  visible.reserve(raw.size());
  for (char c : raw) {
    // Controls go before white space is collapsed, so a tab or line break joins its neighbours
    // instead of separating them: "a\tb" becomes "ab".
    if (static_cast<unsigned char>(c) >= 0x20) visible.push_back(c);
  }
  std::string name = collapseWhiteSpace(visible);
  for (char& c : name) {
    if (c == '\\' || c == '/' || c == '?' || c == '*' || c == '[' || c == ']' || c == ':') c = '_';
  }
  const std::size_t first = name.find_first_not_of('\'');
  if (first == std::string::npos) return "Sheet";
  name = name.substr(first, name.find_last_not_of('\'') - first + 1);
  return std::string(cutToUtf16(name, kMaxSheetNameLength));
}

std::string ensureUniqueName(TakenNames& taken, std::string_view name) {
  const std::string folded = lowerAsciiText(name);
  if (taken.names.insert(folded).second) return std::string(name);
  int& next = taken.nextNameSuffix.try_emplace(folded, 2).first->second;
  for (;; ++next) {
    const std::string suffix = " (" + std::to_string(next) + ")";
    // The suffix is ASCII, so its bytes equal its UTF-16 units. For " (2)" the room is 31 - 4 =
    // 27: a 31-unit name keeps its first 27 units, less any trailing spaces.
    const std::size_t room = kMaxSheetNameLength - suffix.size();
    const std::string base = utf16Length(name) > room ? trimmedEnd(cutToUtf16(name, room)) : std::string(name);
    std::string candidate = base + suffix;
    // A candidate may already be taken, say by a sheet whose own text was "Data (2)"; the loop
    // then tries 3.
    if (taken.names.insert(lowerAsciiText(candidate)).second) {
      ++next;
      return candidate;
    }
  }
}

std::string uniqueSheetId(TakenNames& taken, std::string_view name, std::size_t sheetsAdded) {
  std::string id = dashedSlug(name);
  if (id.empty()) id = "sheet-" + std::to_string(sheetsAdded + 1);
  if (taken.ids.insert(id).second) return id;
  // The counter is kept per slug, not per name: "Q1 A" and "Q1-A" both give "q1-a", so the second
  // becomes "q1-a-2".
  int& next = taken.nextIdSuffix.try_emplace(id, 2).first->second;
  for (;; ++next) {
    std::string candidate = id + "-" + std::to_string(next);
    if (taken.ids.insert(candidate).second) {
      ++next;
      return candidate;
    }
  }
}

}  // namespace tovals::docxread
