// An index file too large for DOS (2^31 bytes and more, sparse here) is refused at open and at
// creation over it by the file layer, and left as it was; one of 2^31 - 1 bytes opens.
#include <gtest/gtest.h>

#include "idx_helpers.h"
#include "indexengine/idxerr.h"
#include "platform/testing/sparse_file.h"

using namespace idxtest;
namespace ie = indexengine;

TEST(LargeIndexFiles, AreRefusedAtOpenAndCreationAndLeftAsTheyWere) {
    struct Case {
        std::uint64_t bytes;
        int open_err;    // modes 0 and 1
        int create_err;  // mode 2
    };
    const Case cases[] = {{0x7FFFFFFFull, ie::idxerr::Done, ie::idxerr::Done},
                          {0x80000000ull, ie::idxerr::NotOpened, ie::idxerr::NotCreated},
                          {3'000'000'000ull, ie::idxerr::NotOpened, ie::idxerr::NotCreated}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Rig r;
        r.close(r.create("C:\\BIG.I01", 10, false));
        const std::string head = r.tm.read_file("BIG.I01");
        if (!platform::testing::make_sparse(r.tm.path("BIG.I01"), head, c.bytes)) GTEST_SKIP() << "no sparse files here";
        const auto before = platform::testing::look_at(r.tm.path("BIG.I01"));
        for (std::int16_t mode : {0, 1, 2}) {
            std::int16_t h = -1, err = -1, unique = 0, keylen = 10;
            r.eng.IDXOPEN(h, err, "C:\\BIG.I01", 0, unique, "", keylen, 0, mode);
            EXPECT_EQ(err, mode == 2 ? c.create_err : c.open_err) << mode;
            if (err == 0) r.close(h);
            if (c.open_err != 0) {
                EXPECT_TRUE(platform::testing::look_at(r.tm.path("BIG.I01")) == before) << mode;
            }
        }
    }
}
