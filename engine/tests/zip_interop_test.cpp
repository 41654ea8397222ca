// Our archives against the system's Info-ZIP tools, and theirs against our reader. Native only:
// the wasm build runs under node without a shell.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tovals/package/zip_reader.h"
#include "tovals/package/zip_writer.h"
#include "zip_test_support.h"

#ifndef __EMSCRIPTEN__
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tovals {
namespace {

using namespace tovals::testing;
namespace fs = std::filesystem;

class ZipInterop : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef __EMSCRIPTEN__
        GTEST_SKIP() << "needs a shell and the system's zip tools";
#else
        std::string pattern = (fs::temp_directory_path() / "tovals-zip-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
#endif
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    static bool have(const char* tool) {
        return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
    }
    int run(const std::string& command) const {
        const int status = std::system(("cd '" + dir_.string() + "' && " + command).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    Bytes output(const std::string& command) const {
        Bytes out;
        FILE* pipe = popen(("cd '" + dir_.string() + "' && " + command).c_str(), "r");
        if (!pipe) return out;
        std::uint8_t buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.insert(out.end(), buf, buf + n);
        pclose(pipe);
        return out;
    }
    void writeFile(const std::string& name, const Bytes& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    Bytes readFile(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path dir_;
};

TEST_F(ZipInterop, UnzipAcceptsOurArchives) {
    if (!have("unzip")) GTEST_SKIP() << "unzip is not installed";
    const std::vector<std::pair<std::string, Bytes>> parts = {
        {"[Content_Types].xml", toBytes("<Types/>")},
        {"xl/worksheets/sheet1.xml", toBytes(sheetLikeText(300000))},
        {"xl/media/image_1.png", randomBytes(20000, 10)},
        {"empty.xml", {}},
    };
    std::vector<ZipSource> sources;
    for (const auto& [name, data] : parts) sources.push_back({name, data});
    writeFile("out.zip", buildZip(sources));

    EXPECT_EQ(run("unzip -tq out.zip >/dev/null"), 0);
    for (const auto& [name, data] : parts) {
        std::string pattern;  // unzip takes names as wildcards: "[" must be escaped as "[[]"
        for (char ch : name) pattern += ch == '[' ? std::string("[[]") : std::string(1, ch);
        EXPECT_TRUE(output("unzip -p out.zip '" + pattern + "'") == data) << name;
    }
}

TEST_F(ZipInterop, ReadsArchivesFromTheZipTool) {
    if (!have("zip")) GTEST_SKIP() << "zip is not installed";
    const Bytes text = toBytes(sheetLikeText(50000));
    const Bytes tiny = toBytes("hi\n");
    writeFile("text.xml", text);
    writeFile("tiny.txt", tiny);
    ASSERT_EQ(run("zip -q -X normal.zip text.xml tiny.txt"), 0);
    ASSERT_EQ(run("zip -q -X -0 stored.zip text.xml"), 0);
    // Writing to a pipe makes zip use data descriptors; reading stdin adds ZIP64 descriptors too.
    ASSERT_EQ(run("zip -q - text.xml tiny.txt | cat > streamed.zip"), 0);
    ASSERT_EQ(run("cat text.xml | zip -q | cat > stdin.zip"), 0);

    const struct {
        const char* archive;
        const char* entry;
        const Bytes& data;
        int method;
        bool descriptor;
    } checks[] = {
        {"normal.zip", "text.xml", text, 8, false},  {"normal.zip", "tiny.txt", tiny, 0, false},
        {"stored.zip", "text.xml", text, 0, false},  {"streamed.zip", "text.xml", text, 8, true},
        {"streamed.zip", "tiny.txt", tiny, 8, true}, {"stdin.zip", "-", text, 8, true},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(std::string(c.archive) + " " + c.entry);
        const Bytes bytes = readFile(c.archive);
        const ZipArchive zip = openZip(bytes);
        const ZipEntryInfo* e = findZipEntry(zip, c.entry);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->method, c.method);
        EXPECT_EQ((e->flags & 8) != 0, c.descriptor);
        EXPECT_TRUE(readZipEntry(zip, *e) == c.data);
    }
}

}  // namespace
}  // namespace tovals
