// The indexes of the data file that a sort or a merge rewrites. Both move the records, so every
// index of the file would name the wrong record for its keys: before anything is written the
// sort looks for the file's index directories and for the mask they were made with (the
// project's, when PNAME.QZ1 names this data file), and refuses a file whose indexes it could not
// hand on; once the data file was rewritten (sorted whole, in segments after an Escape, or
// merged), the program in hand writes the hand-off file QAZX.QZ1 for a rebuild of every index
// from record 1 and starts the index builder QAZP in place of its usual next program.
#pragma once

#include <string>
#include <string_view>

namespace sortmerge {

inline constexpr std::string_view kIndexBuilder = "QAZP.exe";

struct Indexes {
    enum class State {
        None,         // no index directory beside the data file
        Found,        // index directories of the project's mask, which gives the record length
        NoMask,       // index directories, but no project file that names this data file and a
                      // mask that is there
        OtherLength,  // the project's mask gives another record length than the sort's
    };
    State state = State::None;
    std::string mask_path;  // the project's mask (Found, OtherLength)
    std::string data_path;  // the data path in path form, as the builder takes it (Found)
    bool found() const { return state == State::Found; }
};

// What stands beside the data file of `path` (records of L): looked at, nothing written.
Indexes indexes_of(std::string_view path, int L);

// QAZX.QZ1 in the current directory for a rebuild of every index from record 1: the mask, the
// data path and " 1", written whole beside its place (`stem` names the temporary file); false
// when it could not be written (an older one then stays).
bool write_rebuild_hand_off(const Indexes& indexes, std::string_view stem);

// The end through the index builder: the launch token Quarn.QZ1, every file closed, the chain
// start of QAZP. When QAZP is missing the token goes again and the program ends to DOS with
// status 1 and a line on standard error that the indexes are to be rebuilt from QAZX.QZ1.
[[noreturn]] void hand_to_index_builder();

}  // namespace sortmerge
