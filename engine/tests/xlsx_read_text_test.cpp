// The reader's text layer: entity decoding, attribute parsing, the tag scanner, the JSON writer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/json_writer.h"
#include "text/xml_scan.h"

namespace tovals {
namespace {

TEST(XlsxReadText, DecodesTheFiveEntitiesOnceAndLeavesTheRest) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a &lt; b &gt; c", "a < b > c"},
      {"&quot;x&quot; &apos;y&apos;", "\"x\" 'y'"},
      {"&amp;lt;", "&lt;"},          // decoded once, not twice
      {"&amp;amp;", "&amp;"},
      {"&#65;&#x42;", "AB"},  // character references are decoded too
      {"_x000D_", "_x000D_"},        // the format's own escapes stay too
      {"a & b &unknown; &", "a & b &unknown; &"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeXmlEntities(c.in), c.out) << c.in;
}

TEST(XlsxReadText, ParsesAttributesInEitherQuoteWithPrefixesAndSpaces) {
  const std::vector<XmlAttr> attrs =
      parseAttrs(R"( name="A &amp; B" r:id = 'rId7' xml:space="preserve" empty="" a-b.c="1" name="last")");
  ASSERT_EQ(attrs.size(), 6u);
  EXPECT_EQ(attrs[1].name, "r:id");
  EXPECT_EQ(attrs[1].value, "rId7");
  EXPECT_EQ(*findAttr(attrs, "name"), "last");  // a later pair replaces an earlier one
  EXPECT_EQ(*findAttr(attrs, "empty"), "");
  EXPECT_EQ(*findAttr(attrs, "a-b.c"), "1");
  EXPECT_EQ(*findPrefixedAttr(attrs, "id"), "rId7");
  EXPECT_EQ(findAttr(attrs, "missing"), nullptr);
  EXPECT_EQ(attrValue(R"(x='a"b' y="c>d")", "y"), "c>d");
  // An unterminated value ends the list without reading past the text.
  EXPECT_EQ(parseAttrs(R"(a="1" b="2)").size(), 1u);
}

TEST(XlsxReadText, MatchesElementsByLocalNameOnly) {
  const std::string doc =
      R"(<x:worksheet xmlns:x="urn:x"><x:cols><x:col min="1"/></x:cols><!-- <c r="Z9"/> -->)"
      R"(<x:c r="A1"><x:f>1+1</x:f><x:v>2</x:v></x:c><fill/><font/><tabColor/><t>t</t></x:worksheet>)";
  XmlElement element;
  ASSERT_TRUE(findElement(doc, "c", element));
  EXPECT_EQ(attrValue(element.open.attrs, "r"), "A1");  // not <cols>, not the commented-out cell
  EXPECT_EQ(element.inner, "<x:f>1+1</x:f><x:v>2</x:v>");
  ASSERT_TRUE(findElement(doc, "col", element));
  EXPECT_TRUE(element.empty());
  ASSERT_TRUE(findElement(doc, "t", element));
  EXPECT_EQ(element.inner, "t");
  EXPECT_FALSE(findElement(doc, "f", element, doc.find("</x:c>")));  // <fill>, <font> are not <f>
  EXPECT_FALSE(findElement(doc, "v", element, doc.find("</x:c>")));
}

TEST(XlsxReadText, ScannerSurvivesMalformedText) {
  const std::string cases[] = {
      "<a><b", "<a x=\"1>", "<!-- never closed", "<![CDATA[ open", "<?pi", "<", "</", "<a/><", "<<<>>>",
      "<a b='>'/><c>", "<!DOCTYPE x [<!ENTITY e 'v'>]><a/>",
  };
  for (const std::string& doc : cases) {
    std::size_t pos = 0;
    XmlTag tag;
    int count = 0;
    while (nextTag(doc, pos, tag) && count < 100) ++count;
    EXPECT_LT(count, 100) << doc;
    XmlElement element;
    findElement(doc, "a", element);
    forEachElement(doc, "c", [](const XmlElement&) {});
  }
  XmlElement element;
  ASSERT_TRUE(findElement("<a>text without end", "a", element));
  EXPECT_EQ(element.inner, "text without end");
}

TEST(XlsxReadText, TextContentTakesCdataLiterallyAndDropsComments) {
  EXPECT_EQ(xmlTextContent("a&amp;b<![CDATA[<raw> &amp;]]><!-- note -->c"), "a&b<raw> &amp;c");
  EXPECT_EQ(xmlTextContent("<![CDATA[unterminated"), "unterminated");
}

TEST(XlsxReadText, JsonWriterWritesCompactJson) {
  std::string out;
  JsonWriter json(out);
  json.beginObject();
  json.key("a");
  json.beginArray();
  json.integer(-12);
  json.number(0.1);
  json.number(1e21);
  json.number(std::numeric_limits<double>::infinity());
  json.boolean(true);
  json.null();
  json.string("q\"\n");
  json.endArray();
  json.key(7);
  json.beginObject();
  json.endObject();
  json.key("raw");
  json.raw("[1]");
  json.endObject();
  EXPECT_EQ(out, R"({"a":[-12,0.1,1e+21,null,true,null,"q\"\n"],"7":{},"raw":[1]})");
}

}  // namespace
}  // namespace tovals

namespace tovals {
namespace {

TEST(XlsxReadTextMends, CharacterReferencesAndFormatEscapesAreDecoded) {
  const struct {
    const char* xml;
    const char* text;
  } cases[] = {
      {"Hello,&#10;Calc!", "Hello,\nCalc!"},
      {"caf&#xE9; &#x1F600;", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"&amp;#10;", "&#10;"},          // an escaped ampersand is not a reference
      {"&#0; &#xD800; &#12", "&#0; &#xD800; &#12"},  // not characters XML may hold, or unterminated: kept
  };
  for (const auto& c : cases) EXPECT_EQ(decodeXmlEntities(c.xml), c.text) << c.xml;

  const struct {
    const char* raw;
    const char* text;
  } escapes[] = {
      {"line_x000D__x000A_two", "line\r\ntwo"},
      {"_x005F_x0041_", "_x0041_"},
      {"_xD83D__xDE00_", "\xF0\x9F\x98\x80"},
      {"_xZZZZ_ and _x12_", "_xZZZZ_ and _x12_"},
      {"_xDE00_", "\xEF\xBF\xBD"},
  };
  for (const auto& c : escapes) {
    std::string text = c.raw;
    unescapeOoxmlText(text);
    EXPECT_EQ(text, c.text) << c.raw;
  }
}

}  // namespace
}  // namespace tovals
