#include "json/json_writer.h"

#include "tovals/json/json_escape.h"
#include "tovals/text/number_text.h"

namespace tovals {

namespace {

// Writes the decimal digits of `value` at `to`; returns the end. At most 20 characters.
char* writeInteger(char* to, long long value) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (value < 0) *--p = '-';
  while (p < end) *to++ = *p++;
  return to;
}

// Short pieces are gathered on the stack and appended in one step: in the WebAssembly build every
// append is a call and a general memcpy, even for two bytes, and a sheet of cells makes tens of
// millions of them (a tenth of an import went there).
constexpr std::size_t kShortPiece = 64;

}  // namespace

void appendInteger(std::string& out, long long value) {
  char text[24];
  out.append(text, static_cast<std::size_t>(writeInteger(text, value) - text));
}

bool JsonWriter::takeComma() {
  if (afterKey_) {
    afterKey_ = false;
    return false;
  }
  const bool comma = needComma_.back();
  needComma_.back() = true;
  return comma;
}

void JsonWriter::beforeValue() {
  if (takeComma()) out_.push_back(',');
}

void JsonWriter::flush() {
  if (!sink_ || out_.empty()) return;
  sink_(out_);
  out_.clear();
}

void JsonWriter::beginObject() {
  flushWhenFull();
  beforeValue();
  out_.push_back('{');
  needComma_.push_back(false);
}

void JsonWriter::endObject() {
  if (needComma_.size() > 1) needComma_.pop_back();
  out_.push_back('}');
}

void JsonWriter::beginArray() {
  flushWhenFull();
  beforeValue();
  out_.push_back('[');
  needComma_.push_back(false);
}

void JsonWriter::endArray() {
  if (needComma_.size() > 1) needComma_.pop_back();
  out_.push_back(']');
}

void JsonWriter::key(std::string_view name) {
  flushWhenFull();
  if (needComma_.back()) out_.push_back(',');
  needComma_.back() = true;
  appendJsonString(out_, name);
  out_.push_back(':');
  afterKey_ = true;
}

void JsonWriter::key(long long index) {
  flushWhenFull();
  char text[32];
  char* p = text;
  if (needComma_.back()) *p++ = ',';
  needComma_.back() = true;
  *p++ = '"';
  p = writeInteger(p, index);
  *p++ = '"';
  *p++ = ':';
  out_.append(text, static_cast<std::size_t>(p - text));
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
  const bool comma = takeComma();
  if (json.size() >= kShortPiece) {
    if (comma) out_.push_back(',');
    out_ += json;
    return;
  }
  char text[kShortPiece + 1];
  char* p = text;
  if (comma) *p++ = ',';
  for (const char c : json) *p++ = c;
  out_.append(text, static_cast<std::size_t>(p - text));
}

}  // namespace tovals
