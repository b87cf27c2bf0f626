// A headless machine for the retrieval program's dialogs: screen reading in UTF-8, and the
// screens a dialog showed while it waited for keys.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/testing/test_machine.h"

namespace retrieval_test {

// 4000 bytes of the shown page.
struct Shot {
    std::string cells;
    std::string at(int row, int column, int len) const {
        std::string cp;
        for (int c = column; c < column + len; ++c)
            cp.push_back(cells[static_cast<std::size_t>(((row - 1) * 80 + (c - 1)) * 2)]);
        return platform::cp437::to_utf8(cp);
    }
    std::uint8_t attr(int row, int column) const {
        return static_cast<std::uint8_t>(cells[static_cast<std::size_t>(((row - 1) * 80 + (column - 1)) * 2 + 1)]);
    }
    bool run_has(int row, int column, int len, std::uint8_t a) const {
        for (int c = column; c < column + len; ++c)
            if (attr(row, c) != a) return false;
        return true;
    }
};

// Takes a shot of the screen whenever a program looks for a key and the screen has changed
// since the last shot, then hands on to the test's key script.
class Recorder final : public platform::KeySource {
public:
    Recorder(platform::KeySource& inner, const platform::Video& video) : inner_(inner), video_(video) {}
    void pump(platform::Keyboard& kb, bool block) override {
        std::string now(reinterpret_cast<const char*>(video_.shown()), platform::Video::kScreenBytes);
        if (shots.empty() || shots.back().cells != now) shots.push_back(Shot{std::move(now)});
        inner_.pump(kb, block);
    }
    std::vector<Shot> shots;

private:
    platform::KeySource& inner_;
    const platform::Video& video_;
};

class Headless : public ::testing::Test {
protected:
    Headless() { tm.machine().keyboard().set_source(&recorder); }

    mutable platform::testing::TestMachine tm;
    Recorder recorder{tm.script(), tm.video()};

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
    // The last screen shown while the program waited for a key.
    const Shot& shown() const { return recorder.shots.back(); }
};

}  // namespace retrieval_test
