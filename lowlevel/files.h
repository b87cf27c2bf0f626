// DOS handle file routines of the library: open, create and close files by DOS handle (0 is no
// file), read and write blocks, buffers and strings at the file pointer, move records between a
// block buffer and a record string, move the file pointer by byte or record, and set a file's
// length. Results go into the arguments after the inputs. A transfer reports `done` (bytes
// moved) and `status`: 0 all moved, -1 fewer than asked (end of file, full disk, or a buffer too
// small for the count), or the DOS error code with done 0. Nothing here shows anything.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lowlevel/segment.h"

namespace lowlevel {

// ---- open, create, close -------------------------------------------------------------------
// Names are handed to DOS up to their first zero byte (or whole, without one).
// access: 0 read, 1 write, 2 both; share: 0 compatibility, 1 deny all, 2 deny writing, 3 deny
// reading, 4 deny none. Success: the handle and err 0; failure: handle 0 and the DOS error code.
void HOPEN(std::string_view name, std::int16_t access, std::int16_t share, std::uint16_t& handle,
           std::int16_t& err);
// Creates the file or truncates it to 0 bytes, open for reading and writing.
void HCREATE(std::string_view name, std::int16_t attribute, std::uint16_t& handle, std::int16_t& err);
// Closes the handle; a failure is not reported.
void HCLOSE(std::uint16_t handle);

// ---- transfers at the file pointer (a count of 0, or an empty string, changes nothing) ------
void BLKREAD(std::uint16_t handle, Segment segment, std::uint16_t offset, std::uint16_t count,
             std::uint16_t& done, std::int16_t& status);
void BLKWRITE(std::uint16_t handle, ConstSegment segment, std::uint16_t offset, std::uint16_t count,
              std::uint16_t& done, std::int16_t& status);
// The same for a buffer of the program's own memory.
void HREADBUF(std::uint16_t handle, std::span<std::uint8_t> data, std::uint16_t count, std::uint16_t& done,
              std::int16_t& status);
void HWRITEBUF(std::uint16_t handle, std::span<const std::uint8_t> data, std::uint16_t count,
               std::uint16_t& done, std::int16_t& status);
// As many bytes as the string is long, into or from its characters (its length stays).
void HREADSTR(std::uint16_t handle, std::string& text, std::uint16_t& done, std::int16_t& status);
void HWRITESTR(std::uint16_t handle, std::string_view text, std::uint16_t& done, std::int16_t& status);
// As HREADSTR with one result: 0, also when fewer bytes were read; -1 when DOS fails or the
// string is empty.
void HGETSTR(std::uint16_t handle, std::string& text, std::int16_t& err);
// As HWRITESTR with one result: 0 when every byte was written; -1 when DOS fails, the disk is
// full (a short write) or the string is empty.
void HPUTSTR(std::uint16_t handle, std::string_view text, std::int16_t& err);

// ---- record slots in a block buffer (no file access) ----------------------------------------
// Record n (from 1) of length L, L being the record string's length, occupies the L bytes from
// offset + (n - 1) * L, computed modulo 65,536. A slot that does not lie wholly in the segment
// copies nothing.
void RECGET(ConstSegment segment, std::uint16_t offset, std::uint16_t record, std::string& text);
void RECPUT(Segment segment, std::uint16_t offset, std::uint16_t record, std::string_view text);

// ---- positioning and size (offsets count from 0, positions from 1) --------------------------
// err 0, or -1 when DOS fails; handle 0 gives -1 and moves nothing.
void HSEEKABS(std::uint16_t handle, std::int32_t offset, std::int16_t& err);
// These return the new offset, or -1 when DOS refuses the move.
std::int32_t HSEEKPOS(std::uint16_t handle, std::int32_t position);
// Offset (record - 1) * length, both as unsigned 16-bit values.
std::int32_t HSEEKREC(std::uint16_t handle, std::uint16_t length, std::uint16_t record);
// From the current offset; a negative distance moves back from it.
std::int32_t HSEEKREL(std::uint16_t handle, std::int32_t distance);
std::int32_t HSEEKEND(std::uint16_t handle);
// Current offset + 1 (0 when DOS fails, and at offset 2^31 - 1, whose position does not fit).
void HTELL(std::uint16_t handle, std::int32_t& position);
// The file's size, the pointer left where it was (-1 when DOS fails).
void HSIZE(std::uint16_t handle, std::int32_t& size);
// Cuts or extends the named file (at most 64 characters) to `length` bytes: err 0, or -1 for an
// empty or longer name or any DOS failure.
void SETFLEN(std::string_view name, std::int32_t length, std::int16_t& err);

}  // namespace lowlevel
