/*
 * Directory names and translated text are written in place into strings the caller has already
 * sized, so no string here changes length.
 */
#include "indexbuilder/vertcol.h"

#include <algorithm>
#include <cstring>

#include "formats/idxdir.h"
#include "lowlevel/dosname.h"
#include "platform/machine.h"

namespace indexbuilder {

void DIRNAMES(std::span<std::string> names) {
    if (names.empty() || !lowlevel::buffer_name(names[0])) return;
    platform::DosFs& fs = platform::machine().fs();
    platform::FindState st;  // its own find buffer
    std::size_t next = 1;
    // A DOS search with attribute 10h returns ordinary files too, hence the filter on each entry.
    for (platform::DosErr e = fs.find_first(lowlevel::dos_name(names[0]), 0x10, st); e == platform::DosErr::None;
         e = fs.find_next(st)) {
        if (!formats::counts_as_index_dir(st.current.attr, st.current.name)) continue;
        if (next >= names.size() || names[next].size() < 12) return;
        std::string& slot = names[next++];
        const std::size_t n = std::min<std::size_t>(st.current.name.size(), 12);
        std::memcpy(slot.data(), st.current.name.data(), n);
        // A 5-character name gets blanks at offsets 5 to 11; anything past offset 11 stays.
        std::fill(slot.begin() + static_cast<std::ptrdiff_t>(n), slot.begin() + 12, ' ');
    }
}

std::int16_t CURDRIVE() { return static_cast<std::int16_t>(platform::machine().fs().current_drive()); }

void XLATSTR(std::string& text, std::string_view table) {
    if (table.size() < 256) return;
    // Without the unsigned cast, byte 129 could index as -127 where char is signed.
    for (char& c : text) c = table[static_cast<std::uint8_t>(c)];
}

}  // namespace indexbuilder
