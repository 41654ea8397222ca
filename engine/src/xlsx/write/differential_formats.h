#pragma once
// Differential formats: the styles of conditional-format rules, listed in the styles part.
#include <string>
#include <vector>

namespace tovals::xlsxwrite {

struct DxfEntry {
    bool bold = false;
    bool italic = false;
    std::string fontArgb;  // "" when the rule sets no font colour
    std::string fillArgb;  // "" when it sets no fill
    std::string xml;       // the format's content as a file had it; written instead of the fields when set
};

// `<dxfs count="n">`, one `<dxf>` per entry in order; nothing when the list is empty.
void appendDxfs(std::string& out, const std::vector<DxfEntry>& dxfs);

}  // namespace tovals::xlsxwrite
