// Fuzz target: a conversion table "<name>.UMW" of arbitrary bytes, loaded by the rearrangement
// program, checked against a selection, shown in the editor's list and run over one record. A
// table it loads is saved and loaded again as the same used rows; a table it refuses leaves the
// table in memory as it was; the run never writes outside the target's data part.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_machine.h"
#include "rearrange/filesel.h"
#include "rearrange/umwcheck.h"
#include "rearrange/umwedit.h"
#include "rearrange/umwrun.h"
#include "rearrange/umwtable.h"

namespace {

using rearrange::UMWTABLE;

constexpr std::size_t kSourceData = 80, kTargetData = 60;  // a selection of records of 100 and 80

bool same_used_rows(const UMWTABLE& a, const UMWTABLE& b) {
    std::int16_t used_a = 0, used_b = 0;
    rearrange::ROWCOUNT(a.length, used_a);
    rearrange::ROWCOUNT(b.length, used_b);
    if (used_a != used_b) return false;
    for (std::size_t i = 1; i <= static_cast<std::size_t>(used_a); ++i)
        if (a.number[i] != b.number[i] || a.source_from[i] != b.source_from[i] || a.source_to[i] != b.source_to[i] ||
            a.length[i] != b.length[i] || a.flag[i] != b.flag[i] || a.text[i] != b.text[i] ||
            a.target_from[i] != b.target_from[i] || a.target_to[i] != b.target_to[i])
            return false;
    return true;
}

bool same_table(const UMWTABLE& a, const UMWTABLE& b) {
    return a.number == b.number && a.source_from == b.source_from && a.source_to == b.source_to &&
           a.length == b.length && a.flag == b.flag && a.text == b.text && a.target_from == b.target_from &&
           a.target_to == b.target_to;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::put("TAB.UMW", fuzz::bytes_of(data, size));
    fuzz::run("UMWLOAD", [] {
        UMWTABLE t, fresh;
        rearrange::reset_at_start(t);
        rearrange::reset_at_start(fresh);
        std::string result;
        std::int16_t badrow = -1;
        rearrange::UMWLOAD("C:\\TAB.UMW", t, result, badrow);
        if (result != "OK") {
            if (result == "FEHLER IN DATEI" && (badrow < 1 || badrow > rearrange::kTableRows))
                fuzz::finding("a bad table names row " + std::to_string(badrow));
            if (!same_table(t, fresh)) fuzz::finding("a refused table changed the table in memory");
            return;
        }

        rearrange::FILESET fileset;
        fileset[10] = "100";
        fileset[11] = "080";
        (void)rearrange::table_errors(fileset, t);
        for (int row = 1; row <= rearrange::kTableRows; ++row) (void)rearrange::list_line(t, row);

        // The target's data part with a guard byte on either side.
        const std::string source(kSourceData, 'S');
        std::string target(kTargetData + 2, '#');
        rearrange::convert_data(rearrange::plan_of(t), source, target.data() + 1, kTargetData);
        if (target.front() != '#' || target.back() != '#') fuzz::finding("the run wrote outside the data part");

        rearrange::UMWSAVE("C:\\AGAIN.UMW", t, result);
        if (result != "OK") fuzz::finding("a loaded table could not be saved: " + result);
        UMWTABLE again;
        rearrange::reset_at_start(again);
        rearrange::UMWLOAD("C:\\AGAIN.UMW", again, result, badrow);
        if (result != "OK") fuzz::finding("a saved table does not load: " + result);
        if (!same_used_rows(t, again)) fuzz::finding("a saved table loads with other rows");
    });
    return 0;
}
