#include "tovals/package/deflate_sink.h"

#include <zlib.h>

#include <algorithm>

#include "tovals/error.h"
#include "tovals/package/crc32.h"

namespace tovals {
namespace {

// zlib counts in 32-bit units; larger buffers go through in slices.
constexpr std::size_t kSlice = std::size_t{1} << 30;
// 0xFFFFFFFF marks a ZIP64 field, so the largest plain size is one less.
constexpr std::uint64_t kMax32 = 0xFFFFFFFEull;
constexpr std::size_t kFirstOutput = 65536;

std::string entryPrefix(const std::string& name) { return "zip: entry " + name + ": "; }

}  // namespace

void DeflateSink::StreamEnd::operator()(z_stream_s* stream) const {
    deflateEnd(stream);
    delete stream;
}

DeflateSink::DeflateSink(std::string name) : stream_(new z_stream_s{}) {
    entry_.name = std::move(name);
    if (deflateInit2(stream_.get(), 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        stream_.reset();
        throw EngineError(entryPrefix(entry_.name) + "cannot start compression");
    }
}

DeflateSink::~DeflateSink() = default;

void DeflateSink::append(std::span<const std::uint8_t> data) {
    if (!stream_) throw EngineError(entryPrefix(entry_.name) + "written to after it was finished");
    if (data.size() > kMax32 - entry_.size) {
        throw EngineError(entryPrefix(entry_.name) + "larger than the 4 GiB limit of the archive");
    }
    entry_.size += data.size();
    entry_.crc32 = crc32(data, entry_.crc32);
    while (!data.empty()) {
        const std::size_t slice = std::min(data.size(), kSlice);
        stream_->next_in = const_cast<Bytef*>(data.data());
        stream_->avail_in = static_cast<uInt>(slice);
        deflateInput(Z_NO_FLUSH);
        data = data.subspan(slice);
    }
}

void DeflateSink::append(std::string_view text) {
    append(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Runs deflate until it has taken all pending input (or, finishing, has ended the stream).
void DeflateSink::deflateInput(int flush) {
    std::vector<std::uint8_t>& out = entry_.compressed;
    for (;;) {
        if (produced_ == out.size()) out.resize(std::max(out.size() + out.size() / 2, kFirstOutput));
        const std::size_t room = std::min(out.size() - produced_, kSlice);
        stream_->next_out = out.data() + produced_;
        stream_->avail_out = static_cast<uInt>(room);
        const int rc = deflate(stream_.get(), flush);
        produced_ += room - stream_->avail_out;
        if (rc == Z_STREAM_END) return;
        if (rc != Z_OK && rc != Z_BUF_ERROR) throw EngineError(entryPrefix(entry_.name) + "compression failed");
        // Room left over means deflate wants more input; finishing goes on until the stream ends.
        if (flush != Z_FINISH && stream_->avail_in == 0 && stream_->avail_out > 0) return;
    }
}

ZipEntry DeflateSink::finish() {
    if (!stream_) throw EngineError(entryPrefix(entry_.name) + "finished twice");
    stream_->next_in = nullptr;
    stream_->avail_in = 0;
    deflateInput(Z_FINISH);
    stream_.reset();
    std::vector<std::uint8_t>& out = entry_.compressed;
    out.resize(produced_);
    if (out.capacity() - produced_ > produced_ / 4 + 4096) out.shrink_to_fit();
    ZipEntry finished = std::move(entry_);
    entry_ = ZipEntry{};
    entry_.name = finished.name;  // for the message should it be used again
    return finished;
}

}  // namespace tovals
