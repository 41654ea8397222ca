/*
 * Writes the differential formats in list order. Rules refer to a format by its position, so an
 * entry with nothing set still gets an empty `<dxf>`; leaving it out would shift the numbers of
 * those after it.
 */
#include "xlsx/write/differential_formats.h"

#include "xlsx/write/write_text.h"

namespace tovals::xlsxwrite {

void appendDxfs(std::string& out, const std::vector<DxfEntry>& dxfs) {
    if (dxfs.empty()) return;
    out += "<dxfs";
    appendIntAttribute(out, "count", static_cast<long long>(dxfs.size()));
    out += ">";
    for (const DxfEntry& dxf : dxfs) {
        out += "<dxf>";
        // Ready-made content replaces the fields altogether; the two are not merged.
        if (!dxf.xml.empty()) {
            out += dxf.xml;
            out += "</dxf>";
            continue;
        }
        if (dxf.bold || dxf.italic || !dxf.fontArgb.empty()) {
            out += "<font>";
            if (dxf.bold) out += "<b/>";
            if (dxf.italic) out += "<i/>";
            if (!dxf.fontArgb.empty()) out += "<color rgb=\"" + dxf.fontArgb + "\"/>";
            out += "</font>";
        }
        if (!dxf.fillArgb.empty()) out += "<fill><patternFill><bgColor rgb=\"" + dxf.fillArgb + "\"/></patternFill></fill>";
        out += "</dxf>";
    }
    out += "</dxfs>";
}

}  // namespace tovals::xlsxwrite
