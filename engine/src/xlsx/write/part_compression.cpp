#include "xlsx/write/part_compression.h"

#include <algorithm>

#include "tovals/error.h"

#ifndef TOVALS_SINGLE_THREAD_DEFLATE
#include <zlib.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#endif

namespace tovals::xlsxwrite {

#ifdef TOVALS_SINGLE_THREAD_DEFLATE

PartCompressor::PartCompressor(std::string name) : sink_(std::move(name)) {}

void PartCompressor::append(std::string_view text) { sink_.append(text); }

ZipEntry PartCompressor::finish() { return sink_.finish(); }

unsigned compressionThreads() { return 1; }

#else

namespace {

constexpr std::size_t kSliceBytes = std::size_t{4} << 20;
constexpr std::size_t kWindow = 32768;

// One slice as a piece of a raw DEFLATE stream: the last one ends the stream, the others end on a
// byte boundary (sync flush) so the pieces can simply be joined. `input` is the dictionary followed
// by the slice's own text.
PartCompressor::Slice deflateSlice(const std::string& input, std::size_t dictionarySize, bool last) {
    PartCompressor::Slice slice;
    z_stream zs{};
    if (deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return slice;
    const auto* bytes = reinterpret_cast<const Bytef*>(input.data());
    if (dictionarySize > 0) deflateSetDictionary(&zs, bytes, static_cast<uInt>(dictionarySize));
    slice.size = input.size() - dictionarySize;
    slice.deflated.resize(deflateBound(&zs, static_cast<uLong>(slice.size)) + 16);
    zs.next_in = const_cast<Bytef*>(bytes + dictionarySize);
    zs.avail_in = static_cast<uInt>(slice.size);
    zs.next_out = slice.deflated.data();
    zs.avail_out = static_cast<uInt>(slice.deflated.size());
    const int rc = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
    slice.ok = last ? rc == Z_STREAM_END : (rc == Z_OK && zs.avail_in == 0 && zs.avail_out > 0);
    slice.deflated.resize(zs.total_out);
    deflateEnd(&zs);
    slice.crc = static_cast<std::uint32_t>(crc32(0, bytes + dictionarySize, static_cast<uInt>(slice.size)));
    return slice;
}

// One thread per core, started on the first large part and kept for the life of the process. In the
// WebAssembly build a thread that ends goes back to the module's pool only once the calling worker is
// idle again, so a save that started a thread per slice would run out of threads halfway.
class SliceWorkers {
public:
    static SliceWorkers& shared() {
        // Never destroyed: the threads wait on its queue until the process ends.
        static SliceWorkers* workers = new SliceWorkers(std::max(1u, std::thread::hardware_concurrency()));
        return *workers;
    }

    unsigned size() const { return std::max(size_, 1u); }

    std::future<PartCompressor::Slice> submit(std::function<PartCompressor::Slice()> work) {
        std::packaged_task<PartCompressor::Slice()> task(std::move(work));
        std::future<PartCompressor::Slice> result = task.get_future();
        if (size_ == 0) {
            task();
            return result;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(task));
        }
        ready_.notify_one();
        return result;
    }

private:
    // As many threads as the platform grants, up to one per core; with none, slices are deflated by
    // the caller (a WebAssembly module's thread pool may be smaller than the core count).
    explicit SliceWorkers(unsigned wanted) {
        for (unsigned i = 0; i < wanted; ++i) {
            try {
                std::thread([this] { serve(); }).detach();
            } catch (const std::system_error&) {
                break;
            }
            ++size_;
        }
    }

    void serve() {
        for (;;) {
            std::packaged_task<PartCompressor::Slice()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return !queue_.empty(); });
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            task();
        }
    }

    unsigned size_ = 0;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::packaged_task<PartCompressor::Slice()>> queue_;
};

}  // namespace

PartCompressor::PartCompressor(std::string name) : name_(std::move(name)) {}

unsigned compressionThreads() { return SliceWorkers::shared().size(); }

// Slicing starts only once the part reaches two slices, so a small part is compressed in one
// pass; afterwards a slice leaves as soon as more text follows it, the last being 1 byte to 4 MiB.
void PartCompressor::append(std::string_view text) {
    while (!text.empty()) {
        const std::size_t take = std::min(text.size(), kSliceBytes);
        pending_.append(text.substr(0, take));
        text.remove_prefix(take);
        while (pending_.size() > (sliced_ ? kSliceBytes : 2 * kSliceBytes - 1)) startSlice(kSliceBytes, false);
    }
}

void PartCompressor::startSlice(std::size_t size, bool last) {
    SliceWorkers& workers = SliceWorkers::shared();
    if (running_.size() >= workers.size()) collectOldest();
    std::string input;
    input.reserve(window_.size() + size);
    input += window_;
    input.append(pending_, 0, size);
    const std::size_t dictionarySize = window_.size();
    const std::size_t keep = std::min(size, kWindow);
    window_.assign(pending_, size - keep, keep);
    pending_.erase(0, size);
    sliced_ = true;
    running_.push_back(workers.submit([input = std::move(input), dictionarySize, last] {
        return deflateSlice(input, dictionarySize, last);
    }));
}

void PartCompressor::collectOldest() {
    const Slice slice = running_.front().get();
    running_.pop_front();
    if (!slice.ok) throw EngineError("zip: entry " + name_ + ": compression failed");
    if (entry_.size + slice.size > 0xFFFFFFFEull) {
        throw EngineError("zip: entry " + name_ + ": larger than the 4 GiB limit of the archive");
    }
    entry_.compressed.insert(entry_.compressed.end(), slice.deflated.begin(), slice.deflated.end());
    entry_.crc32 = static_cast<std::uint32_t>(
        crc32_combine(entry_.crc32, slice.crc, static_cast<z_off_t>(slice.size)));
    entry_.size += slice.size;
}

ZipEntry PartCompressor::finish() {
    if (!sliced_) {
        ZipEntry whole = compressZipEntry(std::move(name_), pending_);
        pending_ = std::string();
        return whole;
    }
    startSlice(pending_.size(), true);
    while (!running_.empty()) collectOldest();
    entry_.name = std::move(name_);
    return std::move(entry_);
}

#endif

ZipEntry compressPart(std::string name, std::string_view text) {
    PartCompressor compressor(std::move(name));
    compressor.append(text);
    return compressor.finish();
}

}  // namespace tovals::xlsxwrite
