#pragma once
// A cell whose shared string is rich: its runs kept for the way back, its style lifted from the
// runs, and the component's rich-text document.
#include <cstdint>
#include <string>
#include <vector>

#include "json/json_writer.h"
#include "xlsx/read/random_ids.h"
#include "xlsx/read/shared_strings.h"
#include "xlsx/read/style_record.h"

namespace tovals::xlsxread {

// "rt-" + 8 base-36 characters; unique enough within a workbook.
class RichTextIds {
 public:
  RichTextIds() = default;
  explicit RichTextIds(std::uint64_t seed) : random_(seed) {}
  std::string next();

 private:
  RandomIds random_;
};

// Bold or italic from any run; size, colour and font from the first run that gives them; underline
// and strike-through from the first run only. Returns false when the runs give nothing.
bool liftRichTextStyle(const std::vector<RichRun>& runs, StyleRecord& style);

void writeXlsxRuns(JsonWriter& json, const std::vector<RichRun>& runs);
// Nothing is written when no run has text; returns whether the document was written.
bool writeRichTextDocument(JsonWriter& json, const std::vector<RichRun>& runs, RichTextIds& ids);

// Length of UTF-8 text in UTF-16 code units, the offsets the component counts in.
std::size_t utf16Length(std::string_view text);

}  // namespace tovals::xlsxread
