#include "copyconv/konvert.h"

#include <algorithm>

#include "copyconv/basis7.h"
#include "copyconv/dateien.h"
#include "copyconv/fehler.h"
#include "copyconv/zdialog.h"
#include "copyconv/zeichen.h"
#include "copyconv/zelb.h"
#include "copyconv/ziel.h"
#include "formats/appendnote.h"
#include "formats/datrec.h"
#include "formats/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace copyconv::konvert {

using namespace platform::literals;

namespace {

constexpr int kSourceRow = 11, kTargetRow = 13, kDriveColumn = 35, kNameColumn = 38;
constexpr auto kExtensionMask = "!!!!!!!!■!!!"_cp;

// The source or target as the dialogue shows it: drive, ":\", name.
void show(int row, const File& f) {
    print_at(row, kDriveColumn, f.dir.empty() ? " " : f.dir.substr(0, 1), kOnGrey);
    print_at(row, kDriveColumn + 1, ":\\", kOnGrey);
    print_at(row, kNameColumn, f.name, kOnGrey);
}

// A drive field: "esc", "f6" (only when `f6_back`) or "ret" with the directory the letter gives.
std::string edit_drive(int row, File& f, bool f6_back) {
    // The typed text lives outside the loop, so a refused entry or an ignored F6 keeps what was
    // typed, while F4 blanks it.
    const Zelb& z = zelb();
    std::string text = f.dir.empty() ? " " : f.dir.substr(0, 1);
    for (;;) {
        locate(row, kDriveColumn);
        std::int16_t cursor = 1;
        std::string key;
        // "46" lets F4 and F6 end the edit. A valid character fills the only position, so FELDEDIT
        // returns with an empty key; that, like Enter or a cursor key, counts as accepting the
        // field.
        FELDEDIT("023112", text, "!", "", z.drive_letters, "46", cursor, key);
        if (key == "esc") return key;
        if (key == "f4") {
            text = " ";
            continue;
        }
        if (key == "f6") {
            if (f6_back) return key;
            continue;
        }
        if (text.empty() || text[0] == ' ') {
            tell(incomplete());
            continue;
        }
        // The directory is replaced as a whole by the one belonging to the letter, even when the
        // letter did not change.
        f.dir = drive_directory(text[0]);
        show(row, f);
        return "ret";
    }
}

// A name field: "esc", "f6" or "ret" with a name that names a file (in the 12-character form).
std::string edit_name(int row, File& f, const NameField& nf) {
    for (;;) {
        std::string key;
        if (zelb().path_mode) {
            std::string pattern = f.dir + nf.filter;
            const std::string chosen = pick_file(pattern, nf.options, nf.mode);
            if (chosen == "esc") return chosen;
            // The last 12 characters are the name and the rest is the directory:
            // "C:\ARCHIV\ABCDEFGH.100" splits into "C:\ARCHIV\" and "ABCDEFGH.100". The picked
            // name then passes the same checks as a typed one.
            f.name = std::string(formats::last_chars(chosen, 12));
            f.dir = chosen.substr(0, chosen.size() - f.name.size());
            print_at(row, kNameColumn, f.name, kOnGrey);
            key = "ret";
        } else {
            std::string text = f.name;
            locate(row, kNameColumn);
            std::int16_t cursor = 1;
            // "K" empties the field if the first key is an accepted character; "C" keeps the edit
            // open after the last position is filled, so that a key has to end it.
            FELDEDIT("023112", text, nf.mask, "KC", classes::kFileName, "46", cursor, key);
            if (key.empty()) key = "ret";
            if (key == "ret" && nf.extension_step && cursor <= 9) {
                // The extension, typed on at its first position.
                locate(row, kNameColumn);
                cursor = 10;
                // There is no "K" here: the first character typed for the extension must not wipe
                // the name just entered.
                FELDEDIT("023112", text, kExtensionMask, "C", classes::kFileName, "46", cursor, key);
                if (key.empty()) key = "ret";
            }
            f.name = text;
        }
        if (key == "esc" || key == "f6") return key;
        if (key == "f4") {
            // F4 blanks the eight name positions but keeps the last four characters, the dot and
            // extension.
            f.name = std::string(8, ' ') + std::string(formats::last_chars(f.name, 4));
            continue;
        }
        // Other keys, such as cursor up, reopen the field with the text as it stands.
        if (key != "ret") continue;
        if (inner_blank(f.name)) {
            tell(nf.blank_text);
            continue;
        }
        const std::optional<std::string> name = name12_of(f.name);
        // Eight blanks before an extension would pass as a form but name no file, so they are
        // refused too.
        if (!name || STRTRIM(std::string_view(*name).substr(0, 8)).empty()) {
            tell(incomplete());
            continue;
        }
        f.name = *name;
        print_at(row, kNameColumn, f.name, kOnGrey);
        return "ret";
    }
}

}  // namespace

void tell(std::string_view text) { message_at(15, 15, text, "Z", 3); }

std::string incomplete() { return std::string("▒ données incomplètes ou erronées ▒"_cp); }

void refuse(std::string_view first, std::string_view second) {
    message_at(6, 20, std::string(first) + std::string(second), "Z", 4);
}

void refuse_indexed() { refuse("▒ fichier but est indexé ▒"_cp, " d'où effacement non réalisable ▒"_cp); }

