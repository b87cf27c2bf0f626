// The index directories of the data file and the key descriptor of an index.
#include <algorithm>

#include "formats/idxdir.h"
#include "formats/text.h"
#include "indexbuilder/mainbib1.h"
#include "indexbuilder/qazm1.h"
#include "indexbuilder/vertcol.h"
#include "lowlevel/dir.h"
#include "lowlevel/files.h"
#include "lowlevel/strings.h"

namespace indexbuilder {

namespace {
// Built anew on each call from the paths in the run's state, so both paths must be set before an
// index is listed or its path asked for.
formats::IDXDIR index_dirs() {
    const State& s = state();
    return formats::IDXDIR(s.data_path, s.mask_path);
}
}  // namespace

std::optional<std::string> IDXPATH(int d, int f) { return index_dirs().IDXPATH(d, f); }

void IDXKEYEXPR(std::string_view path, std::string& desc, std::string& status, std::int16_t* open_err) {
    desc.assign(indexengine::kDescSize, ' ');
    std::uint16_t h = 0;
    std::int16_t err = 0;
    lowlevel::HOPEN(path, 2, 0, h, err);
    if (open_err) *open_err = err;
    if (err != 0) {
        status = "!OK";
        return;
    }
    // Positions count from 1 here: 25 is the byte at offset 24, where the descriptor starts.
    lowlevel::HSEEKPOS(h, 25);
    std::uint16_t done = 0;
    std::int16_t st = 0;
    lowlevel::HREADSTR(h, desc, done, st);
    lowlevel::HCLOSE(h);
}

bool IDXUNFINISHED(std::string_view path) {
    std::uint16_t h = 0;
    std::int16_t err = 0;
    lowlevel::HOPEN(path, 0, 0, h, err);
    if (err != 0) return false;
    std::string header(indexengine::kHeadSize, '\0');
    std::uint16_t done = 0;
    std::int16_t st = 0;
    lowlevel::HREADSTR(h, header, done, st);
    lowlevel::HCLOSE(h);
    // The size test must stand first: after a short read the rest of the buffer is still zeros,
    // and the mark would be looked up in bytes the file never held.
    return done < indexengine::kHeadSize ||
           indexengine::HeadView{reinterpret_cast<const std::uint8_t*>(header.data())}.being_built();
}

int IDXLIST(std::vector<std::string>& list, std::string& /*status*/) {
    if (state().build && state().build->beep_before_list) BEEP();
    const formats::IDXDIR dirs = index_dirs();
    const std::string pattern = dirs.pattern();
    // The cap keeps elements 1 to n inside the 51 allotted below; further directories are left
    // out.
    const int n = std::min<int>(lowlevel::SUBDIRCOUNT(pattern), kMaxIndexes);
    list.assign(kMaxIndexes + 1, std::string());
    list[0] = pattern;
    // DIRNAMES gets the pattern in element 0 and, behind it, one 12-character place for each name
    // (8 + 1 + 3).
    for (int i = 1; i <= n; ++i) list[static_cast<std::size_t>(i)].assign(12, ' ');
    DIRNAMES(std::span<std::string>(list.data(), static_cast<std::size_t>(n) + 1));
    // Sorted while the entries are still bare names; the span starts at element 1 so that the
    // pattern keeps its place.
    lowlevel::ARRSORT(std::span<std::string>(list.data() + 1, static_cast<std::size_t>(n)),
                      static_cast<std::int16_t>(n), 0);
    for (int i = 1; i <= n; ++i) {
        std::string& e = list[static_cast<std::size_t>(i)];
        std::int16_t len = 0;
        lowlevel::TRIMFLAGS(e, 3, len);
        e.resize(static_cast<std::size_t>(len));
        std::string desc, st = "OK";
        // The result goes to a local status: an index file that does not open still gets its
        // entry, with a blank descriptor.
        IDXKEYEXPR(dirs.first_file_of(e), desc, st);
        // A padded name gives 12 + 100 = 112 bytes. When pad_83 yields nothing, the descriptor
        // follows the trimmed name directly and starts earlier.
        e = formats::pad_83(e).value_or(e) + desc;
    }
    return n;
}

}  // namespace indexbuilder
