// The snapshot handed out in pieces joins to the text of the string form; a failure after some
// pieces still throws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tovals/error.h"
#include "xlsx/read/import_options.h"
#include "xlsx_read_test_support.h"

namespace tovals {
namespace {

using namespace readtest;
using xlsxread::ImportOptions;
using xlsxread::importXlsxWith;

constexpr std::uint64_t kSeed = 777;

struct Pieces {
  std::string joined;
  std::size_t count = 0;
  std::size_t largest = 0;
};

Pieces importInPieces(std::span<const std::uint8_t> bytes, std::size_t pieceSize) {
  ImportOptions options;
  options.pieceSize = pieceSize;
  options.idSeed = kSeed;
  Pieces pieces;
  const std::function<void(std::string_view)> emit = [&](std::string_view piece) {
    EXPECT_FALSE(piece.empty());
    pieces.joined.append(piece);
    pieces.largest = std::max(pieces.largest, piece.size());
    ++pieces.count;
  };
  const std::string returned = importXlsxWith(bytes, "Book.xlsx", options, &emit);
  EXPECT_TRUE(returned.empty()) << "the chunked form keeps nothing back";
  return pieces;
}

std::string importWhole(std::span<const std::uint8_t> bytes) {
  ImportOptions options;
  options.idSeed = kSeed;
  return importXlsxWith(bytes, "Book.xlsx", options, nullptr);
}

TEST(XlsxReadPieces, CorpusPiecesJoinToTheStringForm) {
  const std::vector<std::filesystem::path> files = corpusWorkbooks();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<std::uint8_t> bytes = readFileBytes(file);
    std::string whole;
    try {
      whole = importWhole(bytes);
    } catch (const EngineError&) {
      continue;  // the corpus test reports those
    }
    for (std::size_t pieceSize : {std::size_t{1}, std::size_t{4096}, ImportOptions{}.pieceSize}) {
      ASSERT_EQ(importInPieces(bytes, pieceSize).joined, whole) << "pieces of " << pieceSize;
    }
  }
}

TEST(XlsxReadPieces, PiecesStayNearTheirSize) {
  std::string cells;
  for (int r = 1; r <= 3000; ++r) {
    cells += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r * 7) +
             "</v></c><c r=\"B" + std::to_string(r) + "\" t=\"inlineStr\"><is><t>row " + std::to_string(r) +
             "</t></is></c></row>";
  }
  const std::vector<std::uint8_t> bytes = makeArchive(oneSheet("<sheetData>" + cells + "</sheetData>"));
  std::string joined;
  importXlsx(bytes, "Book.xlsx", [&](std::string_view piece) { joined.append(piece); });
  EXPECT_EQ(joined, importXlsx(bytes, "Book.xlsx"));

  ImportOptions options;
  options.pieceSize = 1024;
  std::vector<std::size_t> sizes;
  const std::function<void(std::string_view)> emit = [&](std::string_view piece) { sizes.push_back(piece.size()); };
  importXlsxWith(bytes, "Book.xlsx", options, &emit);
  ASSERT_GT(sizes.size(), 50u);
  for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
    // Handed out at the first key or container past the size: a cell's worth over it at most.
    EXPECT_GE(sizes[i], 1024u) << i;
    EXPECT_LT(sizes[i], 1024u + 64) << i;
  }
}

TEST(XlsxReadPieces, AFailureAfterSomePiecesStillThrows) {
  // A worksheet whose stored CRC is wrong is found out only once its cells have been written.
  std::string cells;
  for (int r = 1; r <= 2000; ++r) cells += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r) + "</v></c></row>";
  std::vector<std::uint8_t> bytes = makeArchive(oneSheet("<sheetData>" + cells + "</sheetData>"));
  const std::string name = "xl/worksheets/sheet1.xml";
  for (std::size_t i = 0; i + 46 + name.size() <= bytes.size(); ++i) {
    if (bytes[i] == 0x50 && bytes[i + 1] == 0x4B && bytes[i + 2] == 0x01 && bytes[i + 3] == 0x02 &&
        std::string(bytes.begin() + i + 46, bytes.begin() + i + 46 + name.size()) == name) {
      bytes[i + 16] ^= 0x01;
    }
  }
  std::string wholeError;
  try {
    importWhole(bytes);
    ADD_FAILURE() << "the string form read a corrupt sheet";
  } catch (const EngineError& e) {
    wholeError = e.what();
  }
  EXPECT_NE(wholeError.find("CRC mismatch"), std::string::npos) << wholeError;

  std::size_t piecesBeforeError = 0;
  try {
    importInPieces(bytes, 1024);
    ADD_FAILURE() << "the chunked form read a corrupt sheet";
  } catch (const EngineError& e) {
    EXPECT_EQ(std::string(e.what()), wholeError);
  }
  ImportOptions options;
  options.pieceSize = 1024;
  options.sheetWindow = 4096;  // the sheet is larger than the window, so its end is reached late
  const std::function<void(std::string_view)> count = [&](std::string_view) { ++piecesBeforeError; };
  EXPECT_THROW(importXlsxWith(bytes, "Book.xlsx", options, &count), EngineError);
  EXPECT_GT(piecesBeforeError, 3u) << "the cells were handed out before the check failed";
}

}  // namespace
}  // namespace tovals
