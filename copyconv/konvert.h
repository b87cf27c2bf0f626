// The text export and import: menu items 2 and 3 of the copy program (and 4 in variant 10), and
// what the two share: the dialogue of four fields that names the source and the target, the
// progress box, and the source read block by block.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace copyconv {

// Menu item 2: a data file to a text of one line per record; returns to the menu.
void ASCEXPORT();
// Menu item 3 (and 4 in variant 10): a text of one line per record, or variant 10's record file,
// into a data file; returns to the menu, or starts the index builder for an indexed target and
// does not return.
void ASCIMPORT();

namespace konvert {

// A file of the dialogue: its directory ("C:\ARCHIV\", "C:\") and its 12-character name.
struct File {
    std::string dir, name;
    std::string path() const { return dir + name; }
};

// How a name field is edited and checked.
struct NameField {
    std::string filter;     // the file picker's filter: "*.100", "*.CR1", "*.*  "
    std::string options;    // the picker's listing options, "UFGDN" or "UFGD"
    std::int16_t mode = 0;  // the picker's mode: 1 lets the user type a new name
    std::string mask;       // the field editor's pattern
    bool extension_step = false;  // an Enter within the first 9 positions opens the extension
    std::string blank_text;       // the message of a blank inside the name
};

// What the target check after the last field decides.
enum class Verdict { New, Append, Back, End };

struct Dialogue {
    std::string key_line, title;
    std::string source_label, target_label;  // drawn at their places on rows 11 and 13
    int source_label_column = 0, target_label_column = 0;
    NameField source_field, target_field;
    File source, target;
    // The check of a source name after Enter: false, after its message, keeps the field.
    std::function<bool(const File&)> source_check;
    // The check of the target after its name, with the chosen source.
    std::function<Verdict(const File& source, const File& target)> target_check;
};

// Runs the dialogue: New or Append with the files chosen, or End.
Verdict run_dialogue(Dialogue& d);

// A message of the dialogue: row 15, column 15, 3 seconds.
void tell(std::string_view text);
// "▒ données incomplètes ou erronées ▒"
std::string incomplete();
// A refusal in two parts: row 6, column 20, 4 seconds.
void refuse(std::string_view first, std::string_view second);
// The refusal to erase an indexed target.
void refuse_indexed();

// Whether the target's erasure is refused for the index directories that stand beside it: the
// import's data file whenever they stand there; the export's text only when it is a data file
// itself (its extension gives a record length), not a text that shares a data file's stem.
// Nothing after "I" in the DOS error box of a failed search.
using IndexTest = std::optional<bool> (*)(std::string_view target);
std::optional<bool> indexed_target(std::string_view target);
std::optional<bool> indexed_data_file(std::string_view target);

// The file of the target's path on the disk put in after a full one: New when there is none or
// it was erased, Append after "A" (a file too large for it is refused and the question comes
// again), End after any other answer. The question is "▒ Fichier <target> ▒ déjà existant ▒"
// with `choices`; a file that `indexed` refuses to erase is refused and the question comes again;
// a failed erasure goes to `erase_failed`, which tells whether to end.
Verdict target_on_new_disk(const std::string& target, std::string_view choices, IndexTest indexed,
                           const std::function<bool()>& erase_failed);

// The progress box with its text at row 19, column 28.
void progress_box(std::string_view text);
// A counter right-aligned in 8 characters filled with "0", at row 19, column 48.
void show_count(std::int64_t n);

// Opens the source for reading and takes its length, the DOS error box shown while that fails:
// false after its "I" (nothing left open).
bool open_source(std::string_view path, std::int16_t& handle, std::int32_t& size);

// The source read block by block from `from` to `to` (bytes), the DOS error box shown while a
// read fails: false after its "I".
class SourceBlocks {
public:
    SourceBlocks(std::int16_t handle, std::int64_t from, std::int64_t to, std::int64_t block = 65536)
        : handle_(handle), pos_(from), to_(to), block_(block) {}
    // The next block, empty at the end.
    bool next(std::string& block);

private:
    std::int16_t handle_;
    std::int64_t pos_, to_, block_;
};

}  // namespace konvert

}  // namespace copyconv
