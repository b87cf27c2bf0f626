/*
 * Joins the marker byte, text and name, then lets one resize both pad with "-" and cut to L.
 */
#include "formats/endrec.h"

#include "formats/text.h"

namespace formats {

std::string end_record(std::string_view text, std::string_view path, std::size_t L) {
    std::string rec;
    rec.reserve(L > 1 + text.size() + 12 ? L : 1 + text.size() + 12);
    rec += kEndRecordByte;
    rec += text;
    rec += last_chars(path, 12);
    rec.resize(L, '-');
    return rec;
}

}  // namespace formats
