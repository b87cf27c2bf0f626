// Memory as the programs see it: the bytes free for arrays (what the buffer sizing rules read),
// and DOS memory outside the program, from which the index engine takes its work area and block
// buffers after a program has given memory back (SETMEM).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace platform {

class Memory {
public:
    // `array_free`: setting DOS_MEM_FREE; `dos_pool`: setting DOS_MEM_POOL.
    Memory(long array_free, long dos_pool) : array_free_(array_free), dos_free_(dos_pool) {}

    // Bytes available for dynamic arrays (FRE(-1)). A fixed figure of the machine: buffers the
    // programs size from it do not lower it.
    long array_free() const { return array_free_; }
    void set_array_free(long b) { array_free_ = b; }

    // Gives `bytes` of the program's memory back to DOS (a positive amount) or takes it back (a
    // negative one). Returns the DOS pool's new free size.
    long setmem(long bytes);
    long dos_free() const { return dos_free_; }
    // DOS function 48h: `bytes` rounded up to paragraphs from the pool, zero-filled; nullptr when
    // the pool is too small. Function 49h gives the block back.
    std::uint8_t* dos_alloc(std::size_t bytes);
    bool dos_free_block(std::uint8_t* block);

private:
    long array_free_;
    long dos_free_;
    std::map<std::uint8_t*, std::pair<std::unique_ptr<std::uint8_t[]>, std::size_t>> blocks_;
};

}  // namespace platform
