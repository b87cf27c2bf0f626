/*
 * Passes keyboard requests to the platform machine's keyboard and keeps no state between calls;
 * KEYWAIT and KEYMOUSE block in wait(), while KEYPOLL uses read_nowait().
 */
#include "lowlevel/keyboard.h"

#include "lowlevel/strings.h"
#include "platform/machine.h"

namespace lowlevel {

void KBFLUSH() { platform::machine().keyboard().flush(); }

void KEYWAIT(std::string_view allowed, std::string& key) {
    platform::Keyboard& kb = platform::machine().keyboard();
    for (;;) {
        const platform::Key k = kb.wait();
        // Must come before the list test, since an empty list would accept this key too.
        if (k.extended()) continue;
        // Both sides are folded, so "y" (79h) becomes 59h and matches "Y" or "y" in the list.
        const std::uint8_t c = fold_az(k.ascii);
        bool ok = allowed.empty();
        for (std::size_t i = 0; !ok && i < allowed.size(); ++i)
            ok = fold_az(static_cast<std::uint8_t>(allowed[i])) == c;
        if (!ok) continue;
        // Never grows the string: with length 0 the key is accepted but its character is not
        // returned.
        if (key.size() >= 1) key[0] = static_cast<char>(c);
        if (key.size() >= 2) key[1] = '\0';
        return;
    }
}

void KEYPOLL(std::int16_t /*mouse*/, std::int16_t& ascii, std::int16_t& scan, std::int16_t& left,
             std::int16_t& right) {
    const auto k = platform::machine().keyboard().read_nowait();
    ascii = k ? k->ascii : 0;
    scan = k ? k->scan : 0;
    left = 0;
    right = 0;
}

void KEYMOUSE(std::int16_t /*mouse*/, std::int16_t& ascii, std::int16_t& scan, std::int16_t& left,
              std::int16_t& right) {
    // The mouse flag is ignored, so either value waits for a key.
    const platform::Key k = platform::machine().keyboard().wait();
    ascii = k.ascii;
    scan = k.scan;
    left = 0;
    right = 0;
}

}  // namespace lowlevel
