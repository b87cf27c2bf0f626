/*
 * Checks the project file and the data files before the program works with them, and tells the
 * user when one cannot be used. DATLEER and refuse_write settle unfinished appends before they
 * look at a file's size, because a half-written append would change it. The two refuse functions
 * show their own message, so a caller that gets true only has to stop.
 */
#include "retrieval/project.h"

#include <algorithm>
#include <optional>

#include "dialog/screen.h"
#include "formats/appendnote.h"
#include "formats/datrec.h"
#include "formats/pname.h"
#include "formats/text.h"
#include "lowlevel/dir.h"
#include "lowlevel/files.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "retrieval/dialogs.h"
#include "retrieval/state.h"
#include "retrieval/variant.h"

namespace retrieval {

using namespace platform::literals;

namespace {

constexpr std::int32_t kMaxProjectBytes = 65535;

// The file's bytes (at most the first 65535), or nothing when it does not exist.
std::optional<std::string> read_small_file(std::string_view path) {
    const std::int32_t size = lowlevel::FILESIZE(path);
    if (size < 0) return std::nullopt;
    std::uint16_t handle = 0;
    std::int16_t err = 0;
    lowlevel::HOPEN(std::string(path) + '\0', 0, 0, handle, err);
    if (err != 0 || handle == 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(std::min(size, kMaxProjectBytes)), '\0');
    std::uint16_t done = 0;
    lowlevel::HREADSTR(handle, bytes, done, err);
    lowlevel::HCLOSE(handle);
    // A failed read gives an empty string and not nullopt, so the file counts as present but
    // without content.
    bytes.resize(err > 0 ? 0 : done);
    return bytes;
}

}  // namespace

void PNAMETEST(std::string_view path, std::string& maskpath, std::string& datapath, std::string& status,
               std::string& maskstatus, std::string& datastatus) {
    const std::optional<std::string> bytes = read_small_file(path);
    const formats::ProjectFile p = formats::read_project_file(bytes ? std::optional<std::string_view>(*bytes) : std::nullopt);
    status = p.found ? "PNAME OK" : "PNAME !OK";
    maskpath = p.mask.path;
    datapath = p.data.path;
    // A mask line that was not read leaves maskstatus untouched, so the caller has to give it a
    // value beforehand.
    if (p.mask.state != formats::LineState::Unread) maskstatus = p.mask.state == formats::LineState::Sound ? "MSK OK" : "MSK !OK";
    datastatus = p.data.state == formats::LineState::Sound ? "DAT OK" : "DAT !OK";
}

bool DATLEER(std::string_view datapath, std::int32_t reclen) {
    settle_appends_beside(datapath);
    if (lowlevel::FILETEST(datapath) == 0) return true;  // missing: empty, and not created
    if (refuse_too_large(datapath)) return false;
    platform::Runtime& rt = platform::machine().rt();
    rt.open_random(99, datapath, reclen, platform::Access::Read,
                   kNetwork ? platform::Share::DenyNone : platform::Share::Default);
    const std::int64_t size = rt.is_open(99) ? rt.lof(99) : -1;
    rt.close(99);
    // With reclen 120 a file of 120 bytes holds just its end record and gives false; one of 240
    // bytes gives true.
    if (size == reclen) {
        tell("Aucuns fichiers trouvés#"_cp);
        return false;
    }
    return true;
}

void AUSRICHT(std::string_view text, std::string& out, std::string_view alignment, std::string_view fill,
              std::int16_t width) {
    out = dialog::aligned(text, alignment, fill, width);
}

void tell(std::string_view text) {
    std::string keys;
    // The Return prompt is looked for first, because it contains a '<' too and would otherwise be
    // taken for a prompt that accepts any key.
    if (text.find("<Return>") != std::string_view::npos) keys = "\r";
    else if (text.find('<') != std::string_view::npos) keys = "@";
    const State& s = state();
    std::string answer;
    HINWEISBOX(s.message_tone, s.message_row, s.message_column, keys, "", "", text, answer);
}

bool data_file_writable(std::string_view path, std::int32_t L) {
    if (L <= 0) return false;
    // Has to come before FILESIZE, whose negative answer for a missing file would otherwise count
    // as a refusal.
    if (lowlevel::FILETEST(path) == 0) return true;  // missing: it is made
    const std::int32_t size = lowlevel::FILESIZE(path);
    if (size < 0) return false;  // too large, or gone meanwhile
    // With L = 120 a file of 600 bytes is five records and passes, while one of 610 is refused.
    if (!formats::whole_records(static_cast<std::uint64_t>(size), static_cast<std::uint32_t>(L))) return false;
    if (formats::ends_with_nocase(path, "SUC")) return true;
    return formats::record_length_of_path(path) == static_cast<std::uint32_t>(L);
}

bool refuse_write(std::string_view path, std::int32_t L) {
    settle_appends_beside(path);
    if (data_file_writable(path, L)) return false;
    // refuse_too_large has already shown its message when it returns true, so the user sees one
    // message and not two.
    if (!refuse_too_large(path))
        tell(" Fichier " + std::string(formats::last_chars(path, 12)) + std::string(" défectueux : écriture refusée #<Return>#"_cp));
    return true;
}

bool refuse_too_large(std::string_view path) {
    if (!lowlevel::file_too_large(path)) return false;
    // Twelve characters hold a full DOS file name: eight, the dot and three.
    tell(" Fichier " + std::string(formats::last_chars(path, 12)) + " trop grand (2 Go et plus) #<Return>#");
    return true;
}

void settle_appends_beside(std::string_view path) { formats::settle_appends_beside(platform::machine().fs(), path); }

}  // namespace retrieval
