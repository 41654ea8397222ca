#pragma once
#include <string>

#include "xlsx/write/style_registry.h"

namespace tovals::xlsxwrite {

// "xl/styles.xml" from the registry, after every sheet has interned its styles.
std::string buildStylesXml(const StyleRegistry& registry);

}  // namespace tovals::xlsxwrite
