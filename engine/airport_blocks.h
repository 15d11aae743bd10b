#pragma once
// The streaming split of an apt.dat into airport blocks, shared by the file
// rewrite and the benchmark. Lines (or the file's bytes) are fed in order;
// only the current block is held. A row code is the text before the first
// space: "1", "16" or "17" closes the current block and opens a new one;
// inside a block "99" closes it and is then written; lines outside blocks
// pass straight through.
//
// Most blocks of a file are not ones it gives up: those are decided from
// their identifier alone and pass through as text, never split into lines.
// Fed the file's bytes as read, the stream looks only at the first bytes of
// each line and hands such text on as views of those bytes, not copies.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varonel {

// Whether the block with this identifier goes to the block handler.
using BlockClaim = std::function<bool(std::string_view identifier)>;
// Gets each claimed block (header first) as text, each line followed by a
// single "\n". What the block becomes is the handler's to write: all text
// before it has been handed out, none after it yet.
using BlockTextHandler = std::function<void(const std::string& identifier, std::string_view blockText)>;
// Gets the text to write, in order: whole lines, each followed by a single "\n".
using TextOutput = std::function<void(std::string_view text)>;

struct AirportBlockStream {
    // Without `claims`, every block goes to the handler.
    AirportBlockStream(BlockClaim claims, BlockTextHandler handler, TextOutput output);

    // One line without its "\n" and without one trailing "\r" (as LineReader gives it).
    void feed(std::string_view line);
    // The next bytes of the file, cut anywhere: split exactly as feed() would
    // split the lines LineReader makes of them. Use either this or feed().
    // The views handed out point into `bytes` or into the stream's own text
    // and last only for the call that gets them.
    void feedBytes(std::string_view bytes);
    // Closes the last block and hands out the rest of the text; call once at the end of the file.
    void finish();

private:
    enum class LinePlace { OPENS_BLOCK, IN_BLOCK, OUTSIDE };
    // Opens or closes blocks at this line (at `at` of the span being scanned)
    // and notes its identifier; where the line then belongs.
    LinePlace placeLine(std::string_view line, size_t at);
    void scanLines(std::string_view lines);
    void placeLineAt(size_t at);  // the line of the span that starts there
    void closeBlock(size_t at);
    void append(std::string_view line);
    void handOutWhenFull();
    // Hands out `text`, then span[from, to).
    void handOutSpan(size_t from, size_t to);
    // span[from, to) with its line ends as LineReader leaves them (in `scratch` when they change).
    std::string_view spanText(size_t from, size_t to, std::string& scratch) const;

    BlockClaim claims;
    BlockTextHandler handler;
    TextOutput output;
    std::string text;  // text not yet handed out; the open block starts at blockStart
    size_t blockStart = 0;
    // The whole lines of feedBytes() being scanned: span[spanFrom, ...) is not
    // handed out yet and follows `text`; a block opened in them starts at spanBlock.
    static constexpr size_t NOT_IN_SPAN = static_cast<size_t>(-1);
    std::string_view span;
    bool spanHasCr = false;  // then its "\r\n" must become "\n" on the way out
    size_t spanFrom = 0;
    size_t spanBlock = NOT_IN_SPAN;
    std::string partialLine;  // the bytes of a line whose "\n" has not come yet
    std::string blockCopy;    // a block of the span with its line ends made plain
    bool inBlock = false;
    std::string icaoCode;  // from the block's first "1302 icao_code" row
    bool icaoFound = false;
    std::vector<std::string_view> fields;
};

// The lines of a block's text (each ended by "\n"), reusing the strings
// already in `lines` for their buffers.
void blockLines(std::string_view blockText, std::vector<std::string>& lines);
// The lines back as text, each followed by "\n", added to `text`.
void appendLines(const std::vector<std::string>& lines, std::string& text);

// Gets each block (header first) with its identifier; may edit the lines.
using BlockHandler = std::function<void(const std::string& identifier, std::vector<std::string>& lines)>;
// Gets every line to write, in order, without its line ending.
using LineOutput = std::function<void(std::string_view line)>;

// The same split with every block handed over as lines and every line
// written one by one: for readers that want the lines of all blocks.
struct AirportBlockSplitter {
    AirportBlockSplitter(BlockHandler handler, LineOutput output);

    void feed(std::string_view line) { stream.feed(line); }
    void finish() { stream.finish(); }

private:
    void writeLines(std::string_view text);

    BlockHandler handler;
    LineOutput output;
    std::vector<std::string> block;
    AirportBlockStream stream;
};

}  // namespace varonel
