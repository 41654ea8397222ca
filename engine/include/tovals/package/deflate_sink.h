#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "tovals/package/zip_writer.h"

struct z_stream_s;

namespace tovals {

// One ZIP entry compressed while its data is produced (raw DEFLATE, level 6, CRC kept as it goes),
// so a large part never has to be held whole. The bytes equal those of compressZipEntry over the
// same data, however it was cut into pieces.
class DeflateSink {
public:
    explicit DeflateSink(std::string name);
    ~DeflateSink();
    DeflateSink(const DeflateSink&) = delete;
    DeflateSink& operator=(const DeflateSink&) = delete;

    void append(std::span<const std::uint8_t> data);
    void append(std::string_view text);
    // Ends the stream and hands over the entry; the sink takes nothing more afterwards.
    ZipEntry finish();

private:
    void deflateInput(int flush);

    struct StreamEnd {
        void operator()(z_stream_s* stream) const;
    };
    std::unique_ptr<z_stream_s, StreamEnd> stream_;
    ZipEntry entry_;
    std::size_t produced_ = 0;
};

}  // namespace tovals
