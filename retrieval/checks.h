// Unit RBIB3 (small routines): the current directory of a drive VERZHOLEN, the date check
// DATUMTEST, closing a channel before reuse DATEIFREI, opening a text file after its existence
// test TEXTOPEN, and the missing-file menu texts MELDTEXTE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace retrieval {

// directory: "\" + the drive's current directory + "\" ("\" for the root); status "OK", or
// "ABBRUCH" without a word when no file can be created on the drive (the directory is then left
// as it was). An empty drive text means the current drive.
void VERZHOLEN(std::string_view drive, std::string& directory, std::string& status);

// valid -1 when the date DD-MM-YYYY (day in characters 1-2, month in 4-5, the year in the last
// four; the characters between play no part) is a real calendar date of the years 1900 to
// 9999, else 0.
void DATUMTEST(std::string_view date, std::int16_t& valid);

// Closes the channel; one that is not open is no error.
void DATEIFREI(std::int16_t channel);

// The existence test (DATEITEST) of the path, then, with "VORHANDEN", the file opened for
// reading line by line on the channel; with "NICHT VORHANDEN" or "ABBRUCH" nothing is opened.
void TEXTOPEN(std::int16_t channel, std::string_view path, std::string& status);

// Sets elements 1 to 3 of the missing-file menu items in the program state.
void MELDTEXTE();

}  // namespace retrieval
