// The build settings of the retrieval program: the customer variant, read from the build constant
// "KUNDE04" (its last two characters), the device and mode words it selects, and the network flag.
// Change the variant here and nowhere else.
#pragma once

#include <string_view>

#include "formats/variant.h"

namespace retrieval {

// The customer-variant build constant of this build. The executable may be built with another
// (the CMake setting ARCHIV_KUNDE, "KUNDE01" to "KUNDE09"); the library serves every variant,
// which the program state carries (Session::variant).
inline constexpr std::string_view KUNDE04 = "KUNDE04";

// The variant: the number the constant's last two characters form.
using formats::variant_of;
inline constexpr int kVariant = variant_of(KUNDE04);

// Variant 8 and numbers outside 1 to 9 set no device and no mode word, and the program would find
// no keyword search to run: such a build is refused.
constexpr bool has_device_word(int variant) { return (variant >= 1 && variant <= 7) || variant == 9; }
static_assert(has_device_word(kVariant), "customer variant without device word");

// The device word ("LOCHER": no film reader, "MAP": the film reader of variant 7) and the mode
// word ("  " or "FI") of a variant; empty for the variants that set none.
constexpr std::string_view device_word_of(int variant) {
    if ((variant >= 1 && variant <= 6) || variant == 9) return "LOCHER";
    if (variant == 7) return "MAP";
    return {};
}
constexpr std::string_view mode_word_of(int variant) {
    if ((variant >= 1 && variant <= 6) || variant == 9) return "  ";
    if (variant == 7) return "FI";
    return {};
}

// Data files and the source of a search opened shared, an export target deny-read: off in this
// build.
inline constexpr bool kNetwork = false;

// The version text shown on the frame.
inline constexpr std::string_view kVersion = "11.00  4.0 N";

}  // namespace retrieval
