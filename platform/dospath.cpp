// DOS name rules: 8.3 components, padding, cutting, upper case, wildcards, the host names DOS
// can see; and the host errno -> DOS error table.
#include <cerrno>

#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/dosfs_detail.h"

namespace platform {
namespace dosfs_detail {

namespace {
// CP437 letters with both cases in the code page: lower, upper.
constexpr std::pair<unsigned char, unsigned char> kPairs[] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
    {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
};

// Only spaces at the end are cut, so tabs or leading blanks stay and reach the character checks.
// The result is a view into the caller's characters and lives no longer than they do.
std::string_view rstrip_blanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}
}  // namespace

// The byte is compared as unsigned because a plain char may be signed, and then the table values
// from 0x80 up would not match. ASCII letters move by 32; the others go through the pair table, so
// 0x84 gives 0x8E. A byte with no partner comes back unchanged.
char upper_cp(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
    for (auto [lo, up] : kPairs)
        if (b == lo) return static_cast<char>(up);
    return c;
}

// Uses the same table from the other side: 0x8E gives 0x84.
char lower_cp(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 32);
    for (auto [lo, up] : kPairs)
        if (b == up) return static_cast<char>(lo);
    return c;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = upper_cp(c);
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = lower_cp(c);
    return out;
}

// Every byte from 128 up passes. The dot, the space, '*' and '?' do not, so callers split at the
// dot before asking, and one that allows wildcards has to test for them first.
bool name_char(unsigned char c) {
    if (c >= 128) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!': case '#': case '$': case '%': case '&': case '\'': case '(': case ')':
        case '-': case '@': case '^': case '_': case '`': case '{': case '}': case '~':
            return true;
        default:
            return false;
    }
}

// Splits at the first dot, strips blanks at the end of each half, checks all characters, and only
// then cuts to 8.3. "longfilename.text" gives the written form "longfile.tex" and the name
// "LONGFILE.TEX". An invalid component still gets both texts, so callers must look at the kind.
Component parse_component(std::string_view raw) {
    Component c;
    // The two directory entries are taken out first, because the split below would see an empty
    // name before the dot and call them invalid.
    if (raw == ".") {
        c.kind = Component::Kind::Dot;
        c.name = c.written = ".";
        return c;
    }
    if (raw == "..") {
        c.kind = Component::Kind::DotDot;
        c.name = c.written = "..";
        return c;
    }
    const std::size_t dot = raw.find('.');
    std::string_view name = rstrip_blanks(raw.substr(0, dot));
    std::string_view ext = dot == std::string_view::npos ? std::string_view{}
                                                         : rstrip_blanks(raw.substr(dot + 1));
    // A second dot lands in the extension: "A.B.C" splits into "A" and "B.C" and is bad.
    bool wild = false, bad = name.empty() || ext.find('.') != std::string_view::npos;
    for (std::string_view part : {name, ext})
        for (char ch : part) {
            // Wildcards are noted before the character test, since name_char refuses them. The
            // loop runs over the uncut halves, so a forbidden character beyond the eighth position
            // still makes the component invalid.
            if (ch == '*' || ch == '?') wild = true;
            else if (!name_char(static_cast<unsigned char>(ch))) bad = true;
        }
    name = name.substr(0, 8);
    ext = ext.substr(0, 3);
    c.written = std::string(name);
    // The dot is written only with an extension behind it, so "ABC." and "ABC" end up as the same
    // name.
    if (!ext.empty()) c.written += "." + std::string(ext);
    c.name = upper(c.written);
    // Bad outranks wild: "A+*" is Invalid although it holds a wildcard.
    c.kind = bad ? Component::Kind::Invalid : wild ? Component::Kind::Wild : Component::Kind::Name;
    return c;
}

std::array<char, 11> fcb11(std::string_view s) {
    std::array<char, 11> out;
    out.fill(' ');
    // Split at the dot, both entries would come out as eleven blanks and could not be told apart,
    // so their dots are stored as characters.
    if (s == "." || s == "..") {
        for (std::size_t i = 0; i < s.size(); ++i) out[i] = '.';
        return out;
    }
    const std::size_t dot = s.find('.');
    const std::string_view parts[2] = {s.substr(0, dot),
                                       dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1)};
    const std::size_t start[2] = {0, 8}, width[2] = {8, 3};
    for (int p = 0; p < 2; ++p) {
        for (std::size_t i = 0; i < width[p] && i < parts[p].size(); ++i) {
            // A star fills the rest of its own field only and whatever follows it there is
            // ignored: "A*B" gives the same pattern as "A*", and the extension is still read from
            // its own half.
            if (parts[p][i] == '*') {
                for (std::size_t k = i; k < width[p]; ++k) out[start[p] + k] = '?';
                break;
            }
            out[start[p] + i] = upper_cp(parts[p][i]);
        }
    }
    return out;
}

