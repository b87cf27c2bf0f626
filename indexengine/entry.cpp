// The entry points and the slot table: open, create and close of index files, and the two entry
// layers that turn the engine's result codes into the numbers their callers see.
#include "indexengine/engine.h"
#include "platform/machine.h"

namespace indexengine {

std::string_view idxerr_text(int number) {
    switch (number) {
        case idxerr::Done: return "done";
        case idxerr::NotOpened: return "file not opened";
        case idxerr::AccessOld: return "bad mode";
        case idxerr::CloseFailed: return "DOS close failed";
        case idxerr::NotCreated: return "file not created, or its first two blocks not written";
        case idxerr::ShortHeader: return "header shorter than 162 bytes";
        case idxerr::NoSlot: return "no free slot";
        case idxerr::BadHandle: return "bad handle";
        case idxerr::NotIndex: return "not an index file";
        case idxerr::KeyTooLong: return "key length above 250 at creation";
        case idxerr::NotFound: return "key not found";
        case idxerr::NoEntry: return "no such entry";
        case idxerr::Duplicate: return "duplicate key in a unique index";
        case idxerr::KeyLenBad: return "key length below 1 at creation";
        case idxerr::NoMemory: return "no memory for the work area";
        case idxerr::IoError: return "read or write error on the index file";
        case idxerr::FileNumber: return "index file number above 99";
        case idxerr::BadOp: return "bad mode, operation or record number";
        default: return "";
    }
}

void IndexEngine::reset(Slot& s) {
    s.depth = 0;
    s.cursor = false;
    s.failed = false;
    s.marked = false;
    s.header_due = false;
    s.taken.clear();
}

bool IndexEngine::open_in_a_slot(std::string_view name) const {
    auto& fs = platform::machine().fs();
    const auto id = fs.file_id(name);
    if (!id) return false;
    for (int s = 1; s < kSlots; ++s)
        if (slots_[s].open() && fs.file_id(static_cast<std::uint16_t>(handle_of(s))) == id) return true;
    return false;
}

// The header at the file's current position, checked against the file's size: 0, else
// idxerr::ShortHeader or idxerr::NotIndex.
int IndexEngine::read_header(int h, std::array<std::uint8_t, kHeadSize>& hd) {
    if (IXDREAD(h, hd.data(), kHeadSize) != static_cast<long>(kHeadSize)) return idxerr::ShortHeader;
    const auto size = platform::machine().fs().size(static_cast<std::uint16_t>(h));
    if (size.err != platform::DosErr::None || header_fault(hd.data(), static_cast<std::uint64_t>(size.offset)))
        return idxerr::NotIndex;
    return 0;
}

int IndexEngine::free_slot() const {
    for (int s = 1; s < kSlots; ++s)
        if (!slots_[s].open()) return s;
    return -1;
}

// ---- file operations ---------------------------------------------------------------------

namespace {
std::string engine_name(std::string_view name) { return std::string(name.substr(0, 80)); }
}  // namespace

int IndexEngine::IXFOPEN(std::string_view name, int access, int sharing) {
    if (!work_ && IXMEMINIT() < 0) return -idxerr::NoMemory;
    if (!cache_up_) IXCACHEINIT();
    const int s = free_slot();
    if (s < 0) return -idxerr::NoSlot;
    if (open_in_a_slot(engine_name(name))) {
        // Two slots over one file would each keep their own blocks and header: refused as DOS
        // refuses a file in use.
        dos_err_ = platform::code(platform::DosErr::SharingViolation);
        return -idxerr::NotOpened;
    }
    const int h = IXDOPEN(engine_name(name), access | sharing);
    if (h < 0) return -idxerr::NotOpened;
    std::array<std::uint8_t, kHeadSize> hd{};
    if (const int fault = read_header(h, hd); fault != 0) {
        IXDCLOSE(h);
        return -fault;
    }
    Slot& sl = slots_[s];
    reset(sl);
    sl.head = hd;
    put16(sl.head.data() + head::Handle, static_cast<std::uint16_t>(h));
    put16(sl.head.data() + head::Exclusive, (sharing == 0x00 || sharing == 0x10) ? 1 : 0);
    put16(sl.head.data() + head::Dirty, 0);
    if (sl.exclusive()) use_disk_cache(h);
    return s;
}

// An existing file is rewritten in place rather than cut to nothing first, so that at every
// moment it holds a header that opens or is marked (a killed creation never loses the header an
// index is defined by): the new header, marked, goes first, the empty root second, and the file
// is cut to its two blocks last. A file shorter than two blocks gets its root block first.
int IndexEngine::IXFCREATE(std::string_view name, int keylen, bool unique, std::string_view keydesc) {
    if (!work_ && IXMEMINIT() < 0) return -idxerr::NoMemory;
    if (!cache_up_) IXCACHEINIT();
    const int s = free_slot();
    if (s < 0) return -idxerr::NoSlot;
    const std::string file = engine_name(name);
    if (open_in_a_slot(file)) return -idxerr::NotCreated;  // never cut under a slot
    dos_err_ = 0;
    int h = IXDOPEN(file, 2);
    std::int64_t size = 0;
    if (h >= 0) {
        const auto sz = platform::machine().fs().size(static_cast<std::uint16_t>(h));
        size = sz.err == platform::DosErr::None ? sz.offset : 0;
    } else if (dos_err_ == platform::code(platform::DosErr::FileNotFound)) {
        h = IXDCREATE(file);
    }
    if (h < 0) return -idxerr::NotCreated;
    Slot& sl = slots_[s];
    reset(sl);
    make_header(sl.head.data(), keylen, unique, keydesc.substr(0, kDescSize), static_cast<std::uint16_t>(h),
                static_cast<std::uint16_t>(cache_count_));
    // Block 0 in buffer A, block 1 in buffer B. A new file is being built until its close.
    std::memset(A(), 0, 2 * kBlock);
    std::memcpy(A(), sl.head.data(), kHeadSize);
    A()[head::Building] = kBuildingMark;
    sl.marked = true;
    const auto put = [&](std::uint32_t pos) { return put_bytes(s, pos, A() + pos, kBlock); };
    const bool root_first = size > 0 && size < 2 * kBlock;
    bool ok = root_first ? put(kBlock) && put(0) : put(0) && put(kBlock);
    if (ok && size > 2 * kBlock) ok = IXDWRITE(h, A(), 0) == 0;  // the file pointer is at 8192: cut there
    if (!ok) {
        IXDCLOSE(h);
        put16(sl.head.data() + head::Handle, 0);
        return -idxerr::NotCreated;
    }
    put16(sl.head.data() + head::Exclusive, 1);
    use_disk_cache(h);
    return s;
}

int IndexEngine::IXFCLOSE(int slot) {
    if (!slot_open(slot)) return -idxerr::BadHandle;
    IXFLUSH(slot);
    const int h = handle_of(slot);
    int result = 0;
    if (IXDCLOSE(h) < 0) {
        // The slot stays open for another try, unless DOS has given the handle up all the same.
        if (platform::machine().fs().is_open(static_cast<std::uint16_t>(h))) return -idxerr::CloseFailed;
        result = -idxerr::CloseFailed;
    }
    put16(slots_[slot].head.data() + head::Handle, 0);
    reset(slots_[slot]);
    for (int s = 1; s < kSlots; ++s)
        if (slots_[s].open()) return result;
    IXCACHEDROP();
    IXMEMFREE();
    return result;
}

// A slot that other programs may change at the same time reads the header afresh before each
// operation, keeping its own in-memory fields.
void IndexEngine::refresh_shared_header(int slot) {
    Slot& sl = slots_[slot];
    const int h = handle_of(slot);
    std::array<std::uint8_t, kHeadSize> hd{};
    if (!direct_seek(h, 0) || read_header(h, hd) != 0) {
        io_error_ = true;
        return;
    }
    for (std::size_t off : {head::Handle, head::Exclusive, head::Dirty})
        std::memcpy(hd.data() + off, sl.head.data() + off, 2);
    sl.head = hd;
}

// A shared slot locks its whole file for the length of one operation, so that two writers
// never interleave inside a tree, and reads the header afresh under the lock.
bool IndexEngine::begin_op(int slot) {
    io_error_ = false;
    changed_ = false;
    if (!slot_open(slot) || slots_[slot].exclusive()) return true;
    slots_[slot].marked = false;
    slots_[slot].header_due = false;
    if (platform::machine().fs().lock_region(static_cast<std::uint16_t>(handle_of(slot)), 0, 0xFFFFFFFFu, true, true) !=
        platform::DosErr::None) {
        io_error_ = true;
        return false;
    }
    locked_slot_ = slot;
    refresh_shared_header(slot);
    return !io_error_;
}

// A failure after a change fails the slot. A shared slot that met none writes its header now,
// after the operation's blocks (which also takes its mark away), or the mark alone.
void IndexEngine::end_op(int slot) {
    if (!slot_open(slot)) return;
    Slot& s = slots_[slot];
    if (io_error_ && changed_) s.failed = true;
    if (!s.exclusive()) settle(slot, s.header_due);
    s.header_due = false;
    if (locked_slot_ == slot) {
        platform::machine().fs().lock_region(static_cast<std::uint16_t>(handle_of(slot)), 0, 0xFFFFFFFFu, false);
        locked_slot_ = 0;
    }
}

// An insert or a delete on an open slot, as the number its caller sees: 130 on a failed slot and
// after any read or write error.
int IndexEngine::change(int slot, Tree op, std::string_view key, std::uint32_t recno) {
    if (slots_[slot].failed) return idxerr::IoError;
    int code = 0;
    if (begin_op(slot)) code = -(this->*op)(slot, key, recno);
    end_op(slot);
    return io_error_ ? idxerr::IoError : code;
}

// ---- entry points ------------------------------------------------------------------------

void IndexEngine::IDXOPEN(std::int16_t& handle, std::int16_t& err, std::string_view name, std::int16_t,
                          std::int16_t& unique, std::string_view keydesc, std::int16_t& keylen, std::int16_t,
                          std::int16_t mode) {
    const bool older = layer_ == EntryLayer::Older;
    const int action = mode & 3;
    if (action == 3) {
        err = static_cast<std::int16_t>(older ? idxerr::AccessOld : idxerr::BadOp);
        return;
    }
    if (action != 2) {
        const int sharing = (mode & 0x01) ? 0x10 : (mode & 0x20) ? 0x20 : (mode & 0x10) ? 0x40 : 0x00;
        dos_err_ = 0;
        const int r = IXFOPEN(name, 2, sharing);
        if (r > 0) {
            const HeadView h = slots_[r].hv();
            handle = static_cast<std::int16_t>(r);
            keylen = static_cast<std::int16_t>(h.K());
            unique = h.duplicates() ? 0 : 1;
            err = 0;
            return;
        }
        // Mode 1 creates the file only when it does not exist; it never truncates one it could
        // not open.
        const bool missing = r == -idxerr::NotOpened && dos_err_ == platform::code(platform::DosErr::FileNotFound);
        if (action == 0 || !missing) {
            err = static_cast<std::int16_t>(older ? idxerr::NotOpened : -r);
            return;
        }
    }
    int code = 0;
    if (keylen > kMaxKeyLen) {
        code = idxerr::KeyTooLong;
    } else if (keylen < 1) {
        code = idxerr::KeyLenBad;
    } else {
        const int r = IXFCREATE(name, keylen, unique != 0, keydesc);
        if (r > 0) {
            handle = static_cast<std::int16_t>(r);
            err = 0;
            return;
        }
        code = -r;
    }
    if (older) {
        code = idxerr::NotCreated;
        handle = 0;
    }
    err = static_cast<std::int16_t>(code);
}

void IndexEngine::IDXCLOSE(std::int16_t handle, std::int16_t& err) {
    const bool older = layer_ == EntryLayer::Older;
    if (!slot_open(handle)) {
        err = static_cast<std::int16_t>(older ? 0 : idxerr::BadHandle);
        return;
    }
    io_error_ = false;
    const bool close_failed = IXFCLOSE(handle) == -idxerr::CloseFailed;
    // A slot that stays open says 14, so that its caller may try again; a failed slot's close
    // says 130 once the slot is free.
    if (older)
        err = static_cast<std::int16_t>(close_failed || io_error_ ? idxerr::IoError : 0);
    else if (close_failed && (slot_open(handle) || !io_error_))
        err = idxerr::CloseFailed;
    else
        err = static_cast<std::int16_t>(io_error_ ? idxerr::IoError : 0);
}

void IndexEngine::IDXINSERT(std::int16_t handle, std::int16_t& err, std::string_view key, std::int32_t recno) {
    const bool older = layer_ == EntryLayer::Older;
    int code = 0;
    if (!slot_open(handle)) {
        code = idxerr::BadHandle;
    } else if (recno == 0) {
        code = idxerr::BadOp;  // record numbers start at 1: 0 marks an empty entry
    } else {
        code = change(handle, &IndexEngine::BTINSERT, key, static_cast<std::uint32_t>(recno));
    }
    if (older && code != 0 && code != idxerr::Duplicate && code != idxerr::IoError) code = idxerr::NotIndex;
    err = static_cast<std::int16_t>(code);
}

void IndexEngine::IDXSEEK(std::int16_t handle, std::int16_t& err, std::string& key, std::int32_t& recno,
                          std::int16_t op) {
    const bool older = layer_ == EntryLayer::Older;
    if (!older && !slot_open(handle)) {
        err = idxerr::BadHandle;
        return;
    }
    // The older layer has no handle check: a slot that is not open finds nothing.
    const int slot = (handle > 0 && handle < kSlots) ? handle : 0;
    if (slot_failed(slot)) {
        err = idxerr::IoError;
        return;
    }
    const int K = slot_open(slot) ? slots_[slot].hv().K() : 0;
    int code = 0;  // set for an answer that needs no search
    int none = idxerr::NoEntry;
    Found f;
    if (begin_op(slot)) {
        switch (op) {
            case 0:
                f = BTFIND(slot, key, (!older && recno != 0) ? 1 : 2);
                none = idxerr::NotFound;
                break;
            case 3: {
                std::string next(static_cast<std::size_t>(K), '\0');
                std::memcpy(next.data(), key.data(), std::min(key.size(), next.size()));
                bool carry = true;
                for (int i = K - 1; i >= 0 && carry; --i) {
                    next[i] = static_cast<char>(static_cast<std::uint8_t>(next[i]) + 1);
                    carry = next[i] == '\0' && !older;  // the older layer does not carry
                }
                if (carry && K > 0) {
                    code = idxerr::NoEntry;  // every byte was 255: there is no greater key
                    break;
                }
                f = BTFIND(slot, next, 2);
                none = idxerr::NotFound;
                break;
            }
            case -2: f = BTFIRST(slot); break;
            case -1: f = BTPREV(slot); break;
            case 1: f = BTNEXT(slot); break;
            case 2: f = BTLAST(slot); break;
            default: code = idxerr::BadOp; break;
        }
    }
    end_op(slot);
    if (io_error_) {
        err = idxerr::IoError;
        return;
    }
    if (code != 0) {
        err = static_cast<std::int16_t>(code);
        return;
    }
    if (older) recno = static_cast<std::int32_t>(f.recno);
    if (f.recno == 0) {
        err = static_cast<std::int16_t>(none);
        return;
    }
    recno = static_cast<std::int32_t>(f.recno);
    std::memcpy(key.data(), f.key.data(), std::min(key.size(), f.key.size()));
    err = 0;
}

void IndexEngine::IDXDELETE(std::int16_t handle, std::int16_t& err, std::string_view key, std::int32_t recno) {
    const bool older = layer_ == EntryLayer::Older;
    int code = 0;
    if (!slot_open(handle)) {
        code = idxerr::BadHandle;
    } else {
        code = change(handle, &IndexEngine::BTDELETE, key, static_cast<std::uint32_t>(recno));
    }
    if (older && code != 0 && code != idxerr::IoError) code = idxerr::NotFound;
    err = static_cast<std::int16_t>(code);
}

}  // namespace indexengine
