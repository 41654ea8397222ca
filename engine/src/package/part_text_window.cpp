#include "package/part_text_window.h"

#include <algorithm>
#include <cstring>

#include "package/package_parts.h"
#include "tovals/error.h"
#include "tovals/text/utf8.h"

namespace tovals {
namespace {

constexpr char kByteOrderMark[3] = {'\xEF', '\xBB', '\xBF'};

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where `bytes` can be cut so that decoding the pieces apart replaces exactly what decoding them
// together would: before the last lead byte (a sequence it starts may go on in the next read) or
// after the last ASCII byte among the final four; no sequence is longer than four bytes.
std::size_t safeCut(const char* bytes, std::size_t size) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(size, 4); ++back) {
    const char c = bytes[size - back];
    if (isContinuationByte(c)) continue;
    return static_cast<unsigned char>(c) < 0x80 ? size - back + 1 : size - back;
  }
  return size;
}

}  // namespace

PartTextWindow::PartTextWindow(std::string_view whole)
    : text_(whole.data()), textEnd_(whole.size()), rawEnd_(whole.size()), atStart_(false), streamEnded_(true),
      atEnd_(true) {}

PartTextWindow::PartTextWindow(ZipEntryStream stream, std::size_t windowSize) : stream_(std::move(stream)) {
  grow(std::max<std::size_t>(windowSize, 1));
}

std::optional<PartTextWindow> PartTextWindow::open(const ZipArchive& zip, std::string_view path,
                                                   std::string_view reader, std::size_t windowSize) {
  const ZipEntryInfo* entry = locateCappedPart(zip, path, reader);
  if (!entry) return std::nullopt;
  // A small part needs no more room than itself (plus the byte that finds its end).
  const std::uint64_t room = std::min<std::uint64_t>(windowSize, entry->size + 1);
  std::optional<PartTextWindow> window(PartTextWindow(openZipEntryStream(zip, *entry), static_cast<std::size_t>(room)));
  window->slide(0);
  return window;
}

void PartTextWindow::grow(std::size_t capacity) {
  std::unique_ptr<char[]> bigger(new char[capacity]);
  if (rawEnd_ > 0) std::memcpy(bigger.get(), buffer_.get(), rawEnd_);
  buffer_ = std::move(bigger);
  text_ = buffer_.get();
  capacity_ = capacity;
}

void PartTextWindow::slide(std::size_t keepFrom) {
  if (atEnd_) return;
  char* const data = buffer_.get();
  if (keepFrom > 0) {
    std::memmove(data, data + keepFrom, rawEnd_ - keepFrom);
    textEnd_ -= keepFrom;
    rawEnd_ -= keepFrom;
  }
  const std::size_t before = textEnd_;
  if (textEnd_ > capacity_ / 2) grow(capacity_ * 2);
  while (textEnd_ == before && !atEnd_) {
    if (!streamEnded_) {
      if (rawEnd_ == capacity_) grow(capacity_ * 2);
      rawEnd_ += stream_->read(buffer_.get() + rawEnd_, capacity_ - rawEnd_);
      streamEnded_ = stream_->finished();
    }
    acceptRaw();
    atEnd_ = streamEnded_ && textEnd_ == rawEnd_;
  }
}

// Moves the bytes read into the checked text, as far as they can be checked yet.
void PartTextWindow::acceptRaw() {
  char* data = buffer_.get();
  if (atStart_) {
    const std::size_t have = rawEnd_;
    if (have < 3 && !streamEnded_ && std::memcmp(data, kByteOrderMark, have) == 0) return;
    if (have >= 3 && std::memcmp(data, kByteOrderMark, 3) == 0) {
      std::memmove(data, data + 3, have - 3);
      rawEnd_ -= 3;
    }
    atStart_ = false;
  }
  const std::size_t cut = streamEnded_ ? rawEnd_ : textEnd_ + safeCut(data + textEnd_, rawEnd_ - textEnd_);
  const std::string_view piece(data + textEnd_, cut - textEnd_);
  if (isValidUtf8(piece)) {
    textEnd_ = cut;
    return;
  }
  // Rare: repaired through the whole-text decoder. The leading "a" keeps a U+FEFF inside the text
  // from being taken for a byte-order mark.
  std::string repaired = toValidUtf8(std::string("a").append(piece));
  repaired.erase(0, 1);
  const std::size_t pending = rawEnd_ - cut;
  const std::size_t need = textEnd_ + repaired.size() + pending;
  if (need > capacity_) grow(std::max(need, capacity_ * 2));
  data = buffer_.get();
  std::memmove(data + textEnd_ + repaired.size(), data + cut, pending);
  std::memcpy(data + textEnd_, repaired.data(), repaired.size());
  textEnd_ += repaired.size();
  rawEnd_ = textEnd_ + pending;
}

}  // namespace tovals
