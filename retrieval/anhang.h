// Unit RCF (annex menu): what F7 of the hit list offers: the menu ANHANGMENU and the dispatch of
// its answers; the export of the result file's records (all or the marked ones) into a new or
// existing data file (SATZEXPORT with the file-name dialog NAMEINGABE and the question
// UEBERSCHR); the deletion of the marked records from the result file and, in variant 5, of the
// records holding a search term from the source file (the compaction UMKOPIE, guarded by the
// index test and the password box PASSWORT); and the printing of the result file.
// Files are never rewritten in place: a new copy beside the file takes its place in one step, so
// a failure, a full disk or a kill leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace retrieval {

struct HitList;

// The deletion password: the setting, and its value when the setting is missing or empty.
inline constexpr std::string_view kPasswordSetting = "DOS_DELETE_PASSWORD";
inline constexpr std::string_view kDeliveredPassword = "XOV";

// The menu's lines 1 to 11 (index 0 unused) and their marks (1: a separator rule): line 6 is the
// source deletion in variant 5 and a rule in the others; lines 7 and 8 are rules unless the
// mode word is "RF", which no variant sets.
std::vector<std::string> annex_lines(int variant);
std::vector<std::int16_t> annex_marks(int variant, std::string_view mode);

// The menu at column 35, row 10; the bar starts on line `choice` (a number as text). choice out:
// the chosen line as text with a leading blank (" 1" to " 11"), or "esc". `locationflag` is not
// read.
void ANHANGMENU(std::string& choice, std::int16_t locationflag, std::string_view mode);

// The file-name dialog at `position` (row and column, two digits each): the name (12 characters,
// else reset to "        .   " with every position open) edited through the template; a name or
// extension left blank, or a name that is no DOS name (a blank before or inside it), is asked
// again. result "NEU" (no such file in drive:dir), "ALT" (it exists:
// "fichier existe déjà " shown for a second), "f5" (Escape) or "ABBRUCH" (the drive dialog was
// given up).
void NAMEINGABE(std::string_view drive, std::string_view dir, std::string& name, std::string_view templ,
                std::string& result, std::string_view position);

// What to do with an existing target: "UEBERSCHREIBEN", "NEUE WAHL", "ANHAENGEN" or "ABBRUCH"
// (also for Escape).
void UEBERSCHR(std::string_view name, std::string& result);

// Copies the result file's records (all, or with `marked` only the marked ones, written
// unmarked) into a data file of the data directory named by the user, with the data file's
// extension. A new or overwritten target is written beside and put in place when complete; an
// append first requires the target to end in a whole end record and is cut back to the old file
// on a failure. The data file, the source of the search and the result file themselves are
// refused as targets, and so is a target the write guard refuses. status "OK", "f5" (given up
// in a dialog) or "ABBRUCH" (no memory, or the copy failed: "Traitement abandonnée" shown).
// `mode` is not read; `count` is the result file's record count.
void SATZEXPORT(bool marked, std::string_view mode, std::string_view resultpath, char datadrive, std::string_view datadir,
                std::string_view extension, std::int32_t reclen, std::int64_t count, std::string& status);

// Rewrites the file without the records that go: in mark mode the marked ones, in term mode
// (`termmode`) those whose data part holds a term of the last search anywhere. The file is held
// open without sharing for the whole run; the records kept and a new end record go into a file
// beside it, which then takes its place. count in: the records to read; out: the records kept
// (unchanged on a failure). status "OK" or "ABBRUCH" (no memory: nothing touched; or the copy
// failed: "Traitement abandonnée" shown, the file as it was).
void UMKOPIE(std::string_view path, std::int32_t reclen, std::int64_t& count, std::string& status, bool termmode);

// The password box: up to 12 characters, each echoed as byte 1; the answer upper-cased (a-z).
// false, with an empty answer, when it was left with Escape.
bool PASSWORT(std::string& result);

// Whether the answer is the deletion password (compared in upper case, at most 12 characters).
// Both the answer and the password's copy are wiped before it returns.
bool password_accepted(std::string& answer);

// F7 of the hit list: the menu and its answer.
void annex_action(HitList& list);

}  // namespace retrieval
