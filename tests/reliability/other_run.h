// A program run in another process beside the test: forked, on the test machine's drives, it
// stops at a point of its run and waits there, its files open as the program has them, until the
// test lets it go on. The point is the n-th host operation of a kind on a file whose host path
// holds a text (the program stops just before it), or the first look at the keys while the screen
// shows a text.
#pragma once

#include <functional>
#include <string>

#include "platform/dosfs.h"
#include "platform/testing/test_machine.h"

namespace reliability {

struct StopAt {
    // Before an operation: its kind, a part of the host path, and its number among those.
    platform::FsOp op = platform::FsOp::Read;
    std::string file;
    int nth = 0;  // 0: not at an operation
    // Or when the screen shows `text` (UTF-8) at (row, col).
    int row = 0, col = 0;
    std::string text;
};
StopAt before_op(platform::FsOp op, std::string file, int nth);
StopAt on_screen(int row, int col, std::string text);

class OtherRun {
public:
    // Starts `work` (keys and program) in a forked child on its copy of `tm`; the child ends with
    // status 0 when `work` returns true.
    OtherRun(platform::testing::TestMachine& tm, const std::function<bool(platform::testing::TestMachine&)>& work,
             const StopAt& at);
    ~OtherRun();
    OtherRun(const OtherRun&) = delete;
    OtherRun& operator=(const OtherRun&) = delete;

    // Waits until the child stands at its point (true) or has ended without reaching it (false).
    bool stopped();
    // Lets it go on and waits for its end: true when its work ended as it should.
    bool finish();

private:
    int pid_ = -1;
    int ready_ = -1, release_ = -1;
    bool finished_ = false, ok_ = false;
};

}  // namespace reliability
