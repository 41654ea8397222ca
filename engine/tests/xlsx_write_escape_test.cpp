#include <gtest/gtest.h>

#include <string>

#include "xlsx/write/xml_escape.h"
#include "xlsx_write_test_support.h"

namespace tovals {
namespace {

using namespace tovals::testing;
using xlsxwrite::XmlPlace;

TEST(XlsxWriteEscape, TheThreeEscapers) {
    struct Case {
        std::string text;
        std::string xml, xmlAttribute, attribute, textContent;
    };
    const Case cases[] = {
        {"plain", "plain", "plain", "plain", "plain"},
        {"", "", "", "", ""},
        {"&lt;", "&amp;lt;", "&amp;lt;", "&amp;lt;", "&amp;lt;"},
        {"a<b>c", "a&lt;b&gt;c", "a&lt;b&gt;c", "a&lt;b&gt;c", "a&lt;b&gt;c"},
        {"say \"hi\" 'x'", "say &quot;hi&quot; &apos;x&apos;", "say &quot;hi&quot; &apos;x&apos;", "say &quot;hi&quot; 'x'",
         "say \"hi\" 'x'"},
        // Line breaks and tabs: kept in text, character references in an attribute, removed (runs
        // of them) by the one-line attribute escaper.
        // A carriage return in text survives only as a reference (XML end-of-line handling).
        {"a\r\n\tb\nc", "a&#13;\n\tb\nc", "a&#13;&#10;&#9;b&#10;c", "abc", "a&#13;\n\tb\nc"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        // Characters XML cannot carry: the format's escape in text, dropped from attributes.
        {std::string("a\x01" "b\x1F" "c\x00", 6) + "d", "a_x0001_b_x001F_c_x0000_d", "abcd", "abcd", "a_x0001_b_x001F_c_x0000_d"},
        {"x\xEF\xBF\xBE\xEF\xBF\xBFy", "x_xFFFE__xFFFF_y", "xy", "xy", "x_xFFFE__xFFFF_y"},
        // Ill-formed UTF-8 (stray bytes, overlong forms, encoded surrogates, truncation) becomes U+FFFD.
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b", "a\xEF\xBF\xBD" "b", "a\xEF\xBF\xBD" "b", "a\xEF\xBF\xBD" "b"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"end\xE2\x82", "end\xEF\xBF\xBD\xEF\xBF\xBD", "end\xEF\xBF\xBD\xEF\xBF\xBD", "end\xEF\xBF\xBD\xEF\xBF\xBD",
         "end\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(xlsxwrite::xmlEscape(c.text), c.xml);
        EXPECT_EQ(xlsxwrite::xmlEscape(c.text, XmlPlace::Attribute), c.xmlAttribute);
        EXPECT_EQ(xlsxwrite::escapeXmlAttribute(c.text), c.attribute);
        EXPECT_EQ(xlsxwrite::escapeXmlTextContent(c.text), c.textContent);
    }
}

TEST(XlsxWriteEscape, ControlCharactersAndSurrogatesFromJsonKeepThePartWellFormed) {
    // \u0001 in a cell and a sheet name; lone surrogates (high, low, reversed pair) as page scripts
    // serialise them; a valid pair stays.
    const Package package = buildPackage(
        R"({"sheets":{"a":{"name":"Tab\u0007One","cellData":{"0":{"0":{"v":"bell\u0007"},)"
        R"("1":{"v":"hi\ud800"},"2":{"v":"\udc00lo"},"3":{"v":"\udc00\ud800"},"4":{"v":"\ud83d\ude00"},"5":{"v":"\\ud800"}}}}}})");
    EXPECT_TRUE(contains(partText(package, "xl/workbook.xml"), R"(<sheet name="TabOne")"));
    const std::string sheet = partText(package, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(contains(sheet, "<t xml:space=\"preserve\">bell_x0007_</t>"));
    EXPECT_TRUE(contains(sheet, "<t xml:space=\"preserve\">hi\xEF\xBF\xBD</t>"));
    EXPECT_TRUE(contains(sheet, "<t xml:space=\"preserve\">\xEF\xBF\xBDlo</t>"));
    EXPECT_TRUE(contains(sheet, "<t xml:space=\"preserve\">\xEF\xBF\xBD\xEF\xBF\xBD</t>"));
    EXPECT_TRUE(contains(sheet, "<t xml:space=\"preserve\">\xF0\x9F\x98\x80</t>"));
    EXPECT_TRUE(contains(sheet, "<t xml:space=\"preserve\">\\ud800</t>"));  // an escaped backslash, not an escape
}

TEST(XlsxWriteEscape, RawInvalidUtf8InTheJsonTextIsReplaced) {
    const Package package = buildPackage("{\"sheets\":{\"a\":{\"name\":\"N\xFF\",\"cellData\":{\"0\":{\"0\":{\"v\":\"x\xC3\"}}}}}}");
    // Raw bytes: the reader's own repair of ill-formed text must not hide the writer's.
    const ZipArchive zip = openZip(package);
    const auto raw = [&](const char* name) {
        const auto bytes = readPartBytes(zip, name);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    };
    EXPECT_TRUE(contains(raw("xl/workbook.xml"), "<sheet name=\"N\xEF\xBF\xBD\""));
    EXPECT_TRUE(contains(raw("xl/worksheets/sheet1.xml"), "<t xml:space=\"preserve\">x\xEF\xBF\xBD</t>"));
}

}  // namespace
}  // namespace tovals

namespace tovals::xlsxwrite {
namespace {

TEST(XlsxWriteEscapeMends, LiteralFormatEscapesKeepTheirUnderscore) {
  EXPECT_EQ(xmlEscape("_x0041_ and _x12_"), "_x005F_x0041_ and _x12_");
  EXPECT_EQ(xmlEscape("_x0041_", XmlPlace::Attribute), "_x0041_");  // attributes carry no such escape
}

}  // namespace
}  // namespace tovals::xlsxwrite
