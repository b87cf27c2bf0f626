// Error numbers: the DOS error codes that the file layer returns (INT 21h), and the run-time
// error numbers that failed file, device, serial-line and memory operations reach the programs'
// error traps with. One table maps the first onto the second.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

enum class DosErr : std::uint16_t {
    None = 0,
    InvalidFunction = 1,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    InsufficientMemory = 8,
    InvalidAccess = 12,
    InvalidDrive = 15,
    CurrentDirectory = 16,  // the current directory cannot be removed
    NotSameDevice = 17,
    NoMoreFiles = 18,
    WriteProtected = 19,  // critical
    DriveNotReady = 21,   // critical
    WriteFault = 29,      // critical
    ReadFault = 30,       // critical
    GeneralFailure = 31,  // critical
    SharingViolation = 32,
    LockViolation = 33,
    DiskFull = 39,
    FileExists = 80,
    CannotMake = 82,
};

constexpr std::uint16_t code(DosErr e) { return static_cast<std::uint16_t>(e); }

// Run-time error numbers (the numbering the programs' error texts are keyed by).
namespace rterr {
inline constexpr int IllegalFunctionCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int DeviceTimeout = 24;
inline constexpr int DeviceFault = 25;
inline constexpr int OutOfPaper = 27;
inline constexpr int FieldOverflow = 50;
inline constexpr int InternalError = 51;
inline constexpr int BadFileNameOrNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int BadFileMode = 54;
inline constexpr int FileAlreadyOpen = 55;
inline constexpr int DeviceIOError = 57;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEnd = 62;
inline constexpr int BadRecordNumber = 63;
inline constexpr int BadFileName = 64;
inline constexpr int TooManyFiles = 67;
inline constexpr int DeviceUnavailable = 68;
inline constexpr int CommBufferOverflow = 69;
inline constexpr int PermissionDenied = 70;
inline constexpr int DiskNotReady = 71;
inline constexpr int DiskMediaError = 72;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
}  // namespace rterr

// The run-time error number that a failed DOS call raises: access denied is a path/file access
// error (75); sharing and lock violations and write protection are "permission denied" (70).
int runtime_error_of(DosErr e);
// DOS critical errors are those that DOS hands to the critical-error handler (INT 24h).
bool is_critical(DosErr e);
// Critical-error code (0 write-protected, 2 drive not ready, ...) of a critical DOS error.
int critical_code_of(DosErr e);
// The run-time system's own English text of an error number, for an error without a trap.
std::string_view runtime_error_text(int number);

}  // namespace platform
