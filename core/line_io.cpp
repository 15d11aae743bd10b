/*
 * LineReader keeps unread bytes between begin and end of its buffer. next searches them for a
 * newline and calls fill to compact the buffer and read more, doubling it when one line fills it.
 * readPieces hands out raw reads. LineWriter gathers text into its buffer, writes oversized text
 * directly, and after the first failed write ignores all later writes.
 */
#include "core/line_io.h"

#include <cstring>

namespace varonel {

// The minimum keeps the buffer non-empty: doubling a zero-size buffer would never make room to
// read.
LineReader::LineReader(FileHandle& f, size_t bufferSize) : file(f), buffer(bufferSize < 16 ? 16 : bufferSize) {}

bool LineReader::fill() {
    if (atEnd) return false;
    // Moves the unfinished line to the front so that a line is always one contiguous view.
    if (begin > 0) {
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    // Reached only when, after compaction, the whole buffer is one line with no newline yet.
    if (end == buffer.size()) buffer.resize(buffer.size() * 2);  // a line longer than the buffer
    int64_t n = readSome(file, buffer.data() + end, buffer.size() - end);
    if (n < 0) {
        readError = true;
        atEnd = true;
        return false;
    }
    if (n == 0) {
        atEnd = true;
        return false;
    }
    end += static_cast<size_t>(n);
    return true;
}

bool LineReader::next(std::string_view& line) {
    size_t searchFrom = begin;
    for (;;) {
        const char* start = buffer.data() + begin;
        const void* nl = std::memchr(buffer.data() + searchFrom, '\n', end - searchFrom);
        if (nl) {
            size_t length = static_cast<const char*>(nl) - start;
            begin += length + 1;
            // One "\r" before the "\n" is dropped, so CRLF files give the same lines.
            if (length > 0 && start[length - 1] == '\r') --length;
            line = std::string_view(start, length);
            return true;
        }
        size_t pending = end - begin;
        if (!fill()) {
            // On a read error a partial last line is discarded; failed() tells this apart from a
            // clean end.
            if (readError || pending == 0) {
                begin = end;
                return false;
            }
            start = buffer.data() + begin;
            size_t length = end - begin;
            begin = end;
            if (length > 0 && start[length - 1] == '\r') --length;
            line = std::string_view(start, length);
            return true;
        }
        // Bytes already searched are not searched again. With 10 pending bytes moved to index 0,
        // the search resumes at 10.
        searchFrom = begin + pending;
    }
}

bool readPieces(FileHandle& file, const std::function<void(std::string_view bytes)>& onBytes, size_t pieceSize) {
    std::vector<char> buffer(pieceSize < 16 ? 16 : pieceSize);
    for (;;) {
        const int64_t n = readSome(file, buffer.data(), buffer.size());
        if (n < 0) return false;
        if (n == 0) return true;
        onBytes(std::string_view(buffer.data(), static_cast<size_t>(n)));
    }
}

LineWriter::LineWriter(FileHandle& f, size_t bufferSize) : file(f), buffer(bufferSize < 16 ? 16 : bufferSize) {}

// The flush result is lost here; callers that need it must call flush themselves.
LineWriter::~LineWriter() { flush(); }

void LineWriter::write(std::string_view text) {
    if (writeError) return;
    if (used + text.size() > buffer.size()) {
        if (!flush()) return;
        // Text larger than the whole buffer is written straight through after the buffered bytes,
        // keeping the order.
        if (text.size() > buffer.size()) {
            if (!writeAll(file, text.data(), text.size())) writeError = true;
            return;
        }
    }
    std::memcpy(buffer.data() + used, text.data(), text.size());
    used += text.size();
}

void LineWriter::writeLine(std::string_view line) {
    write(line);
    write(std::string_view("\n", 1));
}

bool LineWriter::flush() {
    if (writeError) return false;
    if (used > 0 && !writeAll(file, buffer.data(), used)) writeError = true;
    used = 0;
    return !writeError;
}

}  // namespace varonel
