// The expanded-memory routines of the run-merge program: a test for the manager, its version and
// free pages, allocating and releasing pages, and fixed-size elements stored and fetched by
// index through physical pages 0 and 1 of the page frame. Nothing is shown: results and the
// status byte carry every failure. Until EMSDA has found the page frame, every other routine
// does nothing and leaves status 1.
//
//   status byte: 0 success; 1 no manager (no page frame known); EMSPUT and EMSGET also 2 (element
//   size 0) and 3 (index 0); otherwise the manager's own code (83h unknown handle, 88h not enough
//   pages, 8Ah logical page out of range, ...).
//
//   element i (from 1) of a handle: bytes (i - 1) x size to i x size - 1 of its memory, which is
//   logical page offset / 16384 at offset mod 16384; it may cross into the next page.
//
//   element size argument: 0 or more a byte count (at most 16,384); -1 2 bytes, -2 4, -3 4, -4 8
//   (16-bit and 32-bit integers, single and double reals); any other value 0.
//
// EMSGESAMT, EMSRAHMEN, EMSHDLSEITEN, EMSMAP, EMSKOPIEIN, EMSKOPIEAUS, EMSSETSTAT and EMSSTATUS
// belong to the library's offer; the run-merge program does not call them.
#pragma once

#include <cstdint>
#include <span>

namespace sortmerge {

inline constexpr int kEmsPage = 16384;

// The byte count of an element size argument.
int EMSELEMLEN(int size);

// -1 when a manager is installed and its page frame known (remembered: later calls return -1 at
// once); 0 when there is none.
int EMSDA();
// The version as (major x 10 + minor) x 10: 400 for 4.0. 0 with status 1 without a page frame.
int EMSVERSION();
// Free pages; total pages (function 42h).
int EMSFREI();
int EMSGESAMT();
// The page frame segment (0 with status 1 while none is known).
std::uint16_t EMSRAHMEN();

// Allocates `pages` pages (function 43h); handle 0 when no page frame is known or the manager
// refuses.
void EMSBELEG(int pages, std::uint16_t& handle);
// Releases the handle and its pages (function 45h).
void EMSFREIGEB(std::uint16_t handle);
// The pages of the handle (function 4Ch); 0 with the manager's code for an unknown handle.
int EMSHDLSEITEN(std::uint16_t handle);
// Maps logical page `logical` (counted from 1) to physical page 0.
void EMSMAP(int logical, std::uint16_t handle);

// Stores element `index` (from 1) from the first size bytes of `source`, or fetches it into the
// first size bytes of `destination`. An element that reaches past the handle's last page is
// refused with 8Ah and nothing is copied. A buffer shorter than the size is a programming error
// (std::logic_error).
void EMSPUT(std::span<const std::uint8_t> source, int size, int index, std::uint16_t handle);
void EMSGET(std::span<std::uint8_t> destination, int size, int index, std::uint16_t handle);

// Allocates the pages that `count` elements of `size` need and copies the array into them, page
// by page through physical page 0; EMSKOPIEAUS copies such a block back into the array.
void EMSKOPIEIN(std::span<const std::uint8_t> array, int count, int size, std::uint16_t& handle);
void EMSKOPIEAUS(std::span<std::uint8_t> array, int count, int size, std::uint16_t handle);

// Pages that `count` elements of `size` need: count x size / 16384 rounded up.
int EMSSEITEN(int count, int size);

// Sets the status byte to the value's low byte; the status byte.
void EMSSETSTAT(int value);
int EMSSTATUS();

}  // namespace sortmerge
