#include "json/json_writer.h"

#include "tovals/json/json_escape.h"
#include "tovals/text/number_text.h"

namespace tovals {

void appendInteger(std::string& out, long long value) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (value < 0) *--p = '-';
  out.append(p, static_cast<std::size_t>(end - p));
}

void JsonWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (needComma_.back()) out_.push_back(',');
  needComma_.back() = true;
}

void JsonWriter::beginObject() {
  beforeValue();
  out_.push_back('{');
  needComma_.push_back(false);
}

void JsonWriter::endObject() {
  if (needComma_.size() > 1) needComma_.pop_back();
  out_.push_back('}');
}

void JsonWriter::beginArray() {
  beforeValue();
  out_.push_back('[');
  needComma_.push_back(false);
}

void JsonWriter::endArray() {
  if (needComma_.size() > 1) needComma_.pop_back();
  out_.push_back(']');
}

void JsonWriter::key(std::string_view name) {
  if (needComma_.back()) out_.push_back(',');
  needComma_.back() = true;
  appendJsonString(out_, name);
  out_.push_back(':');
  afterKey_ = true;
}

void JsonWriter::key(long long index) {
  if (needComma_.back()) out_.push_back(',');
  needComma_.back() = true;
  out_.push_back('"');
  appendInteger(out_, index);
  out_ += "\":";
  afterKey_ = true;
}

void JsonWriter::string(std::string_view text) {
  beforeValue();
  appendJsonString(out_, text);
}

void JsonWriter::number(double value) {
  beforeValue();
  if (!appendNumber(out_, value)) out_ += "null";
}

void JsonWriter::integer(long long value) {
  beforeValue();
  appendInteger(out_, value);
}

void JsonWriter::boolean(bool value) {
  beforeValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::null() {
  beforeValue();
  out_ += "null";
}

void JsonWriter::raw(std::string_view json) {
  beforeValue();
  out_ += json;
}

}  // namespace tovals
