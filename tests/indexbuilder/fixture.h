// A small archive on a test machine for the index builder: a mask, a data file of records, index
// directories with their first index files (as the outside producer makes them), the hand-off
// file and the launch token; runs of a build; and the keys an index file holds.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indexbuilder/mainbib1.h"
#include "indexbuilder/qazm1.h"
#include "indexengine/idxcheck.h"
#include "indexengine/idxfile.h"
#include "platform/testing/test_machine.h"

namespace buildertest {

using platform::testing::TestMachine;

// A key source that copies the screen the first time it shows a text at a place, then hands
// on to the test's key script (for what a program shows while it waits).
class ScreenGrab final : public platform::KeySource {
public:
    ScreenGrab(TestMachine& tm, int row, int col, std::string_view utf8_text);
    ~ScreenGrab() override;
    void pump(platform::Keyboard& kb, bool block) override;
    bool taken() const { return shot_.has_value(); }
    // The copied screen: character as UTF-8 text of a row part, and an attribute.
    std::string text(int row, int col, int len) const;
    int attr(int row, int col) const;

private:
    TestMachine& tm_;
    int row_, col_;
    std::string text_;
    std::optional<platform::Video> shot_;
};

// Fails an operation on host files whose path ends with `tail` (upper-case host names): the
// calls after the first `after` ones, `times` of them (-1: all); a short transfer instead of an
// error with shorten().
class Fault final : public platform::FaultHook {
public:
    Fault(platform::FsOp op, std::string tail, platform::DosErr err, int after = 0, int times = -1)
        : op_(op), tail_(std::move(tail)), err_(err), after_(after), times_(times) {}
    platform::DosErr before(platform::FsOp op, const std::string& host_path, std::uint32_t& count) override;
    Fault& shorten() {
        short_ = true;
        return *this;
    }
    int hits() const { return hits_; }

private:
    platform::FsOp op_;
    std::string tail_;
    platform::DosErr err_;
    int after_, times_;
    int seen_ = 0, hits_ = 0;
    bool short_ = false;
};

struct Archive {
    explicit Archive(TestMachine::Options o = {}) : tm(std::move(o)) {}

    TestMachine tm;
    int data_length = 80;            // L = 100
    std::string ext = "100";
    std::string mask_name = "MSK";   // the mask's extension
    std::string mask_dos() const { return "C:\\ARCHIV\\DEMO    ." + mask_name; }
    std::string data_dos() const { return "C:\\ARCHIV\\DEMO    ." + ext; }
    int L() const { return data_length + 20; }

    // The mask and a data file whose records carry the given data parts (blank-padded).
    void mask();
    void data(const std::vector<std::string>& parts);
    // One record's bytes: header with record number n, then the data part.
    std::string record(int n, std::string_view part) const;
    // The first index file of index d: the key fields, unique or not, no key for blank records;
    // keylen 0 is the sum of the field lengths.
    void index(int d, const std::vector<indexengine::KeyField>& fields, bool unique = false, bool skip_blank = false,
               int keylen = 0, char letter = 'I');
    // Host path of file f of index d.
    std::string index_file(int d, int f, char letter = 'I') const;
    void hand_off(long first);
    void token();
    void limit(std::string_view line);

    platform::RunOutcome run(const indexbuilder::Build& b, const std::vector<std::string>& args = {});
    // What an index file holds, read as raw blocks.
    indexengine::CheckReport check(int d, int f, char letter = 'I') const;
    std::vector<std::uint32_t> recnos(int d, int f, char letter = 'I') const;
    std::vector<std::string> keys(int d, int f, char letter = 'I') const;
};

// The colour table's values 1 to 36 as the builder is delivered with them: the colour set (/C)
// and the monochrome set (/M).
inline constexpr std::array<int, 36> kDeliveredColour = {112, 48, 0,  0, 0,  0,   0,   0,   0,  48, 48, 78,
                                                         48,  48, 0,  0, 0,  0,   112, 112, 78, 112, 0,  0,
                                                         0,   0,  0,  112, 78, 112, 15, 120, 114, 0,  0,  0};
inline constexpr std::array<int, 36> kDeliveredMono = {112, 7,  0, 0, 0, 0,   0, 0,   0, 7,  7, 112,
                                                       7,   112, 0, 0, 0, 0,   112, 112, 7, 112, 0, 0,
                                                       0,   0,  0, 112, 7, 112, 1, 7,   15, 0,  0, 0};
// A delivered set as the program's table (element 0 unused), and as farben.ini holds it after
// the switch line.
indexbuilder::ColourTable delivered_set(bool colour);
std::string delivered_colour_file(std::string_view sw, bool colour);

// A key field: length, start in the record (from 1), right-aligned.
inline indexengine::KeyField field(int length, int start, bool right = false) {
    return indexengine::KeyField{length, start, right};
}

}  // namespace buildertest
