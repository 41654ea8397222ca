#pragma once
// A part's text seen through a window that slides forward, so a large part is never held whole: the
// entry is inflated a window at a time into one reused buffer. The text is what readCappedPartText
// gives (byte-order mark dropped, ill-formed UTF-8 replaced by U+FFFD), with its size cap and errors.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tovals/package/zip_reader.h"

namespace tovals {

class PartTextWindow {
 public:
  static constexpr std::size_t kDefaultSize = std::size_t{1} << 20;

  // A window over text already held whole: nothing more ever arrives.
  explicit PartTextWindow(std::string_view whole);
  // Nothing when the part is missing. Throws EngineError "<reader>: <name> is larger than N MB" beyond
  // the cap, or the archive reader's error (also later, from slide(), when the data turns out corrupt).
  static std::optional<PartTextWindow> open(const ZipArchive& zip, std::string_view path, std::string_view reader,
                                            std::size_t windowSize = kDefaultSize);

  // The text read and not yet dropped; views into it last until the next slide().
  std::string_view text() const { return {text_, textEnd_}; }
  // True once text() runs to the end of the part.
  bool atEnd() const { return atEnd_; }
  // Drops the text before `keepFrom`, moves the rest to the front and reads more after it: at least
  // one more byte unless the end is reached. The window doubles when the kept text fills half of it,
  // so a unit larger than the window still arrives whole.
  void slide(std::size_t keepFrom);

 private:
  PartTextWindow(ZipEntryStream stream, std::size_t windowSize);
  void grow(std::size_t capacity);
  void acceptRaw();

  std::optional<ZipEntryStream> stream_;
  std::unique_ptr<char[]> buffer_;  // not zero-filled: every byte read is written first
  const char* text_ = nullptr;       // the buffer, or the text held whole
  std::size_t capacity_ = 0;
  std::size_t textEnd_ = 0;  // checked text
  std::size_t rawEnd_ = 0;   // plus bytes read but not yet checked (a UTF-8 sequence cut by the read)
  bool atStart_ = true;      // a byte-order mark may still be dropped
  bool streamEnded_ = false;
  bool atEnd_ = false;
};

}  // namespace tovals
