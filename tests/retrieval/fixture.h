// A headless machine for the retrieval program's dialogs: screen reading in UTF-8, and the
// screens a dialog showed while it waited for keys.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/testing/test_machine.h"

namespace retrieval_test {

// 4000 bytes of the shown page.
struct Shot {
    std::string cells;
    int cursor_row = 0, cursor_column = 0;  // 1-based
    int cursor_start = 0, cursor_end = 0;   // scan lines; start bit 5 hides it
    bool cursor_hidden() const { return (cursor_start & 0x20) != 0; }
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
        Shot now{std::string(reinterpret_cast<const char*>(video_.shown()), platform::Video::kScreenBytes),
                 video_.cursor(0).row0 + 1, video_.cursor(0).col0 + 1, video_.cursor_start(), video_.cursor_end()};
        if (shots.empty() || !same(shots.back(), now)) {
            shots.push_back(std::move(now));
            if (on_new_shot) on_new_shot(shots.back());
        }
        inner_.pump(kb, block);
    }
    std::vector<Shot> shots;
    // Called with each new shot, before the program gets its key.
    std::function<void(const Shot&)> on_new_shot;

private:
    static bool same(const Shot& a, const Shot& b) {
        return a.cells == b.cells && a.cursor_row == b.cursor_row && a.cursor_column == b.cursor_column &&
               a.cursor_start == b.cursor_start && a.cursor_end == b.cursor_end;
    }
    platform::KeySource& inner_;
    const platform::Video& video_;
};

// Makes every create on the drives fail with a DOS error, as on a write-protected disk.
class NoCreate final : public platform::FaultHook {
public:
    explicit NoCreate(platform::DosErr e = platform::DosErr::WriteProtected) : e_(e) {}
    platform::DosErr before(platform::FsOp op, const std::string&, std::uint32_t&) override {
        return op == platform::FsOp::Create ? e_ : platform::DosErr::None;
    }

private:
    platform::DosErr e_;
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
