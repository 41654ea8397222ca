#pragma once
#include <string>

#include "xlsx/write/package_plan.h"

namespace tovals::xlsxwrite {

// "xl/workbook.xml": the date system, the sheet list in sheet order.
std::string buildWorkbookXml(const PackagePlan& plan);

}  // namespace tovals::xlsxwrite
