#pragma once
// Escaping text for the XML parts the writer produces.
//
// Every escaper also keeps the part well-formed whatever the text holds: ill-formed UTF-8 (including
// encoded surrogates) becomes U+FFFD, and characters XML 1.0 cannot carry (controls other than tab,
// line feed and carriage return; U+FFFE, U+FFFF) are written with the format's _xHHHH_ escape in
// element text and dropped from attribute values, where that escape means nothing.
#include <string>
#include <string_view>

namespace tovals::xlsxwrite {

enum class XmlPlace { Text, Attribute };

// Ampersand, less-than, greater-than, both quotation marks. In an attribute, tab, line feed and
// carriage return are written as character references so that attribute normalisation keeps them.
void appendXmlEscape(std::string& out, std::string_view text, XmlPlace place = XmlPlace::Text);
std::string xmlEscape(std::string_view text, XmlPlace place = XmlPlace::Text);

// For attribute values that must stay on one line: runs of tab, line feed and carriage return are
// removed; the apostrophe is written as it is.
void appendEscapeXmlAttribute(std::string& out, std::string_view text);
std::string escapeXmlAttribute(std::string_view text);

// Element text where quotation marks need no escape: ampersand, less-than and greater-than only.
void appendEscapeXmlTextContent(std::string& out, std::string_view text);
std::string escapeXmlTextContent(std::string_view text);

}  // namespace tovals::xlsxwrite
