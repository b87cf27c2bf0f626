// Unit MAINBIB2: the builder's file and text library: the existence test FILEVORH, the drive
// test DRIVECHK, the number formatter NUMFMT, the numbered error texts (FILEERRTXT for DOS
// errors, BASERRMSG for run-time errors, IXBERRMSG for engine and builder errors), the mask
// description reader DBDESCREAD, and the small text files read and written through the
// run-time system (so that their errors reach the error trap).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/mskline.h"

namespace indexbuilder {

// status "VORHANDEN" when a file matches name, else "NICHT VORHANDEN".
void FILEVORH(std::string_view name, std::string& status);

// status "OK" and directory = the drive's current directory ("\" for the root, "\DIR\"
// otherwise); "ABBRUCH" and nothing else when no file can be created there.
void DRIVECHK(std::string_view drive, std::string& directory, std::string& status);

// text formatted to width characters with the fill character (fill's first): empty or all
// blanks gives width fill characters; side "L" the text without leading blanks from the left,
// cut at width; "R" the text without outer blanks right-aligned (its last width characters
// when longer); "M" the same centred (the text itself when not shorter than width); any other
// side width fill characters.
void NUMFMT(std::string_view text, std::string& result, std::string_view side, std::string_view fill, int width);
// The "L" and "R" forms written into out (out.size() is the width); what NUMFMT and the key
// cutting share.
void numfmt_into(std::string_view text, bool right, char fill, std::span<char> out);

// A number as the system's STR$ writes it: a leading blank for a number not below 0 (" 12",
// "-3").
std::string basic_str(double value);

// The message box of kind 3 at row 17, column 10 for a DOS error code, waiting for any key.
void FILEERRTXT(int code);
// The run-time error box (kind 2, row 17, column 10, keys "NA"); the key in answer[0]. The line
// number is not shown.
void BASERRMSG(int err, int line, std::string& answer);
// The error box for engine and builder error numbers (kind 2, row 17, column 10, any key; keys
// "KA" for 102).
void IXBERRMSG(std::string_view name, int number, std::string& answer);

// Reads the first 45 lines of the mask: record length = data length + 20. status "NICHT
// VORHANDEN" when the mask is missing (nothing else done), "ALTE DATEI" when the record length
// is 0 or less; a mask that cannot be opened sounds a beep and leaves everything as it was.
void DBDESCREAD(std::string_view maskpath, long& reclen, formats::MaskFile& mask, std::string& status);

// The lines of a text file (LINE INPUT until its end), and a file written anew with the bytes;
// under the error trap. The file is written whole beside its place ("~QAZnnnn.TMP") and then
// put there, so that a kill or a full disk never leaves a piece of it (a limit of "25" in
// idx.max, say).
inline constexpr std::string_view kTemporaryStem = "QAZ";
std::vector<std::string> read_text_lines(std::string_view name);
void write_text_file(std::string_view name, std::string_view bytes);

// The guard before the builder uses a file: when it is too large for DOS (2^31 bytes or more,
// which the file layer refuses to open), the box "Datei zu groß" (kind 2, row 17, column 10, any
// key) names it and shows its real size and the largest size a file may have, then the line
// `consequence`; true then. A text file too large is read as no lines.
bool refuse_too_large(std::string_view path, std::string_view consequence);

}  // namespace indexbuilder
