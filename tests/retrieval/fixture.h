// A headless machine for the retrieval program's dialogs, with screen reading in UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/testing/test_machine.h"

namespace retrieval_test {

class Headless : public ::testing::Test {
protected:
    mutable platform::testing::TestMachine tm;

    // Screen text from (row, column), `len` cells, as UTF-8.
    std::string at(int row, int column, int len) const {
        return platform::cp437::to_utf8(tm.machine().video().text(row, column, len));
    }
    std::uint8_t attr(int row, int column) const { return tm.machine().video().attr_at(row, column); }
    // Whether every cell of the run has the attribute.
    bool run_has(int row, int column, int len, std::uint8_t a) const {
        for (int c = column; c < column + len; ++c)
            if (attr(row, c) != a) return false;
        return true;
    }
    // The screen filled with a pattern that no dialog draws.
    void fill_screen() {
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) tm.video().put(r, c, static_cast<std::uint8_t>('a' + (r + c) % 26), 0x1F);
    }
    std::string screen() const { return tm.screen_utf8(); }
};

}  // namespace retrieval_test
