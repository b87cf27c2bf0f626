/*
 * Checks a conversion table against the record lengths of source and target and shows what is
 * wrong. ROWCHECK tests one row and reports the first failure in a message box; UMWCHECK tests the
 * whole table, has table_errors collect the entries and lists them with TEXTWIN. Both draw their
 * figures from numbers, so they compare the same rounded values. Only the rows ROWCOUNT counts are
 * tested; rows after a gap are announced as ignored.
 */
#include "rearrange/umwcheck.h"

#include <algorithm>
#include <vector>

#include "dialog/screen.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "rearrange/fenster.h"
#include "rearrange/low.h"
#include "rearrange/meldung.h"

namespace rearrange {

using namespace platform::literals;

namespace {

// Each text begins with three blanks, as the three-digit row number is put in front of it.
constexpr auto kCopyTooLong = "   Longueur des données (fichier départ) est trop grande"_cp;
constexpr auto kSourceTooLarge = "   Données de/à (fichier départ) sont trop grandes"_cp;
constexpr auto kTargetTooLarge = "   Données de/à (fichier but) sont trop grandes"_cp;
constexpr auto kTotalTooLong = "   Longueur totale (fichier but) est trop grande"_cp;
constexpr auto kConstantTooLong = "   Texte du constante trop longueur"_cp;
constexpr auto kTargetTooSmall = "   Données de (fichier but) trop petites "_cp;

// The numbers the checks compare, rounded to 16-bit integers.
struct Numbers {
    // sd and td are the data lengths of source and target, ln the row's length, sf to st its
    // source columns, tf to tt its target columns.
    long sd = 0, td = 0, ln = 0, sf = 0, st = 0, tf = 0, tt = 0;
};
// Values beyond 16 bits wrap round: 40000 becomes -25536.
long i16(long v) { return static_cast<std::int16_t>(v); }
Numbers numbers(const FILESET& f, const UMWTABLE& t, int row) {
    const auto i = static_cast<std::size_t>(row);
    // The order must be that of the fields in Numbers. The length texts are 20 above the data, so
    // "148" gives 128.
    return {i16(column_value(f[10]) - 20), i16(column_value(f[11]) - 20), i16(column_value(t.length[i])),
            i16(column_value(t.source_from[i])), i16(column_value(t.source_to[i])),
            i16(column_value(t.target_from[i])), i16(column_value(t.target_to[i]))};
}

}  // namespace

void ROWCHECK(std::int16_t row, const FILESET& fileset, const UMWTABLE& t, std::string& result) {
    const Numbers n = numbers(fileset, t, row);
    // A constant is measured against the target alone, since its text does not come from the
    // source; a copied row is measured against the source. The first failing test decides: with
    // 100 target columns and a row ending at 120, the earlier tests passed, the result is "FEHLER
    // IN ZVON".
    if ((constant_row(t, row) && n.td < n.ln) || (copy_row(t, row) && n.sd < n.ln)) result = "FEHLER IN LEN";
    else if (n.sd < n.st) result = "FEHLER IN QVON";
    else if (n.td < n.tt) result = "FEHLER IN ZVON";
    else {
        result = "OK";
        return;
    }
    MELDUNG(1, 15, 15, 0, -1, 2, "Avis", "", "Données trop longueur#  Return#"_cp);
}

TableErrors table_errors(const FILESET& fileset, const UMWTABLE& t) {
    TableErrors e;
    std::int16_t used = 0;
    ROWCOUNT(t.length, used);
    const long td = i16(column_value(fileset[11]) - 20);
    long total = 0;
    for (int row = 1; row <= used; ++row) {
        const Numbers n = numbers(fileset, t, row);
        // Summed ahead of the limit below, so the total covers every used row even when the list
        // is full.
        total += n.ln;
        // Tested once per row, so a row begun below 9 adds all its entries. Once 9 is reached, a
        // further row is no longer examined and only sets the count to 10.
        if (e.count >= 9) {
            e.count = 10;
            continue;
        }
        const std::string number = three_digits(row);
        const auto add = [&](std::string_view message) {
            e.lines.push_back(number + std::string(message));
            ++e.count;
        };
        if (constant_row(t, row) && n.td < n.ln) add(kConstantTooLong);
        if (copy_row(t, row) && n.sd < n.ln) add(kCopyTooLong);
        if (n.sd < n.st) add(kSourceTooLarge);
        if (n.td < n.tt) add(kTargetTooLarge);
        // Columns count from 1, so a start of 0 lies before the record.
        if (n.tf < 1) add(kTargetTooSmall);
    }
    // Listed, but not counted: the count is of the rows' entries.
    if (used > 0 && (total > 492 || total > td)) e.lines.push_back("   " + std::string(kTotalTooLong));
    return e;
}

void UMWCHECK(const FILESET& fileset, const UMWTABLE& t, std::string& result) {
    result = "OK";
    std::int16_t used = 0;
    ROWCOUNT(t.length, used);
    // Also when row 1 itself is empty: the rows after it are then all of the table not run.
    if (first_row_after_gap(t) != 0)
        tell(std::string("Lignes après le N° "_cp) + three_digits(used) + std::string(" ignorées# Return#"_cp));
    // Comes after the notice about ignored rows, so a table whose first row is empty gives both
    // the notice and "NULL ELEM".
    if (used == 0) {
        result = "NULL ELEM";
        return;
    }
    const TableErrors e = table_errors(fileset, t);
    if (e.lines.empty()) return;
    result = "FEHLER IN TAB";
    // The blank element matches the first index 1 handed to TEXTWIN below.
    std::vector<std::string> lines(1);  // element 0 unused, the entries from 1
    lines.insert(lines.end(), e.lines.begin(), e.lines.end());
    // A count of 0 above a listed entry (the total's alone) says how many are listed.
    const int shown = e.count > 0 ? e.count : std::min(static_cast<int>(e.lines.size()), 10);
    TEXTWIN(lines, "                 " + dialog::number_text(shown) + std::string(" défaut"_cp),
            "                     Return            ", 5, 9, 62, 14, 0x70, 0x70, 1);
}

void TEXTWIN(std::span<const std::string> lines, std::string_view header, std::string_view footer, std::int16_t top,
             std::int16_t left, std::int16_t width, std::int16_t height, std::int16_t attr1, std::int16_t attr2,
             std::int16_t first) {
    const auto bottom = static_cast<std::int16_t>(top + height), right = static_cast<std::int16_t>(left + width);
    FENSTER(1, 1, 1, top, left, bottom, right, attr1, attr2, 218, 0);
    dialog::put_text(top + 1, left + 1, header, 0x70);
    dialog::put_text(bottom - 1, left + 1, footer, 0x70);
    // Frame, header, the row under it and the footer take the rest: a height of 14 from row 5
    // leaves 10 lines on rows 8 to 17, with the footer on 18 and the frame's end on 19.
    const int count = height - 4;
    if (count > 0 && first >= 0) {
        // Elements the array lacks are shown blank.
        std::vector<std::string> shown(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k)
            if (static_cast<std::size_t>(first + k) < lines.size()) shown[static_cast<std::size_t>(k)] = lines[static_cast<std::size_t>(first + k)];
        // VIDLINES starts at the BIOS cursor, which counts from 0, hence the 1 taken off row and
        // column.
        platform::machine().video().set_cursor(0, top + 3 - 1, left + 1 - 1);
        // The start position counts from 1, so a first of 0 is raised to 1.
        VIDLINES(shown, static_cast<std::int16_t>(count), std::max<std::int16_t>(first, 1), static_cast<std::int16_t>(width - 2),
                 attr1);
    }
    // The window stays up until this returns; the call with zeros then pairs with the opening one
    // above.
    dialog::poll_key();
    FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

}  // namespace rearrange
