// Memory as the programs see it: the bytes free for arrays (what the buffer sizing rules read),
// and DOS memory outside the program, from which the index engine takes its work area and block
// buffers after a program has given memory back (SETMEM). When a run ends, DOS takes back what
// the program held: the blocks it allocated and the memory it gave back return to their places.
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

    // Bytes available for dynamic arrays (FRE(-1)). Buffers the programs size from it do not
    // lower it; memory given back to DOS with setmem does.
    long array_free() const { return array_free_; }
    void set_array_free(long b) { array_free_ = b; }

    // Gives `bytes` of the program's memory back to DOS (a positive amount; at most what the
    // program has free) or takes it back from the DOS pool (a negative one; at most what the pool
    // has free). Returns the DOS pool's new free size.
    long setmem(long bytes);
    long dos_free() const { return dos_free_; }
    // DOS function 48h: `bytes` rounded up to paragraphs from the pool, zero-filled; nullptr when
    // the pool is too small. Function 49h gives the block back.
    std::uint8_t* dos_alloc(std::size_t bytes);
    bool dos_free_block(std::uint8_t* block);

    // A program run: what it had given back and allocated when it started. end_run frees the
    // blocks allocated since and takes back what setmem gave since.
    struct RunMark {
        long given = 0;
        std::uint64_t serial = 0;
    };
    RunMark begin_run() const { return RunMark{given_, serial_}; }
    void end_run(const RunMark& mark);

private:
    struct Block {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
        std::uint64_t serial = 0;
    };
    long array_free_;
    long dos_free_;
    long given_ = 0;           // net bytes given back with setmem
    std::uint64_t serial_ = 0;  // blocks allocated so far
    std::map<std::uint8_t*, Block> blocks_;
};

}  // namespace platform
