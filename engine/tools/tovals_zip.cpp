// tovals-zip: look into and write archives with the engine's own ZIP code.
//   tovals-zip list ARCHIVE          name, method, compressed size, size, crc per line
//   tovals-zip pack OUT.zip FILE...  entries named by the given relative paths
//   tovals-zip cat ARCHIVE NAME      the entry's bytes to stdout

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tovals/error.h"
#include "tovals/package/zip_reader.h"
#include "tovals/package/zip_writer.h"

namespace {

// Opening at the end makes tellg return the size, so the buffer is allocated once. An empty file
// gives an empty vector.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw tovals::EngineError("cannot open " + path);
    const std::streamoff size = in.tellg();
    if (size < 0) throw tovals::EngineError("cannot read " + path);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    // A read that delivers fewer than size bytes sets the stream's fail state, so a file that
    // shrank in the meantime throws instead of returning a zero-filled tail.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) throw tovals::EngineError("cannot read " + path);
    return bytes;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Write beside the target and rename, so a failure never leaves half an archive behind.
    const std::string temp = path + ".part";
    {
        // Truncating discards the content of a .part file left by an interrupted run.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw tovals::EngineError("cannot create " + temp);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed before the check because buffered bytes may reach the disk only now, and a full
        // disk would otherwise go unnoticed.
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            throw tovals::EngineError("cannot write " + temp);
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw tovals::EngineError("cannot replace " + path);
    }
}

int list(const std::string& archivePath) {
    const std::vector<std::uint8_t> bytes = readFile(archivePath);
    const tovals::ZipArchive zip = tovals::openZip(bytes);
    for (const tovals::ZipEntryInfo& e : zip.entries) {
        // The casts give printf exactly the types its format names, whatever the field types are.
        // The checksum is padded to eight hex digits, so 0x1a2b prints as 00001a2b.
        std::printf("%s\t%u\t%llu\t%llu\t%08x\n", e.name.c_str(), static_cast<unsigned>(e.method),
                    static_cast<unsigned long long>(e.compressedSize), static_cast<unsigned long long>(e.size),
                    static_cast<unsigned>(e.crc32));
    }
    return 0;
}

// All inputs are read into memory before the archive is built and written, so a missing file
// throws while the old output is still untouched.
int pack(const std::string& outPath, const std::vector<std::string>& files) {
    std::vector<std::vector<std::uint8_t>> contents;
    // With room for every file, push_back never reallocates, and references to earlier elements
    // stay valid until the archive is built.
    contents.reserve(files.size());
    std::vector<tovals::ZipSource> sources;
    for (const std::string& file : files) {
        // The empty test must come first, since front() on an empty string is undefined.
        if (file.empty() || file.front() == '/') {
            throw tovals::EngineError("entry names must be relative paths: " + file);
        }
        contents.push_back(readFile(file));
        sources.push_back({file, contents.back()});
    }
    writeFile(outPath, tovals::buildZip(sources));
    return 0;
}

int cat(const std::string& archivePath, const std::string& name) {
    const std::vector<std::uint8_t> bytes = readFile(archivePath);
    const tovals::ZipArchive zip = tovals::openZip(bytes);
    const std::optional<std::vector<std::uint8_t>> data = tovals::readPartBytes(zip, name);
    // An absent entry is an error, whereas an entry of zero bytes prints nothing and succeeds.
    if (!data) throw tovals::EngineError("no entry named " + name + " in " + archivePath);
    std::fwrite(data->data(), 1, data->size(), stdout);
    // Flushing here lets a failed write of buffered bytes still become exit code 1; at program
    // exit it would be too late to report.
    if (std::fflush(stdout) != 0) throw tovals::EngineError("cannot write to stdout");
    return 0;
}

// Goes to stderr, keeping stdout for results, and returns 2 to tell a wrong call from a failed
// operation, which returns 1.
int usage() {
    std::fputs("usage: tovals-zip list ARCHIVE\n"
               "       tovals-zip pack OUT.zip FILE...\n"
               "       tovals-zip cat ARCHIVE NAME\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "list") return list(args[1]);
        // At least one file is required; the braces build a new vector from the arguments after
        // the output path.
        if (args.size() >= 3 && args[0] == "pack") return pack(args[1], {args.begin() + 2, args.end()});
        if (args.size() == 3 && args[0] == "cat") return cat(args[1], args[2]);
        return usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovals-zip: %s\n", e.what());
        return 1;
    }
}
