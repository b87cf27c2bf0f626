/*
 * Writes end records, sets the mark of single records and opens and reads files of fixed-length
 * records. End records and reading go through the runtime's numbered channels, while marking seeks
 * and writes on a handle the caller has opened. SATZHOLEN needs a channel that DATOPEN has opened,
 * because the buffer it fills is laid out there.
 */
#include "retrieval/records.h"

#include <array>
#include <limits>
#include <vector>

#include "formats/datrec.h"
#include "formats/endrec.h"
#include "formats/text.h"
#include "lowlevel/files.h"
#include "platform/machine.h"
#include "retrieval/dialogs.h"
#include "retrieval/state.h"
#include "retrieval/traps.h"
#include "retrieval/variant.h"

namespace retrieval {

namespace {

// The end record as record size / L + `behind` of the file: 1 right behind the last whole
// record, 0 into the last slot.
void write_end_record(std::string_view name, std::int32_t L, std::string_view text, std::int64_t behind) {
    platform::Runtime& rt = platform::machine().rt();
    const int ch = rt.freefile();
    if (ch == 0) return;  // the trap gave up
    rt.open_random(ch, name, L);
    if (!rt.is_open(ch)) return;
    // With L = 100 and 300 bytes the count is 3: ENDSATZ adds record 4, ENDSATZ2 overwrites record
    // 3.
    const std::int64_t count = formats::record_slots(static_cast<std::uint64_t>(rt.lof(ch)), static_cast<std::uint32_t>(L));
    rt.record(ch) = formats::end_record(text, name, static_cast<std::size_t>(L));
    rt.put(ch, count + behind);
    rt.close(ch);
}

// Rewrites the whole record, not just its first byte, so the copy must match the file or other
// fields change with the mark.
std::int16_t write_mark(char mark, std::int32_t recordnumber, std::uint16_t handle, std::int32_t L, std::string& record) {
    const std::int64_t offset = static_cast<std::int64_t>(recordnumber - 1) * L;
    if (!record.empty()) record[0] = mark;
    // The seek takes a 32-bit offset. Record number 0 gives -L and is refused here.
    if (offset < 0 || offset > std::numeric_limits<std::int32_t>::max()) return -1;
    std::int16_t err = 0;
    lowlevel::HSEEKABS(handle, static_cast<std::int32_t>(offset), err);
    if (err != 0) return err;
    std::uint16_t done = 0;
    std::int16_t status = 0;
    const std::string_view whole = std::string_view(record).substr(0, static_cast<std::size_t>(L));
    lowlevel::HWRITESTR(handle, whole, done, status);
    // DOS reports a full disk as a short count without an error, so the count is compared too.
    if (status == 0 && done != whole.size()) status = -1;
    return status;
}

}  // namespace

void ENDSATZ(std::string_view name, std::int32_t L) { write_end_record(name, L, formats::endtext::Search, 1); }

void ENDSATZ2(std::string_view name, std::int32_t L) { write_end_record(name, L, formats::endtext::Compaction, 0); }

std::int16_t MARKSATZ(std::int32_t recordnumber, std::uint16_t handle, std::int32_t L, std::string& record) {
    return write_mark(formats::mark::Marked, recordnumber, handle, L, record);
}

std::int16_t MARKLOESCH(std::int32_t recordnumber, std::uint16_t handle, std::int32_t L, std::string& record) {
    return write_mark(formats::mark::Unmarked, recordnumber, handle, L, record);
}

void DATOPEN(std::int16_t channel, std::string_view name, std::int32_t L, std::string& status) {
    DATEITEST(name, status);
    if (status == "ABBRUCH") return;
    if (status == "NICHT VORHANDEN") {
        // A copy, so the shared menu texts keep their own title.
        std::vector<std::string> items = state().missing_file_items;
        if (items.size() < 4) items.resize(4);
        items[0] = std::string(name) + " FEHLT";
        std::string choice = "1";
        WAHLMENU(items, 7, 15, choice, "1", "-1", "2", "1");
        // The menu hands back the chosen entry's text; anything but the first entry counts as
        // cancelling.
        if (choice != items[1]) {
            status = "ABBRUCH";
            return;
        }
        status = "DATEI ANLEGEN";
    }
    platform::Runtime& rt = platform::machine().rt();
    const bool result_file = formats::ends_with_nocase(name, "SUC");
    const platform::Share share = kNetwork && !result_file ? platform::Share::DenyNone : platform::Share::Default;
    rt.open_random(channel, name, L, platform::Access::Default, share);
    if (!rt.is_open(channel)) return;
    // 2 + 6 + 6 + 6 = 20, so the five parts fill L exactly; a length of 128 leaves 108 for the
    // last.
    const std::array<int, 5> widths{2, 6, 6, 6, L - 20};
    rt.field(channel, widths);
}

void SATZHOLEN(std::int16_t channel, std::int32_t recordnumber) { platform::machine().rt().get(channel, recordnumber); }

}  // namespace retrieval
