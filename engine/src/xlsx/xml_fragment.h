#pragma once
// Pieces of XML kept as the file wrote them (a differential format, an x14 rule) and written back
// verbatim. Both the reader, which keeps them, and the writer, which may be handed any text by a
// native file, check that a piece cannot break the part it goes into.
#include <initializer_list>
#include <string_view>

namespace tovals::xlsxfragment {

// Balanced elements whose prefixes are all in `prefixes` ("" for none), no namespace declarations,
// no prefixed attributes, no markup declarations and only well-formed entity references.
bool isSelfContained(std::string_view text, std::initializer_list<std::string_view> prefixes);

// The content of a <dxf>: self-contained, unprefixed, and only the schema's children in its order.
bool isWritableDxfContent(std::string_view inner);

// One x14:cfRule element (x14 and xm elements only).
bool isWritableExtensionRule(std::string_view element);

}  // namespace tovals::xlsxfragment
