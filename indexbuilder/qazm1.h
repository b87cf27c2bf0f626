// Unit QAZM1: the index builder's main program, one source for the four builds QAZM1, QAZWUM,
// QAZP and QAZ. It holds the start-up (error trap, memory, launch token, exit mode, screen and
// colours, drive test, hand-off file QAZX.QZ1, mask, key-count limit, data file), the index list
// of the data file's index directories (IDXPATH, IDXLIST, IDXKEYEXPR, the IDXDIR rule of
// formats/idxdir.h), the build of one index (IDXBUILD, KEYFOLD, IDXMAXREAD, IXBMEMCHK) and the
// end of each build with its next program. MAINBIB1, MAINBIB2 and VERTCOL are its libraries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/tokens.h"
#include "indexbuilder/state.h"
#include "platform/program.h"

namespace indexbuilder {

// What the four builds do differently.
struct Build {
    enum class End { Qazm1, Qazwum, Qazp, Qaz };
    enum class TokenTest { Filevorh, FindFirst };

    std::string_view name;
    bool escape_ends_index;            // Esc during a build ends the current index
    bool beep_before_list;             // one beep before the index directories are listed
    TokenTest token_test;              // how "Quarn.QZ1" is looked for
    indexengine::EntryLayer layer;     // the engine's entry layer linked in
    End end;
    std::string_view launcher;         // the launcher's name as this build starts it
};

extern const Build kQAZM1;   // Esc; no beep; older entry layer; Zobl.exe, Gorv.exe or DOS
extern const Build kQAZWUM;  // Esc; no beep; older entry layer; WUM.exe always
extern const Build kQAZP;    // beep; zobl.exe always
extern const Build kQAZ;     // beep; ZELB.exe through START.QZ1, or zobl.exe in exit mode DOS

using formats::kExitModeFile;
using formats::kLaunchToken;
using formats::kReturnToken;
inline constexpr std::string_view kLimitFile = "idx.max";
inline constexpr int kMaxIndexes = 50;

// The whole program for one build; the command-line words are its arguments.
void QAZM1(const std::vector<std::string>& args, const Build& build);
// The program as a program main, for the terminal runner and the tests.
platform::ProgramMain program(const Build& build);

// ---- start-up pieces -------------------------------------------------------------------
// The error trap: the run-time error box; "N" repeats the failed operation, any other answer
// closes the open index files through the engine and ends the program (no next program).
void install_error_trap();
// Closes every index file the engine has open (its cached blocks and header written).
void close_index_files();

// ---- index directories and the index list ------------------------------------------------
// Path of index file f of index d from the data path and the mask path; nothing for a number
// outside 1 to 99.
std::optional<std::string> IDXPATH(int d, int f);
// Lists the index directories (at most 50); elements 1 to n of `list` (51 elements) get the
// blank-padded 8.3 name and the 100 descriptor bytes. Returns n; status is not changed.
int IDXLIST(std::vector<std::string>& list, std::string& status);
// The 100 key-descriptor bytes of an index file (from byte 24); status "!OK" and desc 100
// blanks when the file cannot be opened (the DOS error of the open in *open_err, 0 when it opened).
void IDXKEYEXPR(std::string_view path, std::string& desc, std::string& status, std::int16_t* open_err = nullptr);
// Whether an index file was left unfinished: it carries the being-built mark, or holds less than
// a header (its creation was cut short). False when it cannot be opened.
bool IDXUNFINISHED(std::string_view path);

// ---- the build of one index ---------------------------------------------------------------
// The upper-case table: a-z, ü, ä, ö to A-Z, Ü, Ä, Ö; every other byte itself.
std::string KEYFOLD();
// The key-count limit from idx.max (created with 250000 when missing; a limit that is not a
// whole number of at least 1, or not a number, reported and 250000 used).
void IDXMAXREAD();
// The read buffer's size in 16-bit words (0 when 10 records do not fit the free memory).
void IXBMEMCHK(long& words, std::int64_t size);

// The key fields of an index, from its 100 descriptor bytes.
struct KeyPlan {
    struct Field {
        int length = 0;
        int start = 0;   // counted from 1 over the whole record
        bool right = false;
    };
    int count = 0;       // F
    bool skip_blank = false;
    std::vector<Field> fields;
    int keylen = 0;      // sum of the field lengths
};
KeyPlan key_plan(std::string_view desc);
// Why a descriptor cannot be used (the message box text), or empty when it can.
std::string key_plan_fault(const KeyPlan& plan);
// Cuts the key of a record into key (plan.keylen bytes): false when the record gets no key.
bool record_key(const KeyPlan& plan, std::string_view record, std::string_view keyfold, std::string& key);

// Brings index d up to date from record `first` on; status "OK" or "!OK".
void IDXBUILD(std::string_view datapath, double first, int d, std::int64_t size, std::string& status);

}  // namespace indexbuilder
