/*
 * Passes the program's screen, directory and text calls to the shared lowlevel routines with its
 * own fixed arguments, and adds an index sort that leaves the strings in place. Rectangles move
 * between the screen and a caller's segment at a byte offset, so a load has to name the segment
 * and offset its save used. The window stack gets that segment from GETDSEG.
 */
#include "rearrange/low.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "lowlevel/dir.h"
#include "lowlevel/strings.h"
#include "lowlevel/video.h"
#include "platform/machine.h"

// Video memory here never shows snow, so the routines that waited for the horizontal retrace on
// a plain colour adapter write at once; the segment (B000h or B800h) is the adapter's.

namespace rearrange {

namespace {

// The data segment of the running program.
struct DataSegment {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(lowlevel::kSegmentBytes, 0);
};

template <class Span>
Span from(Span segment, std::uint16_t offset) {
    // subspan needs an offset inside the segment, so one at or past the reach gives an empty span:
    // with a reach of 100, offset 98 leaves 2 bytes, offset 100 none.
    return offset < lowlevel::reach(segment) ? segment.subspan(offset, lowlevel::reach(segment) - offset) : Span();
}

}  // namespace

void VIDFRAME(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t type,
              std::int16_t attribute) {
    lowlevel::FRAMEDRAW(top, left, bottom, right, type, attribute, lowlevel::Codes::Literal);
}

void SAVERECT(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              lowlevel::Segment segment, std::uint16_t offset) {
    lowlevel::SCRSAVE(top, left, bottom, right, from(segment, offset));
}

void LOADRECT(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              lowlevel::ConstSegment segment, std::uint16_t offset) {
    lowlevel::SCRREST(top, left, bottom, right, from(segment, offset));
}

void ATTRFILL(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t attribute) {
    lowlevel::ATTRRECT(top, left, bottom, right, attribute);
}

void VIDLINES(std::span<const std::string> first, std::int16_t count, std::int16_t start, std::int16_t width,
              std::int16_t attribute) {
    lowlevel::ARRWRITE(first, count, start, width, attribute, lowlevel::Codes::Literal);
}

void DIRCOUNT(std::string_view pattern, std::int16_t& count) { count = lowlevel::SUBDIRCOUNT(pattern, kPatternChars); }

void FILECOUNT(std::string_view pattern, std::int16_t& count) { count = lowlevel::FILEMATCHES(pattern, kPatternChars); }

void ASMCURDIR(std::string_view drive, std::string& buffer) {
    // The caller sizes the buffer beforehand; one below 64 bytes comes back unchanged.
    if (buffer.size() < 64) return;
    const char letter = drive.empty() ? '\0' : static_cast<char>(lowlevel::fold_az(static_cast<std::uint8_t>(drive[0])));
    std::string dir = platform::machine().fs().current_dir(letter);
    dir.push_back('\0');
    // Bytes behind the terminating zero keep their old content, so a reader must stop at the zero.
    std::copy_n(dir.begin(), std::min(dir.size(), buffer.size()), buffer.begin());
}

// Hands out a view of the run's own bytes, not a copy, so what one call stores a later one finds.
void GETDSEG(lowlevel::Segment& segment) { segment = platform::machine().run_state<DataSegment>().bytes; }

void IDXSORT(std::span<const std::string> strings, std::span<std::int16_t> index, std::int16_t n,
             std::int16_t direction) {
    if (n < 0) return;
    // n is the highest index, not a count: n = 4 asks for five entries, cut to three when index
    // holds three.
    const std::size_t count = std::min({static_cast<std::size_t>(n) + 1, strings.size(), index.size()});
    const auto ix = index.first(count);
    std::iota(ix.begin(), ix.end(), std::int16_t{0});
    // std::string_view compares its bytes as unsigned characters.
    auto text = [&](std::int16_t i) { return std::string_view(strings[static_cast<std::size_t>(i)]); };
    // B, A, C gives 1, 0, 2 ascending and 2, 0, 1 descending; equal texts may land in either
    // order. Descending swaps the operands, as a negated less-than would hold for equal texts,
    // which std::sort forbids.
    if (direction == 0) std::sort(ix.begin(), ix.end(), [&](std::int16_t a, std::int16_t b) { return text(a) < text(b); });
    else std::sort(ix.begin(), ix.end(), [&](std::int16_t a, std::int16_t b) { return text(b) < text(a); });
}

void UPCASE(std::string& text) { lowlevel::UPCASEAZ(text); }

}  // namespace rearrange
