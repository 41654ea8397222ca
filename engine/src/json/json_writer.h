#pragma once
// Compact JSON written straight into one growing string: no document is built.
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tovals {

// Decimal digits without allocating (std::to_string allocates on every call).
void appendInteger(std::string& out, long long value);

class JsonWriter {
 public:
  using Sink = std::function<void(std::string_view)>;

  explicit JsonWriter(std::string& out) : out_(out) {}
  // Hands the text to `sink` in pieces: whenever it has reached `threshold` bytes at the start of an
  // object, array or key, after which `out` is cleared and reused. Call flush() after the last value.
  // The pieces joined are the text the writer would have written.
  JsonWriter(std::string& out, std::size_t threshold, Sink sink)
      : out_(out), flushAt_(threshold), sink_(std::move(sink)) {}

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

  // Hands what is left to the sink (nothing without one).
  void flush();

 private:
  bool takeComma();  // a value starts: whether a comma goes before it
  void beforeValue();
  void flushWhenFull() {
    if (out_.size() >= flushAt_) [[unlikely]] flush();
  }

  std::string& out_;
  std::vector<bool> needComma_{false};  // one entry per open container, plus the top level
  bool afterKey_ = false;
  std::size_t flushAt_ = std::numeric_limits<std::size_t>::max();
  Sink sink_;
};

}  // namespace tovals
