// Every real-world workbook of the shared corpus imports into valid JSON; the negative files fail
// with a clear error.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tovals/error.h"
#include "tovals/xlsx/xlsx.h"

namespace tovals {
namespace {

namespace fs = std::filesystem;

// The two literals are joined at compile time, so TOVALS_SHARED_DIR has to be a string literal.
const fs::path kCorpus = TOVALS_SHARED_DIR "/corpus";

std::vector<fs::path> workbooksIn(const fs::path& folder) {
  std::vector<fs::path> files;
  // With an error code, a missing folder gives an empty list instead of an exception, and the
  // callers turn that into a skip.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".xlsx") files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting keeps the order of failures the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// A file that can't be opened yields an empty vector, not an error.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(XlsxReadCorpus, EveryWorkbookImportsAsValidJson) {
  const std::vector<fs::path> files = workbooksIn(kCorpus / "xlsx");
  if (files.empty()) GTEST_SKIP() << "no corpus at " << kCorpus;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::string json;
    try {
      json = importXlsx(readBytes(file), file.filename().string());
    } catch (const EngineError& e) {
      // A workbook that fails to import is recorded and the loop goes on, so one run lists them
      // all. Invalid JSON, by contrast, ends the test at the assertion below.
      ADD_FAILURE() << file.filename() << ": " << e.what();
      continue;
    }
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    ASSERT_FALSE(doc.HasParseError()) << file.filename() << ": " << rapidjson::GetParseError_En(doc.GetParseError())
                                      << " at " << doc.GetErrorOffset();
    EXPECT_TRUE(doc["sheets"].IsObject());
    EXPECT_GT(doc["sheetOrder"].Size(), 0u) << file.filename();
  }
}

TEST(XlsxReadCorpus, NegativeFilesFailWithAClearError) {
  const std::vector<fs::path> files = workbooksIn(kCorpus / "negative");
  if (files.empty()) GTEST_SKIP() << "no corpus at " << kCorpus;
  for (const fs::path& file : files) {
    try {
      importXlsx(readBytes(file), file.filename().string());
      ADD_FAILURE() << file.filename() << " imported without error";
    } catch (const EngineError& e) {
      // The message is judged by length alone: more than ten characters. An exception of another
      // type is not caught here and fails the test.
      EXPECT_GT(std::string(e.what()).size(), 10u) << file.filename();
    }
  }
}

}  // namespace
}  // namespace tovals
