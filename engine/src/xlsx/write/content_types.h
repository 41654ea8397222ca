#pragma once
#include <string>

#include "xlsx/write/package_plan.h"

namespace tovals::xlsxwrite {

// "[Content_Types].xml".
std::string buildContentTypesXml(const PackagePlan& plan);

}  // namespace tovals::xlsxwrite
