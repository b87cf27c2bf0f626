/*
 * Turns either the project files or the command line into a sort request, writes it to disk and
 * hands over to the sort program. main picks the source; neither branch returns. Each checks its
 * input completely before write_request runs, so a refused call leaves an existing request as it
 * was. Refusals from the launcher are shown on screen and lead back there, while those from the
 * shell end with exit code 2 and a message.
 */
#include "outside/sortcall.h"

#include <optional>

#include "formats/datrec.h"
#include "formats/mskline.h"
#include "formats/pname.h"
#include "formats/sortinf.h"
#include "formats/text.h"
#include "outside/screen.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/program.h"

namespace outside::sortcall {

using namespace platform::literals;

namespace {

constexpr std::string_view kSortProgram = "sortfile";
constexpr std::string_view kTemporaryStem = "SCL";
constexpr std::string_view kUsage = "usage: sortcall DATAPATH COLUMN,LENGTH,AUF|AB ...";

// "COLUMN,LENGTH,WORD" as a key; nothing for another form.
std::optional<formats::RequestedKey> key_of(std::string_view arg) {
    // Without a first comma b is npos as well, so the one test below covers both missing commas.
    const std::size_t a = arg.find(','), b = a == std::string_view::npos ? a : arg.find(',', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    const std::string_view column = arg.substr(0, a), length = arg.substr(a + 1, b - a - 1);
    // One to five plain digits pass, which keeps the value below 100000; signs, blanks and an
    // empty part are refused.
    const auto digits = [](std::string_view s) { return !s.empty() && s.size() <= 5 && s.find_first_not_of("0123456789") == std::string_view::npos; };
    if (!digits(column) || !digits(length)) return std::nullopt;
    // "12,8,AUF" gives column 12, length 8 and the word "AUF". Everything after the second comma
    // belongs to the word, further commas included.
    return formats::RequestedKey{static_cast<int>(formats::read_decimal(column)), static_cast<int>(formats::read_decimal(length)),
                                 platform::cp437::from_utf8(arg.substr(b + 1))};
}

// sort.inf written whole in place of any older one, which stays when the new one cannot be written.
bool write_request(std::string_view path, std::uint32_t L, const std::vector<formats::RequestedKey>& keys) {
    return platform::machine().fs().write_beside(formats::kSortInfName, kTemporaryStem,
                                                 formats::write_sort_request(path, static_cast<int>(L), keys)) == platform::DosErr::None;
}

// From the launcher, a refusal: one line, a key, back to the launcher.
[[noreturn]] void tell(std::string_view text) {
    // This does not return, and the callers rely on that: the code after each refusal uses values
    // that the check has just established.
    fill_screen(0x07);
    hide_cursor();
    put_text(12, 5, std::string(text) + std::string("   <Return>"), 0x0F);
    platform::machine().keyboard().wait();
    back_to_launcher();
}

[[noreturn]] void from_launcher() {
    const formats::ProjectFile project = formats::read_project_file(read_file(formats::kProjectFileName));
    // Both lines must be sound before either path is used.
    if (project.mask.state != formats::LineState::Sound || project.data.state != formats::LineState::Sound)
        tell("Sortcall : PNAME.QZ1 absent ou incorrect"_cp);
    const std::optional<std::string> mask_bytes = read_file(project.mask.path);
    const formats::MaskFile mask = formats::read_mask(mask_bytes.value_or(std::string()));
    // A missing mask file was parsed as empty text above, so it is told apart here by the optional
    // itself. The test for no fields must stand before the look at fields[0].
    if (!mask_bytes || mask.fields.empty() || mask.fields[0].length < 1) tell("Sortcall : masque absent ou sans champ"_cp);
    const auto L = formats::record_length_of_path(project.data.path);
    if (!L) tell("Sortcall : l'extension du fichier ne donne pas de longueur"_cp);
    const formats::MaskField& first = mask.fields[0];
    const std::vector<formats::RequestedKey> keys{{static_cast<int>(first.record_first()), static_cast<int>(first.length), "AUF"}};
    if (!write_request(project.data.path, *L, keys)) tell("Sortcall : sort.inf ne peut être écrit"_cp);
    // Control comes back from the chain start only when it failed; the request is already on disk
    // by then.
    platform::chain_start(kSortProgram);
    tell("Programme absent : sortfile"_cp);
}

[[noreturn]] void from_shell(const std::vector<std::string>& args) {
    // Arguments arrive as UTF-8, while the path in the request is CP437; messages to the shell
    // quote the argument unconverted.
    const std::string path = platform::cp437::from_utf8(args[0]);
    std::vector<formats::RequestedKey> keys;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const auto k = key_of(args[i]);
        // The first malformed key ends the run, with nothing written even if earlier keys were
        // good.
        if (!k) platform::end_to_dos(2, "\"" + args[i] + "\" is not COLUMN,LENGTH,WORD; " + std::string(kUsage));
        keys.push_back(*k);
    }
    if (keys.empty()) platform::end_to_dos(2, std::string(kUsage));
    const auto L = formats::record_length_of_path(path);
    if (!L) platform::end_to_dos(2, args[0] + ": the extension gives no record length");
    if (!write_request(path, *L, keys)) platform::end_to_dos(2, "sort.inf cannot be written in the current folder");
    platform::chain_start(kSortProgram);
    platform::end_to_dos(2, "the sort program sortfile is missing");
}

}  // namespace

void main(const std::vector<std::string>& args) {
    // An empty list goes no further than this line, which is why from_shell may read args[0]
    // unchecked.
    if (args.empty()) from_launcher();
    from_shell(args);
}

}  // namespace outside::sortcall
