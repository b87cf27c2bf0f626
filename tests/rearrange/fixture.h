// A headless machine for the rearrangement program's library: the retrieval tests' screen
// recorder, the colour table filled as at start-up, faults on the DOS file layer, and a reader
// of a screen rectangle as UTF-8 lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../retrieval/fixture.h"
#include "platform/cp437.h"
#include "rearrange/state.h"

namespace rearrange_test {

using retrieval_test::Shot;

// Fails every DOS call of one kind with an error, the first `times` of them (-1: all).
class Fail final : public platform::FaultHook {
public:
    Fail(platform::FsOp op, platform::DosErr err, int times = -1) : op_(op), err_(err), times_(times) {}
    platform::DosErr before(platform::FsOp op, const std::string&, std::uint32_t&) override {
        if (op != op_ || times_ == 0) return platform::DosErr::None;
        if (times_ > 0) --times_;
        ++hits;
        return err_;
    }
    int hits = 0;

private:
    platform::FsOp op_;
    platform::DosErr err_;
    int times_;
};

class Screen : public retrieval_test::Headless {
protected:
    Screen() { rearrange::INIFARB(); }
    ~Screen() override {
        tm.machine().fs().set_fault_hook(nullptr);
        EXPECT_TRUE(tm.script().done()) << "keys left over";
    }

    void fault(platform::FaultHook& hook) { tm.machine().fs().set_fault_hook(&hook); }
    // Rows top..bottom, columns left..right as UTF-8 lines joined by "\n".
    std::string box(int top, int left, int bottom, int right) const {
        std::string out;
        for (int r = top; r <= bottom; ++r) {
            if (r > top) out += '\n';
            out += at(r, left, right - left + 1);
        }
        return out;
    }
    std::string attrs(int top, int left, int bottom, int right) const {
        return tm.video().dump_attr(top, left, bottom, right);
    }
    // The rectangle of a recorded screen as UTF-8 lines.
    static std::string box(const Shot& s, int top, int left, int bottom, int right) {
        std::string out;
        for (int r = top; r <= bottom; ++r) {
            if (r > top) out += '\n';
            out += s.at(r, left, right - left + 1);
        }
        return out;
    }
    // Every cell of the screen, characters and attributes.
    std::string cells() const {
        return std::string(reinterpret_cast<const char*>(tm.video().shown()), platform::Video::kScreenBytes);
    }
};

}  // namespace rearrange_test
