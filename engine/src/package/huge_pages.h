#pragma once

#include <cstddef>

namespace tovals {

// Asks for 2 MiB pages behind a large buffer that is about to be filled. First touch of fresh
// memory costs a fault per 4 KiB page, which dominated reading a 100 MB part (about 0.3 s in a VM);
// with large pages it costs a few hundredths. Call it before writing; a no-op where unsupported.
void adviseHugePages(void* data, std::size_t size);

}  // namespace tovals
