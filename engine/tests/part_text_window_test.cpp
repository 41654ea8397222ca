// A part read through a sliding window is the text of reading it whole, piece for piece, and fails
// with the same errors.
#include "package/part_text_window.h"

#include <gtest/gtest.h>

#include "package/package_parts.h"
#include "zip_test_support.h"

namespace tovals {
namespace {

using namespace tovals::testing;

// The text seen through a window of `size` bytes, keeping `keep` bytes of each view for the next.
std::string slideThrough(const ZipArchive& zip, std::string_view path, std::size_t size, std::size_t keep) {
  std::optional<PartTextWindow> window = PartTextWindow::open(zip, path, "test", size);
  EXPECT_TRUE(window.has_value());
  std::string seen;
  while (!window->atEnd()) {
    const std::size_t before = window->text().size();
    const std::size_t keepFrom = before - std::min(before, keep);
    seen.append(window->text().substr(0, keepFrom));
    window->slide(keepFrom);
    EXPECT_GT(window->text().size(), before - keepFrom) << "a slide must bring more text";
  }
  seen.append(window->text());
  return seen;
}

TEST(PartTextWindow, SlidingGivesTheWholeText) {
  const std::string sheet = sheetLikeText(3000);
  const struct {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"ASCII", sheet},
      {"byte-order mark", "\xEF\xBB\xBF<a>x</a>"},
      {"byte-order mark alone", "\xEF\xBB\xBF"},
      {"half a byte-order mark", "\xEF\xBB"},
      {"U+FEFF after the start", "a\xEF\xBB\xBF" "b"},
      {"two, three and four byte sequences", "<t>caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80</t>" + sheet.substr(0, 100)},
      {"ill-formed sequences everywhere",
       "\xFF\xC3(\xE2\x82 \xF0\x9F\x98 \xED\xA0\x80\xC0\xAF\x80\x80\x80\x80\x80\xF4\x90\x80\x80\xF8\x88\x80\x80\x80"
       "ok\xE0\x80"},
      {"sequence cut by the end", "abc\xF0\x9F\x98"},
      {"UTF-16 with its mark", std::string("\xFF\xFE<\0a\0>\0", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes bytes = rawArchive({{"a.xml", toBytes(c.bytes)}, {"s.xml", toBytes(c.bytes), /*deflate=*/false}});
    const ZipArchive zip = openZip(bytes);
    for (const char* path : {"a.xml", "s.xml"}) {
      const std::optional<std::string> whole = readCappedPartText(zip, path, "test");
      ASSERT_TRUE(whole.has_value());
      for (std::size_t size = 1; size <= 24; ++size) {
        for (std::size_t keep : {0, 1, 5}) {
          ASSERT_EQ(slideThrough(zip, path, size, keep), *whole) << path << ", window " << size << ", keep " << keep;
        }
      }
      EXPECT_EQ(slideThrough(zip, path, PartTextWindow::kDefaultSize, 0), *whole) << path;
    }
  }
}

TEST(PartTextWindow, MissingOversizedAndCorruptPartsAsWhenReadWhole) {
  const Bytes good = rawArchive({{"a.xml", toBytes(sheetLikeText(5000))}});
  const ZipArchive zip = openZip(good);
  EXPECT_FALSE(PartTextWindow::open(zip, "b.xml", "test").has_value());
  EXPECT_TRUE(PartTextWindow::open(zip, "A.XML", "test").has_value()) << "found as the whole-text reader finds it";

  const std::size_t central = getU32(good, good.size() - 22 + 16);
  const auto patched = [&](std::size_t at, std::uint32_t value) {
    Bytes b = good;
    setU32(b, at, value);
    return b;
  };
  const Bytes cases[] = {
      patched(central + 24, static_cast<std::uint32_t>(std::min<std::uint64_t>(maxPartSize() + 1, 0xFFFFFFF0u))),
      patched(central + 16, getU32(good, central + 16) ^ 1),  // CRC
      patched(central + 24, 100),                             // declared size too small
      patched(central + 24, 6000),                            // declared size too large
  };
  for (const Bytes& bytes : cases) {
    const ZipArchive damaged = openZip(bytes);
    const std::string whole = errorOf([&] { readCappedPartText(damaged, "a.xml", "test"); });
    for (std::size_t size : {1, 64, 1 << 20}) {
      EXPECT_EQ(errorOf([&] { slideThrough(damaged, "a.xml", size, 0); }), whole) << size;
    }
  }
}

TEST(PartTextWindow, WholeTextIsAtItsEnd) {
  PartTextWindow window(std::string_view("<a/>"));
  EXPECT_TRUE(window.atEnd());
  EXPECT_EQ(window.text(), "<a/>");
}

}  // namespace
}  // namespace tovals
