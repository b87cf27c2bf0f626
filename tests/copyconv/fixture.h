// The headless machine for the copy program's libraries: the screen as it stood whenever a
// routine looked for a key, screen text in UTF-8, and a fault hook that makes one kind of file
// operation fail.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/testing/test_machine.h"

namespace copyconv_test {

// The 4000 bytes of the shown page at one moment.
struct Screen {
    std::string cells;
    std::uint8_t ch(int row, int col) const { return byte(row, col, 0); }
    std::uint8_t attr(int row, int col) const { return byte(row, col, 1); }
    std::string text(int row, int col, int len) const {
        std::string cp;
        for (int c = col; c < col + len; ++c) cp.push_back(static_cast<char>(ch(row, c)));
        return platform::cp437::to_utf8(cp);
    }
    std::uint8_t byte(int row, int col, int k) const {
        return static_cast<std::uint8_t>(cells[static_cast<std::size_t>(((row - 1) * 80 + col - 1) * 2 + k)]);
    }
};

// Whether a row of the screen holds the text.
inline bool has_text(const Screen& s, std::string_view utf8) {
    for (int r = 1; r <= 25; ++r)
        if (s.text(r, 1, 80).find(utf8) != std::string::npos) return true;
    return false;
}

inline Screen screen_of(const platform::Video& v) {
    return {std::string(reinterpret_cast<const char*>(v.shown()), platform::Video::kScreenBytes)};
}

// Keeps the screen each time the program looks at an empty keyboard, when it changed since the
// last one kept, then lets the test's script give the next key.
class Shots final : public platform::KeySource {
public:
    Shots(platform::KeySource& script, const platform::Video& video) : script_(script), video_(video) {}
    void pump(platform::Keyboard& kb, bool block) override {
        if (kb.size() == 0) {
            Screen now = screen_of(video_);
            if (taken.empty() || taken.back().cells != now.cells) taken.push_back(std::move(now));
        }
        script_.pump(kb, block);
    }
    std::vector<Screen> taken;

private:
    platform::KeySource& script_;
    const platform::Video& video_;
};

// Makes every host operation of one kind fail with a DOS error, or (for reads and writes with
// `short_by`) come back short.
class FailOn final : public platform::FaultHook {
public:
    FailOn(platform::FsOp op, platform::DosErr err, std::uint32_t short_by = 0)
        : op_(op), err_(err), short_by_(short_by) {}
    platform::DosErr before(platform::FsOp op, const std::string&, std::uint32_t& count) override {
        if (op != op_) return platform::DosErr::None;
        if (short_by_) {
            count = count > short_by_ ? count - short_by_ : 0;
            return platform::DosErr::None;
        }
        return err_;
    }

private:
    platform::FsOp op_;
    platform::DosErr err_;
    std::uint32_t short_by_;
};

class Machine : public ::testing::Test {
protected:
    explicit Machine(platform::testing::TestMachine::Options o = {}) : tm(std::move(o)) {
        tm.machine().keyboard().set_source(&shots);
    }
    platform::Video& video() { return tm.video(); }
    Screen now() { return screen_of(tm.video()); }
    // Screen text of the shown page from (row, col), as UTF-8.
    std::string text(int row, int col, int len) { return now().text(row, col, len); }
    std::uint8_t attr(int row, int col) { return tm.video().attr_at(row, col); }
    // Every cell different, so that a misplaced or missing byte shows.
    void pattern() {
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c)
                tm.video().put(r, c, static_cast<std::uint8_t>('A' + (r * 3 + c) % 50), static_cast<std::uint8_t>(r * 13 + c * 3));
    }
    void cursor_at(int row, int col) { tm.video().set_cursor(0, row - 1, col - 1); }
    // The last screen a routine showed while it waited for a key.
    const Screen& shown() const { return shots.taken.back(); }

    platform::testing::TestMachine tm;
    Shots shots{tm.script(), tm.video()};
};

// `n` copies of a text.
inline std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A text of CP437 bytes from a UTF-8 literal, for the routines' arguments.
inline std::string cp(std::string_view utf8) { return platform::cp437::from_utf8(utf8); }

}  // namespace copyconv_test
