#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "text/base64.h"
#include "tovals/text/a1.h"
#include "tovals/text/number_text.h"

namespace tovals {
namespace {

TEST(NumberText, ShortestRoundTripWithPlainAndScientificRanges) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},           {-0.0, "0"},         {1, "1"},           {-2.5, "-2.5"},
      {0.1, "0.1"},       {1.0 / 3, "0.3333333333333333"},        {1e21, "1e+21"},
      {1e20, "100000000000000000000"},         {0.000001, "0.000001"}, {0.0000001, "1e-7"},
      {1.5e-7, "1.5e-7"}, {123456789012345680000.0, "123456789012345680000"},
      {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatNumber(c.value), c.text) << c.text;
    if (c.value != 0) {
      EXPECT_EQ(*parseNumber(formatNumber(c.value)), c.value) << c.text;
    }
  }
  std::string out;
  EXPECT_FALSE(appendNumber(out, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(appendNumber(out, std::nan("")));
  EXPECT_EQ(out, "");
}

TEST(NumberText, ParsesLikeAPageScriptNumber) {
  EXPECT_EQ(parseNumber(" 12 "), 12);
  EXPECT_EQ(parseNumber("1e5"), 1e5);
  EXPECT_EQ(parseNumber("-0.5"), -0.5);
  EXPECT_EQ(parseNumber("0x1A"), 26);
  for (const char* bad : {"", "  ", "abc", "1,5", "#DIV/0!", "Infinity", "NaN", "1e999", "12abc"})
    EXPECT_FALSE(parseNumber(bad).has_value()) << bad;
  EXPECT_EQ(parseInteger("42"), 42);
  EXPECT_EQ(parseInteger("-3"), -3);
  EXPECT_FALSE(parseInteger("4.2").has_value());
  EXPECT_FALSE(parseInteger("99999999999999999999").has_value());
}

TEST(A1, ColumnLettersAndReferences) {
  const struct {
    long long column1;
    const char* letters;
  } columns[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}, {0, ""}, {-4, ""}};
  for (const auto& c : columns) {
    EXPECT_EQ(colIndexToLetters(c.column1), c.letters);
    if (c.column1 > 0) {
      EXPECT_EQ(a1ToCol(std::string(c.letters) + "1"), c.column1 - 1);
    }
  }
  EXPECT_EQ(a1Ref(0, 27), "AB1");
  EXPECT_EQ(a1Ref(9, 27), "AB10");
  EXPECT_EQ(a1ToCol("a1"), -1);
  EXPECT_EQ(a1ToCol("12"), -1);
}

TEST(A1, Ranges) {
  auto r = parseRangeA1("C3:A1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->startRow, 0);
  EXPECT_EQ(r->endRow, 2);
  EXPECT_EQ(r->startColumn, 0);
  EXPECT_EQ(r->endColumn, 2);
  auto single = parseRangeA1("B2:B2");
  ASSERT_TRUE(single);
  EXPECT_EQ(single->startRow, 1);
  EXPECT_EQ(single->startColumn, 1);
  for (const char* bad : {"A1", "$A$1:B2", "Sheet1!A1:B2", "a1:b2", "A0:B2", "A1:B", ":", "A1:B2:C3"})
    EXPECT_FALSE(parseRangeA1(bad).has_value()) << bad;
}

TEST(Base64, StandardVectorsBothWays) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
               {std::string("\xFF\xFE\x00\x3F", 4), "//4APw=="}};
  for (const auto& c : cases) {
    std::string out = "x";
    appendBase64(out, std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
    EXPECT_EQ(out, "x" + c.text);
    EXPECT_EQ(decodeBase64(c.text), c.bytes) << c.text;
  }
  // Line breaks and other characters outside the alphabet are skipped; decoding ends at the padding.
  EXPECT_EQ(decodeBase64("Zm9v\r\nYmFy"), "foobar");
  EXPECT_EQ(decodeBase64("Zm8=Zm9v"), "fo");
}

}  // namespace
}  // namespace tovals
