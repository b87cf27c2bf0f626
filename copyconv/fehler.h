// The DOS error guard of the copy program's support library: every library routine that calls
// DOS runs as one guarded operation, which never lets a DOS prompt or a run-time error reach the
// user and leaves its outcome behind as one library error number with a fixed German text. The
// program asks DOSFEHLER and FEHLERNR right after the call whose outcome it wants. The number
// lives in the running program's state; string, screen and sound routines leave it alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/doserr.h"

namespace copyconv {

// -1 when the last guarded operation left an error number other than 0, else 0.
std::int16_t DOSFEHLER();
// The error number of the last guarded operation (0: it succeeded).
std::int16_t FEHLERNR();
// Sets the error number.
void FEHLERSETZ(std::int16_t number);
// The German text of an error number; "Nicht definierter Fehler" for 0, 127, every number the
// table lacks, 128 and above and every negative number. Changes no state.
std::string FEHLERTEXT(std::int16_t number);

// ---- the translation tables ------------------------------------------------------------------
// DOSCODE: a DOS error code (0 to 18) or one of the library's own conditions (19 to 32) to the
// library number; a code above 33 counts as 33 (127).
inline constexpr int kDosCodeDirectoryFull = 22;  // create refused, no such file: 67
inline constexpr int kDosCodeBadParameter = 26;   // 82
inline constexpr int kDosCodeBufferSmall = 27;    // 83
inline constexpr int kDosCodeLock = 30;           // 85
inline constexpr int kDosCodeSharing = 31;        // 86
inline constexpr int kDosCodeReadOnly = 32;       // create refused on a read-only file: 87
inline constexpr int kDosCodeBadName = 19;        // 64
inline constexpr int kDosCodeShortWrite = 21;     // 61
inline constexpr int kDosCodeShortRead = 23;      // 62
std::int16_t DOSCODE(int code);
// KRITCODE: a DOS critical-error code (0 write protection, 2 not ready, ...; 13 and above count
// as 13) to the library number.
std::int16_t KRITCODE(int code);
// The library number of a failure of the file layer: a critical error through its critical
// code and KRITCODE (never through the DOS code table, whose 19 to 32 are the library's own
// conditions), sharing and lock violations 86 and 85, a full disk 61, DOS codes 0 to 18 through
// DOSCODE, anything else 127.
std::int16_t host_error_number(platform::DosErr e);

// ---- guarded operations (for the library's routines) ---------------------------------------
// One guarded operation: the error number is 0 from its start; a failure stores its number and
// the routine delivers its failure result at once.
class Guarded {
public:
    Guarded();
    // True for success; otherwise stores the failure's number and gives false.
    bool ok(platform::DosErr e);
    // As ok, for the operations that take DOS's answer as it comes, without asking for the
    // extended error: a sharing or lock violation is then the plain access denied (75).
    bool ok_unrefined(platform::DosErr e);
    // Stores the number (a library condition found before or after a DOS call); gives false.
    bool fail(std::int16_t number);
};

}  // namespace copyconv