std::optional<bool> indexed_target(std::string_view target) { return target_indexed(target, zelb().mask_path); }

std::optional<bool> indexed_data_file(std::string_view target) {
    if (!formats::record_length_of_path(target)) return false;
    return indexed_target(target);
}

Verdict target_on_new_disk(const std::string& target, std::string_view choices, IndexTest indexed_test,
                           const std::function<bool()>& erase_failed) {
    for (;;) {
        if (!DATEXIST(target)) return Verdict::New;
        const std::string answer = message_at(
            7, 5, std::string("▒ Fichier "_cp) + target + std::string(" ▒ déjà existant ▒"_cp) + std::string(choices),
            "ZEA", 3);
        if (answer == "A") {
            if (refuse_too_large(target, 7, 5)) continue;
            return Verdict::Append;
        }
        if (answer != "E") return Verdict::End;
        const std::optional<bool> indexed = indexed_test(target);
        if (!indexed) return Verdict::End;
        if (*indexed) {
            refuse_indexed();
            continue;
        }
        formats::settle_appends_beside(platform::machine().fs(), target);  // no note of the old file outlives it
        DATLOESCH(target);
        if (!DOSFEHLER() || FEHLERNR() == 53) return Verdict::New;
        if (erase_failed()) return Verdict::End;
    }
}

Verdict run_dialogue(Dialogue& d) {
    key_line(d.key_line);
    KASTEN(15, 7, 50, 9, kOnGrey, 1, ' ', 0);
    // The rule is 1 + 48 + 1 = 50 characters from column 16, exactly the frame that KASTEN draws
    // at columns 16 to 65.
    std::string rule = std::string("├"_cp);
    for (int i = 0; i < 48; ++i) rule += "─"_cp.view();
    rule += "┤"_cp.view();
    print_at(9, 16, rule, kOnGrey);
    print_at(8, 20, ZENTRIER(d.title, 44, " "), kOnGrey);
    print_at(kSourceRow, d.source_label_column, d.source_label, kOnGrey);
    show(kSourceRow, d.source);
    print_at(kTargetRow, d.target_label_column, d.target_label, kOnGrey);
    show(kTargetRow, d.target);
    hide_cursor();

    // Fields 1 to 4 are source drive, source name, target drive and target name. F6 steps back
    // one; edit_drive swallows it in field 1, so the number never falls below 1.
    int field = 1;
    for (;;) {
        std::string key;
        switch (field) {
            case 1: key = edit_drive(kSourceRow, d.source, false); break;
            case 2: key = edit_name(kSourceRow, d.source, d.source_field); break;
            case 3: key = edit_drive(kTargetRow, d.target, true); break;
            default: key = edit_name(kTargetRow, d.target, d.target_field); break;
        }
        if (key == "esc") return Verdict::End;
        if (key == "f6") {
            --field;
            continue;
        }
        if (field == 2) {
            // A refused source stays in field 2, so target_check only sees a source that passed.
            if (!d.source_check(d.source)) continue;
        }
        if (field < 4) {
            ++field;
            continue;
        }
        const Verdict v = d.target_check(d.source, d.target);
        // Back leaves the field number at 4, so the target name is edited again.
        if (v != Verdict::Back) return v;
    }
}

void progress_box(std::string_view text) {
    KASTEN(20, 18, 40, 3, kOnGrey, 1, ' ', 1);
    print_at(19, 28, text, kOnGrey);
}

// Fills the digits from the right: 1234 shows as "00001234". Zero or a negative count shows eight
// zeros, and of a number with more than eight digits only the last eight appear.
void show_count(std::int64_t n) {
    char digits[8];
    std::fill(std::begin(digits), std::end(digits), '0');
    for (int i = 7; i >= 0 && n > 0; --i, n /= 10) digits[i] = static_cast<char>('0' + n % 10);
    print_at(19, 48, std::string_view(digits, 8), kOnGrey);
}

bool open_source(std::string_view path, std::int16_t& handle, std::int32_t& size) {
    for (;;) {
        HDLOEFFMOD(path, 0, 0, handle);
        if (!DOSFEHLER()) break;
        handle = 0;
        if (DOSFEHLBOX() == "I") return false;
    }
    // A negative length stands for a failure. Giving up here must close the handle, since the
    // opening itself succeeded.
    while ((size = HDLLAENGE(handle)) < 0)
        if (DOSFEHLBOX() == "I") {
            HDLZU(handle);
            handle = 0;
            return false;
        }
    return true;
}

// True with an empty block means the end, false means the user gave up, so callers must test both.
// With 65536-byte blocks a range of 100000 bytes comes as 65536, then 34464, then empty.
bool SourceBlocks::next(std::string& block) {
    const std::int64_t n = std::min(block_, to_ - pos_);
    if (n <= 0) {
        block.clear();
        return true;
    }
    block.resize(static_cast<std::size_t>(n));
    for (;;) {
        // The position is set again on each try and pos_ moves only after a successful read, so a
        // retry starts at the block's beginning.
        HDLSETZ(handle_, static_cast<std::int32_t>(pos_));
        if (!DOSFEHLER()) HDLLESEN(handle_, block);
        if (!DOSFEHLER()) break;
        if (DOSFEHLBOX() == "I") return false;
    }
    pos_ += n;
    return true;
}

}  // namespace copyconv::konvert
