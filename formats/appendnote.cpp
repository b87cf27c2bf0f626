#include "formats/appendnote.h"

#include "formats/text.h"

namespace formats {

namespace {

using platform::DosErr;
using platform::DosFs;

constexpr std::string_view kMagic = "ANHANG\x1A\x01";
constexpr std::string_view kMagicWithId = "ANHANG\x1A\x02";
constexpr std::size_t kIdBytes = 16;
static_assert(kAppendNoteBytes == 8 + 12 + 4 + 4 + kIdBytes + 4);
constexpr std::string_view kTrailer = "ENDE";
constexpr std::size_t kNameBytes = 12;
constexpr std::size_t kFixedBytes = 8 + kNameBytes + 4 + 4;
constexpr std::uint32_t kMaxNoteBytes = 1 << 20;  // far beyond any record length

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t get32(std::string_view in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(in[at + static_cast<std::size_t>(i)]);
    return v;
}

void put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t get64(std::string_view in, std::size_t at) {
    return get32(in, at) | static_cast<std::uint64_t>(get32(in, at + 4)) << 32;
}

// Whether the file found now is the one a note was written for. A disk put in again may come
// back under another host device number: a file on the note's own device (as found now) with
// the same file number is then still the one.
bool same_file(const platform::FileId& noted, const platform::FileId& now, std::uint64_t note_device) {
    if (noted == now) return true;
    return noted.device != note_device && now.device == note_device && now.inode == noted.inode;
}

bool write_whole(DosFs& fs, std::uint16_t h, std::string_view bytes) {
    const DosFs::Transfer t = fs.write(h, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return t.err == DosErr::None && t.done == bytes.size();
}

// The note's bytes, read through a handle; nothing when it is not one whole note.
std::optional<AppendNote> read_note(DosFs& fs, std::uint16_t h) {
    const DosFs::Position size = fs.size(h);
    if (size.err != DosErr::None || size.offset <= 0 || size.offset > kMaxNoteBytes) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size.offset), '\0');
    const DosFs::Transfer t = fs.read(h, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (t.err != DosErr::None || t.done != bytes.size()) return std::nullopt;
    return read_append_note(bytes);
}

// A note is emptied while it is still held, so that no other program can take it for an
// unfinished append between its close and its removal.
void empty_note(DosFs& fs, std::uint16_t h) {
    if (fs.seek(h, 0, 0).err == DosErr::None) fs.write(h, nullptr, 0);
}

// Cuts the data file back to what it was before the append. false when it could not be done
// now (the file is in use, or a write failed): the note then stays.
bool undo_append(DosFs& fs, const std::string& path, const AppendNote& note) {
    const DosFs::Opened o = fs.open(path, 2, 0);
    if (o.err == DosErr::FileNotFound || o.err == DosErr::PathNotFound) return true;  // nothing to undo
    if (o.err != DosErr::None) return false;
    const DosFs::Position size = fs.size(o.handle);
    bool ok = size.err == DosErr::None;
    const std::int64_t untouched = static_cast<std::int64_t>(note.old_length) - static_cast<std::int64_t>(note.old_end_record.size());
    if (ok && size.offset >= untouched) {
        ok = fs.seek(o.handle, note.old_length, 0).err == DosErr::None && fs.write(o.handle, nullptr, 0).err == DosErr::None;
        if (ok && !note.old_end_record.empty())
            ok = fs.seek(o.handle, untouched, 0).err == DosErr::None && write_whole(fs, o.handle, note.old_end_record);
    }
    ok = fs.close(o.handle) == DosErr::None && ok;
    return ok;
}

}  // namespace

std::string write_append_note(const AppendNote& note) {
    std::string out(note.file ? kMagicWithId : kMagic);
    std::string name = note.name.substr(0, kNameBytes);
    name.resize(kNameBytes, ' ');
    out += name;
    put32(out, note.old_length);
    put32(out, note.reclen);
    if (note.file) {
        put64(out, note.file->device);
        put64(out, note.file->inode);
    }
    out += note.old_end_record;
    out += kTrailer;
    return out;
}

std::optional<AppendNote> read_append_note(std::string_view bytes) {
    if (bytes.size() < kFixedBytes + kTrailer.size()) return std::nullopt;
    const bool with_id = bytes.substr(0, kMagic.size()) == kMagicWithId;
    if (!with_id && bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    const std::size_t fixed = kFixedBytes + (with_id ? kIdBytes : 0);
    AppendNote n;
    n.name = std::string(bytes.substr(kMagic.size(), kNameBytes));
    // The name of a file beside the note, never a path that leads elsewhere.
    if (!DosFs::valid_83(DosFs::trim_component(n.name))) return std::nullopt;
    n.old_length = get32(bytes, kMagic.size() + kNameBytes);
    n.reclen = get32(bytes, kMagic.size() + kNameBytes + 4);
    const std::size_t end_bytes = n.old_length > 0 ? n.reclen : 0;
    if (n.reclen == 0 || n.old_length < end_bytes || bytes.size() != fixed + end_bytes + kTrailer.size() ||
        bytes.substr(fixed + end_bytes) != kTrailer)
        return std::nullopt;
    if (with_id) n.file = platform::FileId{get64(bytes, kFixedBytes), get64(bytes, kFixedBytes + 8)};
    n.old_end_record = std::string(bytes.substr(fixed, end_bytes));
    return n;
}

void settle_appends_beside(DosFs& fs, std::string_view path) {
    platform::FindState found;
    const std::string dir(directory_of(path));
    if (fs.find_first(dir + std::string(kAppendNotePattern), 0, found) != DosErr::None) return;
    bool removed = false;
    for (const platform::FindEntry& e : found.entries) {
        const std::string note_path = dir + e.name;
        // Denying everything to others: a note its writer (or another settler) holds is not free.
        const DosFs::Opened o = fs.open(note_path, 2, 1);
        if (o.err != DosErr::None) continue;
        const std::optional<AppendNote> note = read_note(fs, o.handle);
        bool stale = !note;
        if (note && note->file) {
            // Written for another file than the one of that name now: it stands for nothing.
            const std::optional<platform::FileId> now = fs.file_id(dir + note->name);
            const std::optional<platform::FileId> self = fs.file_id(o.handle);
            stale = now && self && !same_file(*note->file, *now, self->device);
        }
        const bool settled = stale || undo_append(fs, dir + note->name, *note);
        if (settled) empty_note(fs, o.handle);
        fs.close(o.handle);  // a file cut back is on the disk (its close) before its note goes
        if (settled) removed = fs.remove(note_path) == DosErr::None || removed;
    }
    // A removed note must not come back after a power cut to cut a later append.
    if (removed) fs.sync_folder(path);
}

AppendGuard::~AppendGuard() {
    if (fs_ && handle_) fs_->close(handle_);  // the note stays for the next program
}

bool AppendGuard::begin(DosFs& fs, std::string_view path, const AppendNote& note) {
    AppendNote n = note;
    // The name as DOS takes it (a longer name or extension cut to 8.3), which settling opens.
    const DosFs::Resolved resolved = fs.resolve(path);
    const std::string_view full = resolved.err == DosErr::None ? std::string_view(resolved.dos) : path;
    const std::string_view file = full.substr(directory_of(full).size());
    n.name = pad_83(file).value_or(std::string(file));
    n.file = fs.file_id(full);
    std::string name;
    const DosFs::Opened o = fs.create_numbered(path, "~APP", "JNL", name);
    if (o.err != DosErr::None) return false;
    // The note, and its name in the folder, on the disk before the data file's first byte.
    if (!write_whole(fs, o.handle, write_append_note(n)) || fs.sync(o.handle) != DosErr::None) {
        fs.close(o.handle);
        fs.remove(name);
        return false;
    }
    fs_ = &fs;
    data_path_ = std::string(full);
    path_ = name;
    handle_ = o.handle;
    return true;
}

bool AppendGuard::done() {
    if (!fs_ || !handle_) return true;
    // The data file whole on the disk before its note goes, and the note gone on the disk (the
    // folder) before the writer reports the append done.
    if (fs_->sync_file(data_path_) != DosErr::None && fs_->file_id(data_path_))
        return false;  // the note stays (held until the guard goes), so done() may be tried again
    empty_note(*fs_, handle_);
    fs_->close(handle_);
    handle_ = 0;
    fs_->remove(path_);
    fs_->sync_folder(path_);
    return true;
}

}  // namespace formats
