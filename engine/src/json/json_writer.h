#pragma once
// Compact JSON written straight into one growing string: no document is built.
#include <string>
#include <string_view>
#include <vector>

namespace tovals {

// Decimal digits without allocating (std::to_string allocates on every call).
void appendInteger(std::string& out, long long value);

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  void key(std::string_view name);
  void key(long long index);  // an index key, written as its decimal text
  void string(std::string_view text);
  void number(double value);  // non-finite values are written as null
  void integer(long long value);
  void boolean(bool value);
  void null();
  // A value already written as JSON text elsewhere (a nested document).
  void raw(std::string_view json);

  std::string& out() { return out_; }

 private:
  void beforeValue();

  std::string& out_;
  std::vector<bool> needComma_{false};  // one entry per open container, plus the top level
  bool afterKey_ = false;
};

}  // namespace tovals
