// Every Word document of the shared corpus imports into a well-formed workbook: sheets that match
// their order, unique ids, names that fit a tab, drawings on sheets that exist.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "docx/sheet_names.h"
#include "tovals/docx/docx.h"
#include "tovals/error.h"

namespace tovals {
namespace {

namespace fs = std::filesystem;

// The two literals are joined at compile time, so the macro must expand to a string literal.
const fs::path kCorpus = TOVALS_SHARED_DIR "/corpus/docx";

std::vector<fs::path> documentsIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  // With the error code, a missing folder gives an empty list instead of an exception, and the
  // test is skipped. Subfolders are not searched.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".docx") files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes runs repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void checkWorkbook(const rapidjson::Document& doc) {
  const auto& sheets = doc["sheets"];
  ASSERT_TRUE(sheets.IsObject());
  // Together with the checks in the loop this makes the order and the sheets match one to one: an
  // id listed twice would bring the same name again and fail the uniqueness check.
  ASSERT_EQ(doc["sheetOrder"].Size(), sheets.MemberCount());
  std::set<std::string> names;
  for (const auto& id : doc["sheetOrder"].GetArray()) {
    ASSERT_TRUE(sheets.HasMember(id.GetString())) << id.GetString();
    const std::string name = sheets[id.GetString()]["name"].GetString();
    // The limit counts UTF-16 units, so an emoji outside the basic plane takes two.
    EXPECT_LE(docxread::utf16Length(name), 31u) << name;
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  if (!doc.HasMember("tovalsDrawings")) return;
  for (const auto& book : doc["tovalsDrawings"].GetObject()) {
    EXPECT_STREQ(book.name.GetString(), doc["id"].GetString());
    for (const auto& sheet : book.value.GetObject()) {
      EXPECT_TRUE(sheets.HasMember(sheet.name.GetString())) << sheet.name.GetString();
      for (const auto& drawing : sheet.value.GetArray()) {
        // Searching backwards from position 0 makes this a prefix test.
        EXPECT_EQ(std::string(drawing["source"].GetString()).rfind("data:image/", 0), 0u);
      }
    }
  }
}

TEST(DocxReadCorpus, EveryDocumentImportsIntoAWellFormedWorkbook) {
  const std::vector<fs::path> files = documentsIn(kCorpus);
  if (files.empty()) GTEST_SKIP() << "no Word corpus at " << kCorpus;
  std::size_t withPictures = 0;
  std::size_t withTables = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::string json;
    try {
      json = importDocx(readBytes(file), file.filename().string());
    } catch (const EngineError& e) {
      // An import error is recorded and the loop goes on to the next document.
      ADD_FAILURE() << e.what();
      continue;
    }
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    ASSERT_FALSE(doc.HasParseError());
    checkWorkbook(doc);
    withPictures += doc.HasMember("tovalsDrawings");
    withTables += doc["sheetOrder"].Size() > 1;
  }
  // Guards against a corpus without pictures or multi-sheet documents, for which the checks above
  // would pass without testing much.
  EXPECT_GT(withPictures, 0u);
  EXPECT_GT(withTables, 0u);
}

}  // namespace
}  // namespace tovals
