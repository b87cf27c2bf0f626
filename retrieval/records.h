// Unit RBIB (data-file half): the retrieval program's own routines on data and result files
// (record layout in formats/datrec.h, end record in formats/endrec.h): appending the end record
// on a free channel, marking and unmarking a record in place through an open handle, and the
// record-by-record opening that printing reads with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace retrieval {

// Appends the end record "Fin du fichier : " + the name's last 12 characters to the file of
// record length L, as record size / L + 1 (rounded), right behind the last whole record. The
// file is opened on a free channel as a fixed-record file (created when missing) and closed.
void ENDSATZ(std::string_view name, std::int32_t L);
// The same with the text "Fin du fichier: ", written as record size / L, into the last record
// slot the file already has (the compaction has set its length to the records kept plus one).
void ENDSATZ2(std::string_view name, std::int32_t L);

// Marks record `recordnumber` (from 1) of the open handle in place: the first character of
// `record` (the caller's copy of the whole record) becomes byte 251, and its first L characters
// are written at (recordnumber - 1) x L. Returns 0, or the error word of the seek or the write
// (a DOS error code, -1 for a short write); the caller's copy carries the new mark either way.
std::int16_t MARKSATZ(std::int32_t recordnumber, std::uint16_t handle, std::int32_t L, std::string& record);
// The same with a blank as the first character (unmarks).
std::int16_t MARKLOESCH(std::int32_t recordnumber, std::uint16_t handle, std::int32_t L, std::string& record);

// Opens a data file record by record on the channel: the existence test first ("ABBRUCH" ends
// with that status); a missing file is offered for creation in a menu titled name + " FEHLT"
// (" 1  Neu anlegen    " gives the status "DATEI ANLEGEN" and creates it, " 2    Abbrechen    "
// or Escape "ABBRUCH" and opens nothing). Shared when the network flag is on and the extension
// is not "SUC". The record buffer is laid out as 2, 6, 6, 6 and L - 20 bytes. status is
// "VORHANDEN" or "DATEI ANLEGEN" when the file was opened.
void DATOPEN(std::int16_t channel, std::string_view name, std::int32_t L, std::string& status);
// Reads record `recordnumber` of the channel into its record buffer.
void SATZHOLEN(std::int16_t channel, std::int32_t recordnumber);

}  // namespace retrieval
