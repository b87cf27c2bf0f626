/*
 * Turns a field list into a mask file, fills a data file with generated records that match a mask,
 * and writes the project, index and hand-off files around them. A list passes through
 * parse_field_list into a MaskDesign and from there into mask bytes; write_data_file reads a mask
 * back from disk and lets generate_data pass blocks of records to a sink. The mask must therefore
 * exist before the data file is made. Input refused here is reported by throwing
 * std::runtime_error, for field list lines with their number.
 */
#include "outside/mkarchiv/producers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "formats/datrec.h"
#include "formats/endrec.h"
#include "formats/pname.h"
#include "formats/qazx.h"
#include "formats/text.h"
#include "indexengine/idxfile.h"
#include "platform/cp437.h"

namespace producers {

using namespace platform::literals;

namespace {

// Being noreturn, it lets callers go on after a failed check without a dummy return value.
[[noreturn]] void fail(std::size_t line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// A carriage return is dropped at the end as well, so lists with CR LF line ends read the same.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits off the first word of `rest`.
std::string_view next_word(std::string_view& rest) {
    rest = trim(rest);
    const std::size_t end = rest.find_first_of(" \t");
    const std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    return word;
}

int to_int(std::string_view word, std::size_t line, const char* what, int lo, int hi) {
    // Signs and empty words are refused here, before the conversion; both limits of the range are
    // allowed values.
    if (word.empty() || word.find_first_not_of("0123456789") != std::string_view::npos)
        fail(line, std::string(what) + " is not a number: \"" + std::string(word) + "\"");
    const long v = formats::read_decimal(word);
    if (v < lo || v > hi)
        fail(line, std::string(what) + " must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
    return static_cast<int>(v);
}

char one_char(std::string_view value, std::size_t line, std::string_view key) {
    // The text is already in code page 437, so one byte is one character, even for an accented
    // letter.
    if (value.size() != 1) fail(line, std::string(key) + "= takes one character");
    return value[0];
}

// Changes a to z only, so the result does not depend on the locale and bytes of accented letters
// stay as they are.
std::string upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

// Works line by line, choosing the item by its first word. FIELD and TEXT lines add up, while a
// repeated TITLE, DATA or LOCATION replaces the earlier one. Checks that need the whole list wait
// until after the loop, because DATA may come after the fields it has to hold.
formats::MaskDesign parse_field_list(std::string_view utf8) {
    formats::MaskDesign design;
    bool data_given = false;
    // Runs parallel to design.fields: entry i tells whether field i brought its own pcol=.
    std::vector<bool> column_given;
    std::size_t texts = 0;
    std::size_t number = 0;
    std::istringstream in{std::string(utf8)};
    for (std::string raw; std::getline(in, raw);) {
        ++number;
        // Converted before lengths are checked, so the limits count characters of the file: "é" is
        // one, not the two bytes of UTF-8. The zero byte marks what could not be converted.
        const std::string bytes = platform::cp437::from_utf8(raw, '\0');
        if (bytes.find('\0') != std::string::npos) fail(number, "a character outside code page 437");
        std::string_view rest = trim(bytes);
        if (rest.empty() || rest.front() == '#') continue;
        const std::string key = upper_ascii(next_word(rest));
        rest = trim(rest);
        if (key == "TITLE") {
            if (rest.size() > 21) fail(number, "the title has more than 21 characters");
            design.title = std::string(rest);
        } else if (key == "DATA") {
            design.data_length = to_int(next_word(rest), number, "the data length", 0, 979);
            data_given = true;
        } else if (key == "LOCATION") {
            design.location = to_int(next_word(rest), number, "the location position", 0, 999);
        } else if (key == "FIELD") {
            if (design.fields.size() == formats::kMaskMaxFields)
                fail(number, "more than " + std::to_string(formats::kMaskMaxFields) + " fields");
            formats::MaskFieldDesign f;
            f.name = std::string(next_word(rest));
            if (f.name.empty() || f.name.size() > 15) fail(number, "a field name of 1 to 15 characters is needed");
            f.length = to_int(next_word(rest), number, "the field length", 1, 999);
            f.first = to_int(next_word(rest), number, "the field start", 1, 999);
            bool column = false;
            for (;;) {
                // Reads ahead on a copy and moves rest forward only once the key is known. From
                // "pcol=5 type=A Nom" two options are taken and "Nom" starts the label; a word
                // with an unknown key also starts it, equals sign included.
                std::string_view probe = rest;
                const std::string_view word = next_word(probe);
                const std::size_t eq = word.find('=');
                if (eq == std::string_view::npos) break;
                const std::string k = upper_ascii(word.substr(0, eq));
                const std::string_view v = word.substr(eq + 1);
                if (k == "PCOL") {
                    f.print_column = to_int(v, number, "the print column", 0, 255);
                    column = true;
                } else if (k == "FLAGS") {
                    if (v.size() > 3) fail(number, "flags= takes up to 3 characters");
                    f.flags = std::string(v);
                } else if (k == "TYPE") {
                    f.type = one_char(v, number, "type");
                } else {
                    break;  // part of the label
                }
                rest = probe;
            }
            f.label = std::string(trim(rest));
            if (f.label.size() > 40) fail(number, "the label has more than 40 characters");
            design.fields.push_back(f);
            column_given.push_back(column);
        } else if (key == "PRINT") {
            while (!trim(rest).empty()) {
                const std::string_view word = next_word(rest);
                const std::size_t eq = word.find('=');
                // Unlike the options of FIELD, nothing may follow the items here, so a word
                // without an equals sign is an error.
                if (eq == std::string_view::npos) fail(number, "print takes key=value items");
                const std::string k = upper_ascii(word.substr(0, eq));
                const std::string_view v = word.substr(eq + 1);
                if (k == "WIDTH") design.print_width = to_int(v, number, "the print width", 1, 132);
                else if (k == "LINES") design.print_lines = to_int(v, number, "the page lines", 0, 999);
                else if (k == "CONDENSED") design.condensed = one_char(v, number, k);
                else if (k == "DIGIT") design.digit = one_char(v, number, k);
                else if (k == "EVERY") design.headers_every_page = one_char(v, number, k);
                else if (k == "DOUBLE") design.double_strike = one_char(v, number, k);
                else if (k == "LINENO") design.line_numbers = one_char(v, number, k);
                else if (k == "RECNO") design.record_numbers = one_char(v, number, k);
                else fail(number, "unknown print item \"" + k + "\"");
            }
        } else if (key == "TEXT") {
            // Texts fill the header slots in order; a TEXT line with nothing after it uses up a
            // slot as an empty text.
            if (texts == design.texts.size()) fail(number, "more than five header texts");
            design.texts[texts++] = std::string(rest);
        } else {
            fail(number, "unknown item \"" + key + "\"");
        }
    }
    if (design.fields.empty()) throw std::runtime_error("the field list names no field");

    int end = 0;
    // Positions count from 1, so a field of 20 at 61 ends at 61 + 20 - 1 = 80. Without a DATA line
    // the largest such end becomes the data length.
    for (const auto& f : design.fields) end = std::max(end, f.first + f.length - 1);
    if (!data_given) design.data_length = end;
    // Only a derived length can get here, as a given one was already held to 979. First and length
    // may each be 999, so the end can reach 1997.
    if (design.data_length > 979) throw std::runtime_error("the fields end past 979, the longest data part");
    if (end > design.data_length)
        throw std::runtime_error("a field ends at " + std::to_string(end) + ", past the data length " +
                                 std::to_string(design.data_length));
    // Places the fields without pcol= from left to right with one blank between them. The demo
    // list gives columns 1, 22, 38 and 54; the last field would run from 65 to 84, past the width
    // of 80, and keeps its default.
    int column = 1;
    for (std::size_t i = 0; i < design.fields.size(); ++i) {
        auto& f = design.fields[i];
        // A field with a column of its own does not move the running column, so automatic fields
        // are placed without regard to it.
        if (column_given[i]) continue;
        if (column + f.length - 1 <= design.print_width && column <= 255) {
            f.print_column = column;
            column += f.length + 1;
        }
    }
    return design;
}

// The five fields fill the 80 data bytes without a gap. With the 20 bytes in front this makes
// records of 100, the extension of DEMO.100, and the first field is the demo index's key. Changing
// a length or the order here means changing make_demo_archive too.
std::string_view demo_field_list() {
    return R"(# Demo archive: documents with names, places, dates and keywords.
title     Archives démo
data      80
field NAME       20  1  Nom / Name
field VORNAME    15 21  Prénom / Vorname
field ORT        15 36  Lieu / Ort
field DATUM      10 51  Date / Datum
field STICHWORT  20 61  Mot clé / Stichwort
print width=80 lines=58
text  Archives démo - liste des documents
)";
}

// ---- data generation ------------------------------------------------------------------

namespace {

// The lists are held in code page 437, so the size of a word is the number of bytes it takes in a
// record. Adding or removing a word changes the data that a given seed produces.
inline constexpr auto kSurnames =
    "MÜLLER|MOLLER|Müller|Möller|MÖLLER|Miller|Meier|Mayer|Schmidt|Schneider|Fischer|Weber|"
    "Wagner|Becker|Schäfer|Köhler|Jäger|Groß|Weiß|Krüger|Hoffmann|Hübner|Brügger|Zürcher|"
    "Dubois|Lefèvre|Bérard|Girard|Rousseau|Lambert|Mercier|Fontaine|Chevalier|Gauthier|Thélin"_cp;
inline constexpr auto kFirstNames =
    "Hans|Jürgen|Jörg|Günther|Käthe|Bärbel|Sören|Anna|Maria|Ursula|Élise|Hélène|René|André|"
    "François|Zoé|Chloé|Noël|Thérèse|Michel|Jean|Pierre|Claude|Renée|Björn|Jérôme"_cp;
inline constexpr auto kPlaces =
    "München|Köln|Düsseldorf|Zürich|Genève|Besançon|Nürnberg|Würzburg|Göttingen|Saarbrücken|"
    "Lübeck|Straßburg|Strasbourg|Montréal|Orléans|Mâcon|Bâle|Lörrach|Fürth|Paris|Lyon|Metz|"
    "Bern|Luzern|Neuchâtel"_cp;
inline constexpr auto kKeywords =
    "Rechnung|Vertrag|Übersicht|Prüfung|Bürgschaft|Gebäude|Grundstück|Straßenbau|Größe|Lösung|"
    "Café|Élève|Société|Facture|Dossier|Réclamation|Brevet|Archiv|Akte|Gutachten|Genehmigung|"
    "Protokoll|Zeugnis|Kündigung|Mahnung|Quittung|Bescheid|Antrag|Schließung|Änderung|"
    "Öffnung|Contrat|Assurance|Procès|Hôtel|Créance|Bilan|Grundbuch|Erbschaft|Vollmacht"_cp;

std::vector<std::string_view> words_of(std::string_view list) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        const std::size_t bar = list.find('|', start);
        // For the last word bar is npos and the count is far too large; substr cuts it at the end.
        // Even an empty list yields one, empty, word, so the result is never empty.
        out.push_back(list.substr(start, bar - start));
        if (bar == std::string_view::npos) return out;
        start = bar + 1;
    }
}

// splitmix64: small, fast and the same on every machine.
struct Random {
    // The whole sequence follows from this value, so the same seed, mask and options produce the
    // same records.
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must not be 0, since it is the divisor.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
};

enum class Kind { Surname, FirstName, Place, Date, Number, Keywords };

// Guesses the content from parts of the name, and the order of the tests matters. STICHWORT
// contains ORT, so keywords come before places; VORNAME contains NAME and PRENOM contains NOM, so
// first names come before surnames. A name that matches nothing gets keywords.
Kind kind_of(std::string_view field_name) {
    const std::string n = upper_ascii(field_name);
    const auto has = [&](std::string_view part) { return n.find(part) != std::string::npos; };
    if (has("STICH") || has("MOT") || has("KEY") || has("SCHLAG") || has("THEM") || has("SUJET")) return Kind::Keywords;
    if (has("VORNAME") || has("PRENOM")) return Kind::FirstName;
    if (has("NAME") || has("NOM")) return Kind::Surname;
    if (has("ORT") || has("LIEU") || has("VILLE") || has("STADT") || has("PLACE")) return Kind::Place;
    if (has("DATUM") || has("DATE")) return Kind::Date;
    if (has("NR") || has("NUM")) return Kind::Number;
    return Kind::Keywords;
}

// offset + length never exceeds the record length, which is why the writers below need no bounds
// check on the record.
struct FieldSlot {
    Kind kind;
    std::size_t offset;  // in the record
    std::size_t length;  // clipped to the record
};

// Cuts a long text at the width. After a short one the rest of the field keeps its content, here
// the blanks the record was filled with.
void put_text(char* at, std::size_t width, std::string_view text) {
    std::copy_n(text.data(), std::min(width, text.size()), at);
}

void put_digits(char* at, std::size_t width, std::uint64_t value) {
    // Fills from the right with leading zeros and drops digits that do not fit: 7 in width 2 gives
    // "07", and 12345 in width 3 gives "345".
    for (std::size_t i = width; i-- > 0; value /= 10) at[i] = static_cast<char>('0' + value % 10);
}

}  // namespace

// The sink is called at least once, and the records reach it whole and in order. The view points
// into a buffer that is used again, so the sink must write or copy the bytes before it returns.
void generate_data(const formats::MaskFile& mask, std::string_view name12, const DataOptions& options,
                   const std::function<void(std::string_view)>& sink) {
    const long L = mask.record_length();
    if (L < static_cast<long>(formats::kHeaderLength)) throw std::runtime_error("the mask gives no record length");
    // The line feed takes the record's last byte, which would belong to the header if there were
    // no data part.
    if (options.line_feed && L == static_cast<long>(formats::kHeaderLength))
        throw std::runtime_error("a record without a data part cannot end with a line feed");
    const std::size_t len = static_cast<std::size_t>(L);

    std::vector<FieldSlot> slots;
    for (const auto& f : mask.fields) {
        if (f.first < 1 || f.length < 1) continue;
        // Field positions count from 1 behind the header: with its 20 bytes, the demo field at 36
        // starts at offset 55.
        const std::size_t offset = formats::kHeaderLength + static_cast<std::size_t>(f.first) - 1;
        // The mask may come from any file, so fields that start past the record are left out and
        // those that overhang are cut.
        if (offset >= len) continue;
        slots.push_back({kind_of(f.name), offset, std::min(static_cast<std::size_t>(f.length), len - offset)});
    }
    const auto surnames = words_of(kSurnames);
    const auto first_names = words_of(kFirstNames);
    const auto places = words_of(kPlaces);
    const auto keywords = words_of(kKeywords);

    Random rnd{options.seed};
    // Collects about 4 MiB per call of the sink: 41943 records of 100 bytes. A record longer than
    // that would still get a block of its own.
    const std::size_t per_block = std::max<std::size_t>(1, (4u << 20) / len);
    std::string block;
    block.reserve(per_block * len);
    for (std::uint64_t n = 1; n <= options.records; ++n) {
        const std::size_t at = block.size();
        block.resize(at + len, ' ');
        // Taken after resize(), because a pointer from before it could be left dangling if the
        // string moved.
        char* rec = block.data() + at;
        // The number goes into the third to eighth byte of the record; put_text keeps it to six
        // characters.
        put_text(rec + 2, 6, formats::format_record_number(static_cast<std::uint32_t>(n), options.hexadecimal));
        // The fields draw from one shared sequence in mask order, so adding or moving a field
        // changes the values of those after it and of later records.
        for (const FieldSlot& s : slots) {
            char* f = rec + s.offset;
            switch (s.kind) {
            case Kind::Surname: put_text(f, s.length, surnames[rnd.below(surnames.size())]); break;
            case Kind::FirstName: put_text(f, s.length, first_names[rnd.below(first_names.size())]); break;
            case Kind::Place: put_text(f, s.length, places[rnd.below(places.size())]); break;
            case Kind::Number: put_digits(f, s.length, rnd.next()); break;
            case Kind::Date: {
                const std::uint64_t r = rnd.next();
                char d[10];
                // One draw gives the whole date, with different bits used for each part. Days stop
                // at 28 so that they exist in every month; years run from 1950 to 2024.
                const unsigned day = 1 + r % 28, month = 1 + (r >> 8) % 12, year = 1950 + (r >> 16) % 75;
                if (s.length >= 10) {  // 15.03.1987
                    put_digits(d, 2, day);
                    d[2] = '.';
                    put_digits(d + 3, 2, month);
                    d[5] = '.';
                    put_digits(d + 6, 4, year);
                    put_text(f, s.length, std::string_view(d, 10));
                } else {  // 19870315
                    // Year first, so a field shorter than eight keeps the leading part: six
                    // characters hold year and month.
                    put_digits(d, 4, year);
                    put_digits(d + 4, 2, month);
                    put_digits(d + 6, 2, day);
                    put_text(f, s.length, std::string_view(d, 8));
                }
                break;
            }
            case Kind::Keywords: {
                std::size_t used = 0;
                const std::size_t count = 1 + rnd.below(3);
                for (std::size_t k = 0; k < count; ++k) {
                    const std::string_view w = keywords[rnd.below(keywords.size())];
                    const std::size_t gap = used == 0 ? 0 : 1;
                    // A keyword that does not fit ends the field instead of being cut. In 20 bytes
                    // "Rechnung Vertrag" takes 16, and "Archiv" would need 23. If the first one is
                    // too long, the field stays blank.
                    if (used + gap + w.size() > s.length) break;
                    put_text(f + used + gap, w.size(), w);
                    used += gap + w.size();
                }
                break;
            }
            }
        }
        // Comes after the fields because the last one may reach the end of the record and would
        // overwrite the line feed.
        if (options.line_feed) rec[len - 1] = '\n';
        // Hands the block over when another record would not fit, so the buffer does not have to
        // grow inside the loop.
        if (block.size() + len > block.capacity()) {
            sink(block);
            block.clear();
        }
    }
    // The end record follows the last data record. With no records, or right after a block was
    // handed over, it is the sole content of the last block.
    block += formats::end_record(formats::endtext::Search, name12, len);
    sink(block);
}

// ---- host files -------------------------------------------------------------------------

std::string dos_name_of(const std::filesystem::path& host_file) {
    const std::string name = upper_ascii(host_file.filename().string());
    const auto padded = formats::pad_83(name);
    // Blanks are looked for in the name as given, because the padded form may contain them; the
    // comparison of the first and last dot refuses a second one.
    if (!padded || name.find(' ') != std::string::npos || name.find('.') != name.rfind('.'))
        throw std::runtime_error("\"" + host_file.filename().string() + "\" is not an 8.3 file name");
    return *padded;
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test brings out errors of the final flush. A failed open leaves the
    // stream in error as well, so the one test covers both.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    // With an empty file this sets the fail bit of s, which does not matter: str() still returns
    // an empty string.
    s << in.rdbuf();
    return s.str();
}

void write_mask_file(const std::filesystem::path& path, std::string_view field_list_utf8) {
    // Called for its exception alone; the padded name is not needed here.
    dos_name_of(path);
    // The list is parsed before write_file opens the path, so a faulty list leaves an existing
    // file as it was.
    write_file(path, formats::write_mask(parse_field_list(field_list_utf8)));
}

void write_data_file(const std::filesystem::path& path, const std::filesystem::path& mask_path,
                     const DataOptions& options) {
    const std::string name12 = dos_name_of(path);
    const formats::MaskFile mask = formats::read_mask(read_file(mask_path));
    const auto by_name = formats::record_length_of_path(name12);
    // A mask with 80 data bytes makes records of 100 and so needs the extension 100. This is
    // settled before the file is opened, as opening empties it.
    if (!by_name || static_cast<long>(*by_name) != mask.record_length())
        throw std::runtime_error("the extension of " + path.filename().string() + " must give the mask's record length " +
                                 std::to_string(mask.record_length()));
    std::FILE* out = std::fopen(path.string().c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + path.string());
    bool ok = true;
    generate_data(mask, name12, options, [&](std::string_view block) {
        // Once a write has come up short, ok stays false and later blocks are not written.
        ok = ok && std::fwrite(block.data(), 1, block.size(), out) == block.size();
    });
    // fclose stands first so that it runs even when ok is already false; its result counts because
    // buffered bytes may fail only then.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) throw std::runtime_error("cannot write " + path.string());
}

void write_project_file(const std::filesystem::path& folder, std::string_view mask_dos_path,
                        std::string_view data_dos_path) {
    std::string lines[2];
    const std::string_view given[2] = {mask_dos_path, data_dos_path};
    for (int i = 0; i < 2; ++i) {
        // Both paths are checked and brought into their mended form before the file is written, so
        // a bad second path does not leave a half-made project file.
        const auto mended = formats::mend_path_form(given[i]);
        if (!formats::project_line_sound(given[i]) || !mended)
            throw std::runtime_error("\"" + platform::cp437::to_utf8(given[i]) +
                                     "\" is not a path of the form D:\\DIR\\NAME.EXT");
        lines[i] = *mended;
    }
    write_file(folder / "PNAME.QZ1", formats::write_project_file(lines[0], lines[1]));
}

void make_demo_archive(const std::filesystem::path& folder, std::uint64_t records, std::uint64_t seed, char drive) {
    const std::filesystem::path dir = folder / "ARCHIV";
    std::filesystem::create_directories(dir);
    // The mask goes first because write_data_file reads it back to learn the record length and the
    // fields.
    write_mask_file(dir / "DEMO.MSK", demo_field_list());
    DataOptions options;
    options.records = records;
    options.seed = seed;
    write_data_file(dir / "DEMO.100", dir / "DEMO.MSK", options);
    // The files are created under the host folder, but the project and hand-off files name them by
    // DOS path on the given drive. That drive must map to folder for these paths to be found.
    const std::string root = std::string(1, drive) + ":\\ARCHIV\\";
    write_project_file(folder, root + "DEMO    .MSK", root + "DEMO    .100");
    // One index, on the name (20 bytes from record position 21), for the index builder to fill
    // from the hand-off file.
    std::filesystem::create_directories(dir / "DEMO.I01");
    // The key length 20 appears twice and must match the NAME field of the demo list. Position 21
    // is the first data byte, right behind the 20-byte header.
    write_file(dir / "DEMO.I01" / "DEMO.I01",
               indexengine::new_index_bytes(20, false, indexengine::make_keydesc({{20, 21, false}}, false)));
    write_file(folder / formats::kHandOffName,
               formats::write_hand_off(root + "DEMO    .MSK", root + "DEMO    .100", 1, formats::CountForm::LeadingBlank));
}

}  // namespace producers
