#pragma once
#include <string>

#include <vector>

#include "xlsx/write/differential_formats.h"
#include "xlsx/write/style_registry.h"

namespace tovals::xlsxwrite {

// "xl/styles.xml" from the registry, after every sheet has interned its styles and appended the
// formats of its conditional-format rules.
std::string buildStylesXml(const StyleRegistry& registry, const std::vector<DxfEntry>& dxfs = {});

}  // namespace tovals::xlsxwrite
