/*
 * Checks that data compressed piece by piece gives the same entry as zlib gives for the whole data
 * at once. Also covered are a part with no data and calls made after the entry was finished.
 */
#include "tovals/package/deflate_sink.h"

#include <gtest/gtest.h>

#include "tovals/error.h"
#include "zip_test_support.h"

namespace tovals {
namespace {

using namespace tovals::testing;

ZipEntry deflateInPieces(const Bytes& data, std::size_t piece) {
    DeflateSink sink("part.xml");
    // `piece` is the step and must be above zero. The last piece may be shorter: 307200 bytes in
    // pieces of 65537 end with one of 45052.
    for (std::size_t at = 0; at < data.size(); at += piece) {
        sink.append(std::span(data).subspan(at, std::min(piece, data.size() - at)));
        sink.append(std::string_view());  // an empty piece changes nothing
    }
    return sink.finish();
}

TEST(DeflateSink, GivesTheOneShotStreamHoweverTheDataIsCut) {
    const Bytes text = toBytes(sheetLikeText(600 * 1024));
    const Bytes noise = randomBytes(300 * 1024, 3);  // incompressible: the output buffer must grow
    struct Case {
        const char* what;
        const Bytes& data;
        std::size_t piece;
    };
    const Case cases[] = {
        {"text whole", text, text.size()},  {"text in 1 byte pieces", text, 1},
        {"text in odd pieces", text, 4099}, {"noise whole", noise, noise.size()},
        {"noise in pieces", noise, 65537},
    };
    for (const Case& c : cases) {
        const ZipEntry entry = deflateInPieces(c.data, c.piece);
        EXPECT_EQ(entry.name, "part.xml") << c.what;
        EXPECT_EQ(entry.size, c.data.size()) << c.what;
        EXPECT_EQ(entry.crc32, zlibCrc(c.data)) << c.what;
        EXPECT_TRUE(entry.compressed == zlibDeflateRaw(c.data)) << c.what;
    }
}

TEST(DeflateSink, EmptyPartIsAnEmptyStream) {
    DeflateSink sink("empty.xml");
    const ZipEntry entry = sink.finish();
    EXPECT_EQ(entry.size, 0u);
    EXPECT_EQ(entry.crc32, 0u);
    // Even an empty deflate stream holds a final block, so the result is compared with zlib's and
    // not with zero bytes.
    EXPECT_TRUE(entry.compressed == zlibDeflateRaw({}));
}

TEST(DeflateSink, RefusesUseAfterFinishing) {
    DeflateSink sink("done.xml");
    sink.append(std::string_view("<a/>"));
    sink.finish();
    // The message must still name the entry although finish() has already handed it over.
    EXPECT_EQ(errorOf([&] { sink.append(std::string_view("more")); }),
              "zip: entry done.xml: written to after it was finished");
    EXPECT_EQ(errorOf([&] { sink.finish(); }), "zip: entry done.xml: finished twice");
}

}  // namespace
}  // namespace tovals
