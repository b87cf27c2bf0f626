// The index builder's program-wide values, one set per run: the build's parameters, what the
// start-up reads (hand-off file, mask, data file, current drive and directory, key-count limit,
// exit mode), the colour table, the key folding table and the one index engine of the run. Every
// unit of the builder reaches them through state().
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "indexengine/engine.h"

namespace indexbuilder {

struct Build;

inline constexpr int kColourValues = 36;
inline constexpr double kDefaultLimit = 250000;

struct State {
    const Build* build = nullptr;
    std::string command_line;       // the command-line words joined by blanks, upper case

    // Hand-off file QAZX.QZ1.
    bool hand_off = false;          // the file was there
    std::string mask_path;
    std::string data_path;          // directory part + blank-padded 8.3 name
    double first = 1;               // first record to index, at least 1

    long L = 0;                     // record length
    long data_length = 0;           // L - 20
    std::string data_drive;         // first character of the data path (or empty)
    std::string current_drive;      // letter of the current drive
    std::string current_dir;        // its current directory, "\" or "\DIR\"
    double limit = kDefaultLimit;   // keys per index file (idx.max)
    std::int64_t size = -1;         // data file size in bytes (-1: missing)
    double records = 0;             // (size - L) / L
    std::string exit_mode = "Zobl"; // "DOS" when EXE-EXEP.QZ1 exists

    std::array<std::int16_t, kColourValues + 1> colours{};  // values 1 to 36
    std::string colour_switch;      // line 1 of farben.ini, kept but not applied
    std::string keyfold;            // KEYFOLD, 256 bytes

    std::unique_ptr<indexengine::IndexEngine> engine;
};

// The running program's state (made on first use in a run, gone after it).
State& state();

}  // namespace indexbuilder
