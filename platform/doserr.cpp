/*
 * Translates DOS error codes into the numbers and texts that a program sees. runtime_error_of
 * picks the run-time number, and runtime_error_text turns such a number into words. is_critical
 * and critical_code_of go together: the first tells whether an error belongs to the INT 24h
 * handler, the second gives the code to hand over. The functions are plain switches and share no
 * state.
 */
#include "platform/doserr.h"

namespace platform {

// Several DOS codes fall on one number, so the mapping cannot be reversed: SharingViolation (32),
// LockViolation (33) and WriteProtected (19) all give 70. The switch has no default, which lets a
// compiler warn when a new DosErr value is left out.
int runtime_error_of(DosErr e) {
    switch (e) {
        case DosErr::None: return 0;
        case DosErr::FileNotFound: return rterr::FileNotFound;
        case DosErr::PathNotFound: return rterr::PathNotFound;
        case DosErr::TooManyOpenFiles: return rterr::TooManyFiles;
        case DosErr::AccessDenied: return rterr::PathFileAccessError;
        case DosErr::InvalidHandle: return rterr::BadFileNameOrNumber;
        case DosErr::InsufficientMemory: return rterr::OutOfMemory;
        case DosErr::InvalidAccess: return rterr::PathFileAccessError;
        case DosErr::InvalidDrive: return rterr::PathNotFound;
        case DosErr::CurrentDirectory: return rterr::PathFileAccessError;
        case DosErr::NotSameDevice: return rterr::PathFileAccessError;
        case DosErr::NoMoreFiles: return rterr::FileNotFound;
        case DosErr::WriteProtected: return rterr::PermissionDenied;
        case DosErr::DriveNotReady: return rterr::DiskNotReady;
        case DosErr::WriteFault: return rterr::DeviceIOError;
        case DosErr::ReadFault: return rterr::DeviceIOError;
        case DosErr::GeneralFailure: return rterr::DiskMediaError;
        case DosErr::SharingViolation: return rterr::PermissionDenied;
        case DosErr::LockViolation: return rterr::PermissionDenied;
        case DosErr::DiskFull: return rterr::DiskFull;
        case DosErr::FileExists: return rterr::FileAlreadyExists;
        case DosErr::CannotMake: return rterr::PathFileAccessError;
        case DosErr::InvalidFunction: return rterr::IllegalFunctionCall;
    }
    // Reached by a value outside the enumerators, such as one cast from a raw number; it counts as
    // a device I/O error (57).
    return rterr::DeviceIOError;
}

bool is_critical(DosErr e) {
    switch (e) {
        case DosErr::WriteProtected:
        case DosErr::DriveNotReady:
        case DosErr::WriteFault:
        case DosErr::ReadFault:
        case DosErr::GeneralFailure:
            return true;
        default:
            return false;
    }
}

int critical_code_of(DosErr e) {
    // INT 24h codes: 0 write-protected, 2 drive not ready, 10 write fault, 11 read fault,
    // 12 general failure.
    switch (e) {
        case DosErr::WriteProtected: return 0;
        case DosErr::DriveNotReady: return 2;
        case DosErr::WriteFault: return 10;
        case DosErr::ReadFault: return 11;
        // General failure ends here, but so does every non-critical code, so ask is_critical
        // first: DiskFull would also give 12.
        default: return 12;
    }
}

// The case numbers are those of rterr, written out; a number without a case, such as 8, gets the
// last text.
std::string_view runtime_error_text(int n) {
    switch (n) {
        case 5: return "Illegal function call";
        case 6: return "Overflow";
        case 7: return "Out of memory";
        case 9: return "Subscript out of range";
        case 24: return "Device timeout";
        case 25: return "Device fault";
        case 27: return "Out of paper";
        case 50: return "FIELD overflow";
        case 51: return "Internal error";
        case 52: return "Bad file name or number";
        case 53: return "File not found";
        case 54: return "Bad file mode";
        case 55: return "File already open";
        case 57: return "Device I/O error";
        case 58: return "File already exists";
        case 61: return "Disk full";
        case 62: return "Input past end of file";
        case 63: return "Bad record number";
        case 64: return "Bad file name";
        case 67: return "Too many files";
        case 68: return "Device unavailable";
        case 69: return "Communication-buffer overflow";
        case 70: return "Permission denied";
        case 71: return "Disk not ready";
        case 72: return "Disk-media error";
        case 75: return "Path/File access error";
        case 76: return "Path not found";
        default: return "Unprintable error";
    }
}

}  // namespace platform
