/*
 * Stores elements in expanded memory and fetches them back, checking the status after the calls.
 * EMSDA has to find the manager first; until then the other routines end with status 1. EMSBELEG
 * or EMSKOPIEIN supplies a handle, elements are addressed through it by size and an index from 1,
 * and EMSFREIGEB returns its pages. The tests look past the routines by mapping a page into the
 * frame and reading its bytes there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "platform/testing/test_machine.h"
#include "sortmerge/ems.h"

using namespace sortmerge;
using platform::testing::TestMachine;

namespace {

// With 0 pages the machine has no manager at all, which the test without a manager relies on.
TestMachine::Options pages(int n) {
    TestMachine::Options o;
    o.settings["DOS_EMS_PAGES"] = std::to_string(n);
    return o;
}

// What logical page p (from 0) of the handle holds at an offset, looked at through the frame.
std::string page_bytes(TestMachine& tm, std::uint16_t h, int p, int offset, int n) {
    // EMSMAP counts pages from 1, hence the + 1. One page is mapped, so offset plus n must stay
    // within it.
    EMSMAP(p + 1, h);
    return std::string(reinterpret_cast<const char*>(tm.machine().ems().frame()) + offset, static_cast<std::size_t>(n));
}

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(Ems, ElementsLieWhereTheirIndexPutsThemAlsoAcrossAPageBoundary) {
    TestMachine tm(pages(8));
    ASSERT_EQ(EMSDA(), -1);
    std::uint16_t h = 0;
    EMSBELEG(2, h);
    ASSERT_NE(h, 0);
    ASSERT_EQ(EMSSTATUS(), 0);

    EMSPUT(bytes("ABCDEFGHIJKL"), 12, 1, h);
    EXPECT_EQ(EMSSTATUS(), 0);
    // Element 1366 starts at (1366 - 1) x 12 = 16,380, four bytes before the end of a 16,384-byte
    // page, so the remaining eight go to the start of the next page.
    EMSPUT(bytes("0123456789ab"), 12, 1366, h);  // bytes 16,380 to 16,391
    EXPECT_EQ(EMSSTATUS(), 0);
    EXPECT_EQ(page_bytes(tm, h, 0, 0, 12), "ABCDEFGHIJKL");
    EXPECT_EQ(page_bytes(tm, h, 0, 16380, 4), "0123");
    EXPECT_EQ(page_bytes(tm, h, 1, 0, 8), "456789ab");

    std::vector<std::uint8_t> back(12);
    EMSGET(back, 12, 1366, h);
    EXPECT_EQ(std::string(back.begin(), back.end()), "0123456789ab");
    EMSGET(back, 12, 1, h);
    EXPECT_EQ(std::string(back.begin(), back.end()), "ABCDEFGHIJKL");
    EMSFREIGEB(h);
    EXPECT_EQ(EMSSTATUS(), 0);
    EXPECT_EQ(EMSFREI(), 8);
}

TEST(Ems, SizeAndIndexRulesOfStoreAndFetch) {
    TestMachine tm(pages(4));
    ASSERT_EQ(EMSDA(), -1);
    std::uint16_t h = 0;
    EMSBELEG(1, h);
    const std::vector<std::uint8_t> src = bytes("XYZWVUTS");
    const struct {
        int size, index;
        int status;
        int stored;  // bytes that reach the page
    } cases[] = {
        {-1, 1, 0, 2}, {-2, 1, 0, 4}, {-3, 1, 0, 4}, {-4, 1, 0, 8}, {-5, 1, 2, 0},
        {0, 1, 2, 0},  {3, 0, 3, 0},  {3, -2, 3, 0},
        {8, 2048, 0, 8},   // the last element of the page
        {8, 2049, 0x8A, 0},  // past the handle's pages: nothing copied
        {20000, 1, 2, 0},  // larger than a page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", index " + std::to_string(c.index));
        EMSMAP(1, h);
        // The source text contains no dot, so the dots that remain tell how many bytes were
        // written anywhere in the page.
        std::memset(tm.machine().ems().frame(), '.', kEmsPage);
        EMSPUT(src, c.size, c.index, h);
        EXPECT_EQ(EMSSTATUS(), c.status);
        const int at = c.index > 0 ? (c.index - 1) * EMSELEMLEN(c.size) : 0;
        const std::string page = page_bytes(tm, h, 0, 0, kEmsPage);
        const auto dots = static_cast<int>(std::count(page.begin(), page.end(), '.'));
        EXPECT_EQ(dots, kEmsPage - c.stored);
        if (c.stored > 0) {
            EXPECT_EQ(page.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(c.stored)),
                      std::string("XYZWVUTS").substr(0, static_cast<std::size_t>(c.stored)));
        }
    }
    std::vector<std::uint8_t> out(8, '-');
    EMSGET(out, 8, 2049, h);
    EXPECT_EQ(EMSSTATUS(), 0x8A);
    EXPECT_EQ(std::string(out.begin(), out.end()), "--------");
    // No such handle was given out, which is status 0x83 and not the 0x8A of a page out of range.
    EMSGET(out, 8, 1, 999);
    EXPECT_EQ(EMSSTATUS(), 0x83);
    EMSFREIGEB(h);
}

TEST(Ems, ManagerFactsAndTheOfferedRoutines) {
    TestMachine tm(pages(16));
    // Asked before EMSDA, the frame address is 0 with status 1, although the manager is there.
    EXPECT_EQ(EMSRAHMEN(), 0);
    EXPECT_EQ(EMSSTATUS(), 1);
    EXPECT_EQ(EMSDA(), -1);
    EXPECT_EQ(EMSDA(), -1);  // remembered
    EXPECT_EQ(EMSRAHMEN(), 0xE000);
    EXPECT_EQ(EMSVERSION(), 400);
    EXPECT_EQ(EMSGESAMT(), 16);
    EXPECT_EQ(EMSFREI(), 16);

    std::vector<std::uint8_t> array(3000 * 12);
    std::iota(array.begin(), array.end(), std::uint8_t{0});
    // 3000 x 12 = 36,000 bytes, a little over two pages, is rounded up to three. Below, -4 stands
    // for 8 bytes, so two elements fit in one page.
    EXPECT_EQ(EMSSEITEN(3000, 12), 3);
    EXPECT_EQ(EMSSEITEN(2, -4), 1);
    std::uint16_t h = 0;
    // EMSKOPIEIN allocates the pages itself and hands back the handle, so the caller has to free
    // it.
    EMSKOPIEIN(array, 3000, 12, h);
    ASSERT_NE(h, 0);
    EXPECT_EQ(EMSHDLSEITEN(h), 3);
    EXPECT_EQ(EMSFREI(), 13);
    std::vector<std::uint8_t> element(12), back(array.size());
    EMSGET(element, 12, 2000, h);
    EXPECT_TRUE(std::equal(element.begin(), element.end(), array.begin() + 1999 * 12));
    EMSKOPIEAUS(back, 3000, 12, h);
    EXPECT_EQ(back, array);
    EMSFREIGEB(h);
    EXPECT_EQ(EMSFREI(), 16);
    EXPECT_EQ(EMSHDLSEITEN(h), 0);
    EXPECT_EQ(EMSSTATUS(), 0x83);
    // One page more than exists: the request fails as a whole and clears the handle.
    EMSBELEG(17, h);
    EXPECT_EQ(h, 0);
    EXPECT_NE(EMSSTATUS(), 0);
    // Just the low byte is kept, so 0x1234 reads back as 0x34.
    EMSSETSTAT(0x1234);
    EXPECT_EQ(EMSSTATUS(), 0x34);
}

TEST(Ems, WithoutAManagerEveryRoutineButEmsdaEndsWithStatusOne) {
    TestMachine tm(pages(0));
    EXPECT_EQ(EMSDA(), 0);
    const std::vector<std::function<void()>> calls = {
        [] { EXPECT_EQ(EMSVERSION(), 0); },
        [] { EXPECT_EQ(EMSFREI(), 0); },
        [] { EXPECT_EQ(EMSGESAMT(), 0); },
        [] { EXPECT_EQ(EMSRAHMEN(), 0); },
        [] {
            std::uint16_t h = 7;
            EMSBELEG(1, h);
            EXPECT_EQ(h, 0);
        },
        [] { EMSFREIGEB(1); },
        [] { EMSMAP(1, 1); },
        [] { EMSPUT(bytes("AB"), 2, 1, 1); },
        [] {
            std::vector<std::uint8_t> b(2);
            EMSGET(b, 2, 1, 1);
        },
    };
    for (const auto& call : calls) {
        // The status is cleared before each call, so the 1 must come from that call and not from
        // the one before.
        EMSSETSTAT(0);
        call();
        EXPECT_EQ(EMSSTATUS(), 1);
    }
}

TEST(Ems, StoreAndFetchOnOnePageMoveNoPageOnceItIsMapped) {
    TestMachine tm(pages(4));
    ASSERT_EQ(EMSDA(), -1);
    std::uint16_t h = 0;
    EMSBELEG(2, h);
    std::vector<std::uint8_t> key(20, 'k'), back(20);
    EMSPUT(key, 20, 1, h);
    // The count is taken after the first store has mapped the page. All 500 elements of 20 bytes
    // end at byte 10,000, inside that page, so a higher count would mean needless mapping on each
    // access.
    const std::uint64_t copies = tm.machine().ems().page_copies();
    for (int i = 1; i <= 500; ++i) {
        EMSPUT(key, 20, i, h);
        EMSGET(back, 20, i, h);
    }
    EXPECT_EQ(tm.machine().ems().page_copies(), copies);
    EMSFREIGEB(h);
}
