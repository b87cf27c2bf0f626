// What the sort and the run-merge program both do with their files before they write anything:
// open the data file that sort.inf names and check it, and ask for the free space of the data
// file's drive. Both write the new data file beside the old one and put it in its
// place in one step, so a kill or a failure leaves the old file or the new one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sortmerge {

// The name of a path: the part after its last "\".
std::string_view file_name_of(std::string_view path);

// Why a data file cannot be sorted or merged.
enum class DataFault {
    None,
    Unusable,  // missing, 2 GiB or more, not whole records of L ending in an end record, or an
               // extension whose record length is not L
    InUse,     // another program holds it open for writing (or denies writing)
};

// The data file, open for reading and denying writes to every other program, once the append
// notes beside it are settled and it is found whole: records of L closed by a record that begins
// with byte 1Ah, the extension giving L. The handle is 0 unless the fault is None.
struct DataFile {
    DataFault fault = DataFault::Unusable;
    std::uint16_t handle = 0;
    std::int64_t size = 0;
};
DataFile open_data_file(std::string_view path, int L);

// Free bytes of the drive that holds the path (-1 for an unknown drive).
std::int64_t free_bytes_for(std::string_view path);
// Whether the two paths lie on one drive.
bool same_drive(std::string_view a, std::string_view b);

// Reads exactly n bytes from the handle's file pointer; false on an error or a short read.
bool read_exactly(std::uint16_t handle, void* buffer, std::uint32_t n);
// Writes n bytes; false on an error or a short write (a full disk).
bool write_exactly(std::uint16_t handle, const void* buffer, std::uint32_t n);

// The end through the next program: the empty return token Pellum.QZ1 in the current directory,
// every file closed, the chain start of `program`. When that program is missing, the token goes
// again and the program ends to DOS with status 1 and the line "`what` `program` is missing" and
// `consequence` (if any) on standard error. The ends and refusals around it stay each program's
// own: the sort shows its messages on row 21 and ends to DOS or the menu program, testing the
// exit-mode file by a find; the run-merge program shows them on row 24, releases its pages and
// always returns to the launcher.
[[noreturn]] void hand_over(std::string_view program, std::string_view what, std::string_view consequence = {});

}  // namespace sortmerge
