// Unit RCF (checks and texts): the project file check PNAMETEST, the data-file check DATLEER, the
// text formatting AUSRICHT, the program's message box with its settings, and the guard that keeps
// a data file whose length or record length is wrong from being written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace retrieval {

// Reads and checks the project file at `path` (layout in formats/pname.h). status "PNAME OK" when
// it exists and holds at least 18 bytes, else "PNAME !OK" with both paths failing. A sound line
// gives "MSK OK" / "DAT OK" and its path (blank-padded to path form when it was not); a failing
// one "MSK !OK" / "DAT !OK" and the mark "-:--------.---". With one line only the data line
// fails and the mask status is left as the caller set it (its path is the line as read).
void PNAMETEST(std::string_view path, std::string& maskpath, std::string& datapath, std::string& status,
               std::string& maskstatus, std::string& datastatus);

// false, after the message "Aucuns fichiers trouvés#", when the data file holds nothing but its
// end record (its size is one record length), or after the message of refuse_too_large; else
// true. A missing data file is not created: it counts as empty, and the answer is true. An
// unfinished append is settled first; the file is opened read-only on channel 99.
bool DATLEER(std::string_view datapath, std::int32_t reclen);

// Text formatting: out starts as `width` fill characters (width 0: the text's length); an
// all-blank text gives that. "R": the text trimmed at both ends, right-aligned (a longer one
// loses its left part); "L": the text without its leading blanks over the fill from position 1,
// cut at the width; any other alignment the fill.
void AUSRICHT(std::string_view text, std::string& out, std::string_view alignment, std::string_view fill,
              std::int16_t width);

// The program's message box (the tone, row and column of the state) for a message text: it
// waits for Return after a "<Return>" prompt, for any key after "<Touche>" or "<Taste>", and the
// message pause without a prompt.
void tell(std::string_view text);

// Whether a data file may be written: its length is a whole number of records of length L, and
// its extension gives L (a result file ".SUC" is not held to the extension). A missing file may;
// one too large for DOS (2^31 bytes or more) may not.
bool data_file_writable(std::string_view path, std::int32_t L);
// The guard before writing into a data file: an unfinished append to it settled first, then
// true after a message naming the file when it may not be written.
bool refuse_write(std::string_view path, std::int32_t L);
// The guard before a file is used at all: true after " Fichier NAME    .EXT trop grand ..." when
// it is too large for DOS (the file layer would refuse to open it).
bool refuse_too_large(std::string_view path);
// Before a data file is opened: an append to it that a killed program left unfinished is undone
// (the append notes beside it settled).
void settle_appends_beside(std::string_view path);

}  // namespace retrieval
