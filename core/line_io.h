#pragma once
// Buffered line reading and writing on top of the platform's open files.
// Large files (the global apt.dat is hundreds of MB) stream through a fixed
// buffer; nothing here holds more than one buffer and one line.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.h"

namespace varonel {

struct LineReader {
    explicit LineReader(FileHandle& file, size_t bufferSize = 1 << 20);

    // The next line without its "\n" and without one trailing "\r". A last
    // line without "\n" is a line too. The view stays valid until the next
    // call. False at the end of the file or on a read error (see failed()).
    bool next(std::string_view& line);
    bool failed() const { return readError; }

private:
    bool fill();

    FileHandle& file;
    std::vector<char> buffer;
    size_t begin = 0;
    size_t end = 0;
    bool atEnd = false;
    bool readError = false;
};

// Hands the file's bytes to `onBytes` as they are read, in pieces of at most
// `pieceSize` cut anywhere, for readers that find the lines themselves.
// False on a read error.
bool readPieces(FileHandle& file, const std::function<void(std::string_view bytes)>& onBytes,
                size_t pieceSize = 1 << 20);

struct LineWriter {
    explicit LineWriter(FileHandle& file, size_t bufferSize = 1 << 20);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    void write(std::string_view text);
    // The text followed by a single "\n".
    void writeLine(std::string_view line);
    // Hands everything buffered to the system. False once any write failed.
    bool flush();
    bool failed() const { return writeError; }

private:
    FileHandle& file;
    std::vector<char> buffer;
    size_t used = 0;
    bool writeError = false;
};

}  // namespace varonel