// A '?' in the pattern also matches a padding blank, so "A?" finds "A" as well as "AB". The
// pattern must already be in upper case, as fcb11 leaves it, because only the name is converted
// here.
bool fcb_match(const std::array<char, 11>& pattern, std::string_view name) {
    const auto n = fcb11(name);
    for (std::size_t i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != n[i]) return false;
    return true;
}

// An empty result means that DOS cannot see the host file. Names are not shortened to fit: one
// with a nine-character base is hidden, not cut.
std::string dos_name_of_host(std::string_view host_name) {
    // A character outside the code page becomes '?', which no DOS name holds.
    std::string cp = cp437::from_utf8(host_name, '?');
    if (!DosFs::valid_83(cp)) return {};
    return upper(cp);
}

std::string host_name_of_dos(std::string_view dos_name) { return cp437::to_utf8(dos_name); }

// The operation matters as well as the errno, since DOS programs expect different codes for the
// same host failure depending on what they asked for. Values not listed end as GeneralFailure.
DosErr dos_error_of_errno(int e, FsOp op) {
    const bool dir_op = op == FsOp::MakeDir || op == FsOp::RemoveDir;
    switch (e) {
        case 0: return DosErr::None;
        case ENOENT: return dir_op ? DosErr::PathNotFound : DosErr::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return DosErr::PathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ENOTEMPTY:
        case EBUSY:
            return DosErr::AccessDenied;
        // FileExists is kept for operations that make a file; directory calls and renames report
        // an existing target as AccessDenied.
        case EEXIST:
            return op == FsOp::RemoveDir || op == FsOp::MakeDir || op == FsOp::Rename
                       ? DosErr::AccessDenied
                       : DosErr::FileExists;
        case EROFS: return DosErr::WriteProtected;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return DosErr::DiskFull;
        case EMFILE:
        case ENFILE:
            return DosErr::TooManyOpenFiles;
        // The direction of the fault comes from the operation: reading, opening and seeking count
        // as reads, all others as writes.
        case EIO:
            return op == FsOp::Read || op == FsOp::Open || op == FsOp::Seek ? DosErr::ReadFault
                                                                            : DosErr::WriteFault;
        case EAGAIN:
        case ETXTBSY:
            return DosErr::SharingViolation;
        case EDEADLK:
        case ENOLCK:
            return DosErr::LockViolation;
        case EBADF: return DosErr::InvalidHandle;
        case EXDEV: return DosErr::NotSameDevice;
        case ENOMEM: return DosErr::InsufficientMemory;
        // A host rename gives EINVAL when a directory would be moved into itself, which is
        // reported as a refusal and not as an unknown function.
        case EINVAL: return op == FsOp::Rename ? DosErr::AccessDenied : DosErr::InvalidFunction;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
        case ESTALE:
        case ENOTCONN:
        case ETIMEDOUT:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ENETDOWN:
        case ENETUNREACH:
        case ECONNABORTED:
        case ECONNRESET:
            return DosErr::DriveNotReady;
        default:
            return DosErr::GeneralFailure;
    }
}

}  // namespace dosfs_detail

// Unlike parse_component this neither strips nor cuts: a name that is too long or holds a blank
// fails. A second dot falls into the extension, where name_char refuses it. Wildcards fail too,
// and "." and ".." fail on their empty base. Both letter cases pass.
bool DosFs::valid_83(std::string_view name) {
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    // A dot with nothing after it is refused, so "ABC." is not a second spelling of "ABC".
    if (dot != std::string_view::npos && ext.empty()) return false;
    for (std::string_view part : {base, ext})
        for (char c : part)
            if (!dosfs_detail::name_char(static_cast<unsigned char>(c))) return false;
    return true;
}

// Removes the blanks that fixed-width fields leave behind: "AB  .C " gives "AB.C", and "AB.  "
// gives "AB" without its dot. Length and case stay as they are.
std::string DosFs::trim_component(std::string_view comp) {
    if (comp == "." || comp == "..") return std::string(comp);
    const std::size_t dot = comp.find('.');
    std::string out(dosfs_detail::rstrip_blanks(comp.substr(0, dot)));
    if (dot != std::string_view::npos) {
        const std::string_view ext = dosfs_detail::rstrip_blanks(comp.substr(dot + 1));
        if (!ext.empty()) out += "." + std::string(ext);
    }
    return out;
}

// Both sides are trimmed and then laid out in eleven columns, so the comparison ignores case and
// sees only the 8.3 part. "*.*" becomes eleven '?' and therefore also matches a name without an
// extension.
bool DosFs::wildcard_match(std::string_view pattern, std::string_view name) {
    return dosfs_detail::fcb_match(dosfs_detail::fcb11(trim_component(pattern)), trim_component(name));
}

}  // namespace platform
