// The conversion run UMWRUN: the table applied to every data record of the source, each target
// record made of the source record's 20-byte header and a data part built row by row, written
// into the target from its start or behind its last record, and closed by this program's end
// record. The target is held with an append note (formats/appendnote.h) from before its first
// change until it is whole again, so that a program killed in the middle leaves it as it was or
// whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rearrange/filesel.h"
#include "rearrange/umwtable.h"

namespace rearrange {

// One used row as the run applies it.
struct RowPlan {
    bool constant = false;  // writes `text`; otherwise copies from the source's data part
    std::string text;
    std::size_t from = 0, length = 0, to = 0;  // positions from 1
};
std::vector<RowPlan> plan_of(const UMWTABLE& t);

// The target data part of `target_data` bytes for a source data part: blanks, then each row in
// row order overwrites from its target position at most its length, never more than the text
// it inserts (the constant, or the source's data part from its source position on) and never
// beyond the data part.
void convert_data(const std::vector<RowPlan>& plan, std::string_view source_data, char* target_data,
                  std::size_t target_length);

struct RunReport {
    bool target_written = false;  // the target was changed (its end record written)
    bool hand_off_refused = false;  // the hand-off could not be made: the target was left as it was
    std::int64_t converted = 0;   // records written into the target
    // The number of the first record the run wrote, as the hand-off file gives it to the index
    // builder: 0 for a target written from its start, else the old record count + 1.
    std::int64_t first_record = 0;
};

// Runs the table over FILESET's source into its target. result:
//   "OK"              done, or stopped with Escape after a record (every record converted is in
//                     the target, then the end record)
//   "NULL ELEM"       no used row; "QUELL LEER" the source holds no data record (nothing opened
//                     for writing in both cases)
//   "ABBRUCH"         an open was given up in the error trap, or a file was refused (too large,
//                     a target to append to that is not of whole records): the target untouched
//   "UNVOLLSTAENDIG"  a read or a write was given up: the run stopped, the target holds the
//                     records written before and its end record
// mode New and Overwrite empty the target when it is opened (New refuses, through the trap, a
// file of that name that has appeared meanwhile with records in it); Append writes over the
// target's last record when it is an end record (it begins with byte 1Ah), else behind it. The
// source's last record counts as its end record only when it begins with byte 1Ah.
// hand_off, when given, is called once the target is open and before anything in it changes,
// with the first record the run writes (as RunReport::first_record gives it); when it answers
// false the run leaves the target as it was and gives "ABBRUCH" with hand_off_refused.
using HandOff = std::function<bool(std::int64_t first_record)>;
void UMWRUN(const FILESET& fileset, const UMWTABLE& t, std::string& result, TargetMode mode, RunReport& report,
            const HandOff& hand_off = {});

}  // namespace rearrange
