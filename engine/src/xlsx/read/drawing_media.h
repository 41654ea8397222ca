#pragma once
// Pictures of the drawing parts as data URLs. Each media part is encoded once however many anchors
// show it, and sizes are capped per picture and per workbook so a hostile archive cannot exhaust memory.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "xlsx/read/package.h"

namespace tovals::xlsxread {

class MediaCache {
 public:
  // `maxPictureBytes` caps one media part; `maxTextBytes` caps the data URL text handed out over the
  // whole workbook, every use counted, so many anchors on one large picture cannot multiply it.
  MediaCache(const PartReader& parts, std::uint64_t maxPictureBytes, std::uint64_t maxTextBytes)
      : parts_(parts), maxPictureBytes_(maxPictureBytes), remaining_(maxTextBytes) {}
  // "data:MIME;base64,..." for the media part at `path`, MIME told from its bytes; nullptr when it is
  // missing, unreadable, not a picture of a known type, larger than a picture may be, or beyond what is
  // left of the workbook's budget.
  const std::string* dataUrl(const std::string& path);

 private:
  const PartReader& parts_;
  std::uint64_t maxPictureBytes_;
  std::uint64_t remaining_;
  std::unordered_map<std::string, std::string> urls_;  // path -> data URL; empty = unusable
};

}  // namespace tovals::xlsxread
