// The software-interrupt routine of the rearrangement and sort programs: INTCALL carries out the
// DOS and BIOS services these programs ask for with byte-wide register values, and turns a DOS
// critical error (drive not ready, write protection) into an error code instead of the DOS
// prompt. IDOSSUB clears an argument set. The services served are the ones the programs use:
//
//   | INT | AH  | service                       | in                        | out                    |
//   |-----|-----|-------------------------------|---------------------------|------------------------|
//   | 21h | 19h | current drive                 |                           | AL drive (0 = A)       |
//   | 21h | 1Ah | set the transfer area         | DX buffer (43 bytes)      |                        |
//   | 21h | 4Eh | find first                    | DX path, CX attribute mask| AL 0 or the DOS error  |
//   | 21h | 4Fh | find next                     |                           | AL 0 or the DOS error  |
//   | 10h | 03h | cursor position and shape     | BH page                   | DH DL row, column; CH CL scan lines |
//   | 10h | 06h | scroll a window up            | AL lines (0 clears), BH attribute of the new lines, CH CL top left, DH DL bottom right (from 0) | |
//   | 10h | 07h | scroll a window down          | as 06h                    |                        |
//   | 10h | 0Fh | video mode                    |                           | AL mode (3, or 7 monochrome), AH columns, BH page |
//   | 17h | 02h | printer status                | DX printer (0 = LPT1)     | AH status (90h ready)  |
//
// Any other pair is a programming error (std::logic_error). DX names a buffer by the 16-bit
// handle that buffer_handle() gives for it; a path ends at its first zero byte. Find first fills
// the transfer area as DOS does: byte 21 the attribute, 22-23 the time, 24-25 the date (DOS
// packed forms), 26-29 the size (low byte first), 30-42 the name ended by a zero byte (offsets
// from 0); the search itself is kept with the transfer area, as DOS keeps it in bytes 0-20.
#pragma once

#include <cstdint>
#include <string>

namespace rearrange {

// The argument set: the error code (255 when no critical error occurred, else the critical-error
// code 0 to 12), the interrupt number, and the registers. Only the low byte of each register is
// read and written back.
struct IntArgs {
    std::int16_t err = 255;
    std::int16_t intno = 0;
    std::int16_t ah = 0, al = 0, bh = 0, bl = 0, ch = 0, cl = 0, dh = 0, dl = 0;
};

// Issues the interrupt. The callers preset err to 255. A critical error during a DOS call sets
// err to its code and leaves the registers as they were; any other DOS error comes back in AL.
void INTCALL(IntArgs& args);

// err 255, the other nine 0.
void IDOSSUB(IntArgs& args);

// The 16-bit handle that names `buffer` in DX (the same for the same string until it is
// released). Like an address, it is good while the string lives.
std::uint16_t buffer_handle(std::string& buffer);
// Frees the buffer's handle for another buffer; a transfer area released ends its search.
void release_buffer(std::string& buffer);

// Names a buffer for as long as this object lives.
class NamedBuffer {
public:
    explicit NamedBuffer(std::string& buffer) : buffer_(buffer), handle_(buffer_handle(buffer)) {}
    ~NamedBuffer() { release_buffer(buffer_); }
    NamedBuffer(const NamedBuffer&) = delete;
    NamedBuffer& operator=(const NamedBuffer&) = delete;
    // DH and DL set to the handle.
    void into_dx(IntArgs& args) const {
        args.dh = static_cast<std::int16_t>(handle_ >> 8);
        args.dl = static_cast<std::int16_t>(handle_ & 0xFF);
    }

private:
    std::string& buffer_;
    std::uint16_t handle_;
};

// A cleared argument set (IDOSSUB) for function `ah` of interrupt `intno`.
IntArgs service(std::int16_t intno, std::int16_t ah);
// DOS function 1Ah: the buffer becomes the transfer area of the directory searches.
void set_transfer_area(const NamedBuffer& area);

// Size of the DOS transfer area of a directory search.
inline constexpr std::size_t kTransferArea = 43;

}  // namespace rearrange
