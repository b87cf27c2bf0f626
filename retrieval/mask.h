// Unit RBIB (mask half): the retrieval program's mask reader MSKREAD, which fills the program's
// field tables from a mask file ".MSK" (layout in formats/mskline.h), and the status words it
// answers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/mskline.h"

namespace retrieval {

inline constexpr std::size_t kFieldSlots = 36;  // fields 0 to 35

// The field tables: field i at index i (from 1; index 0 is not used), each with its texts and
// numbers as the mask gives them and its label cut to the field length.
struct FieldTables {
    std::vector<formats::MaskField> field = std::vector<formats::MaskField>(kFieldSlots);
};

// The further items of a mask: the header's other items, the print settings of line 40 with the
// lines per page (n + 8), and the five header texts of lines 41 to 45.
struct MaskSettings {
    formats::MaskHeader header;
    formats::MaskPrint print;
    std::int32_t lines_per_page = 0;
    std::array<std::string, 5> texts;
};

// Reads the mask. status: "VORHANDEN" when it was read, "ALTE DATEI" when its record length is
// 0 or less (the tables are filled all the same), "NICHT VORHANDEN" for a missing mask and
// "ABBRUCH" when the drive dialog was given up (nothing read, the outputs keep their values).
// The file is opened read-only; when it cannot be opened the outputs keep their values and the
// status stays "VORHANDEN". recordlength = data length + 20; location = columns 51-53 + 20; the
// tables hold fields 1 to min(N, 35), fieldcount is N as the mask announces it.
void MSKREAD(std::string_view maskpath, std::int32_t& recordlength, FieldTables& tables, std::int16_t& fieldcount,
             MaskSettings& further, std::int32_t& location, std::string& status);

}  // namespace retrieval
