#pragma once
// xl/sharedStrings.xml: one entry per <si>, plain text plus the runs of rich entries.
#include <string>
#include <string_view>
#include <vector>

#include "xlsx/read/style_record.h"
#include "xlsx/read/theme.h"

namespace tovals::xlsxread {

struct RichRun {
  std::string text;
  std::string rPr;  // "<rPr ...>...</rPr>", or the attribute text of an empty <rPr .../>
  bool hasRPr = false;
  StyleRecord style;  // rPr read into style fields
};

struct SharedString {
  std::string plain;
  std::vector<RichRun> runs;
  bool rich = false;  // has at least one <r>, even a single one
};

SharedString extractSharedString(std::string_view siInner, const ThemeColors& theme);
std::vector<SharedString> parseSharedStrings(std::string_view xml, const ThemeColors& theme);

// Drops namespace prefixes from element names ("<x:b/>" -> "<b/>"), so stored run properties
// read the same wherever they came from and can be written back under the default namespace.
std::string withoutElementPrefixes(std::string_view xml);

}  // namespace tovals::xlsxread
