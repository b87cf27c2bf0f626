/*
 * Reads a mask file in one go, has formats::read_mask take it apart and hands the parts to the
 * caller's tables. Apart from status, the outputs are written only after that, so both early
 * returns leave them as they were.
 */
#include "retrieval/mask.h"

#include <algorithm>

#include "lowlevel/files.h"
#include "retrieval/traps.h"

namespace retrieval {

void MSKREAD(std::string_view maskpath, std::int32_t& recordlength, FieldTables& tables, std::int16_t& fieldcount,
             MaskSettings& further, std::int32_t& location, std::string& status) {
    DATEITEST(maskpath, status);
    if (status != "VORHANDEN") return;

    std::uint16_t handle = 0;
    std::int16_t err = 0;
    lowlevel::HOPEN(std::string(maskpath) + '\0', 0, 0, handle, err);
    if (err != 0 || handle == 0) {
        lowlevel::HCLOSE(handle);
        return;
    }
    std::string bytes(formats::kMaskReadBytes, '\0');
    std::uint16_t done = 0;
    lowlevel::HREADSTR(handle, bytes, done, err);
    lowlevel::HCLOSE(handle);
    // A failed read leaves no bytes, and the mask is then parsed as an empty file.
    bytes.resize(err > 0 ? 0 : done);

    const formats::MaskFile m = formats::read_mask(bytes);
    fieldcount = static_cast<std::int16_t>(std::clamp<long>(m.header.field_count, INT16_MIN, INT16_MAX));
    recordlength = static_cast<std::int32_t>(m.record_length());
    location = static_cast<std::int32_t>(m.location_position());
    if (tables.field.size() < kFieldSlots) tables.field.resize(kFieldSlots);
    // The parsed fields count from 0, the tables from 1. Slots beyond the fields read keep what an
    // earlier mask left in them.
    for (std::size_t i = 0; i < m.fields.size(); ++i) {
        formats::MaskField f = m.fields[i];
        f.label = f.stored_label();
        tables.field[i + 1] = std::move(f);
    }
    further.header = m.header;
    further.print = m.print;
    further.lines_per_page = static_cast<std::int32_t>(m.print.lines_per_page());
    further.texts = m.texts;
    if (m.old_file()) status = "ALTE DATEI";
}

}  // namespace retrieval
