#pragma once
// Relationship parts: the package root's, the workbook's and each sheet's.
#include <string>

#include "xlsx/write/package_plan.h"

namespace tovals::xlsxwrite {

// "_rels/.rels".
std::string buildRootRelationshipsXml();

// "xl/_rels/workbook.xml.rels": the sheets as "rId{i}", then "rIdStyles", then "rIdStrings".
std::string buildWorkbookRelationshipsXml(const PackagePlan& plan);

// A sheet's relationships, numbered without gaps: external hyperlinks, tables, comments, drawing.
struct SheetRelationships {
    int hyperlinks = 0;
    int tables = 0;
    bool comments = false;
    bool drawing = false;

    bool empty() const { return hyperlinks == 0 && tables == 0 && !comments && !drawing; }
    int hyperlinkId(int k) const { return 1 + k; }  // k from 0
    int tableId(int k) const { return hyperlinks + 1 + k; }
    int commentsId() const { return hyperlinks + tables + 1; }
    int drawingId() const { return hyperlinks + tables + (comments ? 1 : 0) + 1; }
};

}  // namespace tovals::xlsxwrite
