/*
 * Keeps a stack of windows in the running program's state. An open through FENSTER pushes a
 * rectangle, copies the screen cells under it and then draws the box; a close pops the top level
 * and puts its cells back. Because a level's copy contains what lower windows had drawn, restoring
 * is right only from the top down.
 */
#include "lowlevel/fenster.h"

#include <array>
#include <vector>

#include "lowlevel/video.h"
#include "platform/machine.h"

namespace lowlevel {

namespace {

constexpr int kLevels = 10;
constexpr std::uint8_t kShadowAttr = 8;  // dark grey on black

struct Rect {
    std::int16_t top = 0, left = 0, bottom = 0, right = 0;
};

// The stack of the running program: its depth, and per level the rectangle saved at the open
// (shadow included) and the saved cells (AREASIZE + 1 cells of two bytes).
struct WindowStack {
    std::int16_t depth = 0;
    // Levels count from 1, so the depth is the index and slot 0 stays unused.
    std::array<Rect, kLevels + 1> rect{};
    std::array<std::vector<std::uint8_t>, kLevels + 1> saved{};
};

WindowStack& stack() { return platform::machine().run_state<WindowStack>(); }

}  // namespace

void FENSTER(std::int16_t /*level*/, std::int16_t mode, std::int16_t style, std::int16_t top, std::int16_t left,
             std::int16_t bottom, std::int16_t right, std::int16_t fillattr, std::int16_t frameattr,
             std::int16_t framestyle, std::int16_t fillchar) {
    if (fillattr == 0) fillattr = 48;
    if (frameattr == 0) frameattr = 48;
    if (framestyle == 0) framestyle = 201;
    if (fillchar == 0) fillchar = 32;
    WindowStack& st = stack();

    if (mode == 1) {
        ++st.depth;
        const int n = st.depth;
        if (n < 1 || n > kLevels) return;
        // Widened before saving so that the shadow is covered as well. With bottom 10 and right 40
        // the saved area ends at 11 and 42; the offsets below still pass 9 and 39 to BOXDRAW, as
        // for style 1.
        if (style == 2) {
            bottom = static_cast<std::int16_t>(bottom + 1);
            right = static_cast<std::int16_t>(right + 2);
        }
        st.rect[n] = {top, left, bottom, right};
        st.saved[n].assign((static_cast<std::size_t>(AREASIZE(top, left, bottom, right)) + 1) * 2, 0);
        // Has to come before any drawing, or the close would bring back the window itself.
        SCRSAVE(top, left, bottom, right, st.saved[n]);
        const auto t = static_cast<std::int16_t>(top + 1), l = static_cast<std::int16_t>(left + 1);
        if (style == 1) {
            BOXDRAW(t, l, static_cast<std::int16_t>(bottom - 1), static_cast<std::int16_t>(right - 1), framestyle,
                    frameattr, fillchar, fillattr);
        } else if (style == 2) {
            BOXDRAW(t, l, static_cast<std::int16_t>(bottom - 2), static_cast<std::int16_t>(right - 3), framestyle,
                    frameattr, fillchar, fillattr);
            ATTRRECT(t, static_cast<std::int16_t>(right - 1), bottom, right, kShadowAttr);
            ATTRRECT(bottom, static_cast<std::int16_t>(left + 2), bottom, right, kShadowAttr);
        }
        return;
    }
    if (mode != 0 || st.depth < 1) return;
    const int n = st.depth;
    // Counted down before the level test, so closes of unsaved levels stay paired with their
    // opens.
    --st.depth;
    if (n > kLevels) return;
    const Rect& r = st.rect[n];
    SCRREST(r.top, r.left, r.bottom, r.right, st.saved[n]);
    // Swapping with an empty vector frees the memory, which clear() need not do.
    std::vector<std::uint8_t>().swap(st.saved[n]);
}

int fenster_depth() { return stack().depth; }

}  // namespace lowlevel
