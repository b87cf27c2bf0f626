// mkindex: makes the first index file of an index from the shell (see kUsage).
#include <cctype>
#include <iostream>
#include <stdexcept>
#include <string>

#include "indexengine/toolhost.h"
#include "outside/mkindex/mkindex.h"

namespace {

// Goes to standard output with status 0 for --help, and to standard error with status 2 when the
// count of plain arguments is wrong. The ranges it quotes are enforced in make_first_index, so the
// two have to change together.
const char* const kUsage =
    "usage: mkindex [options] DATAFILE D LETTER\n"
    "Makes the directory NAME.<LETTER><DD> beside the data file DATAFILE (NAME being the\n"
    "data file's name up to and including its dot) holding NAME.<LETTER>01: a new, empty index\n"
    "file of two blocks whose header carries the key length, the uniqueness and the key\n"
    "descriptor given here. D is the index number, 1 to 99 (the index builder builds up to 50);\n"
    "LETTER is I, or J for data files whose mask ends MT1, or K for masks ending MI1.\n"
    "  --field LEN,POS[,R]  a key field of LEN bytes from record position POS (counted from 1\n"
    "                       over the whole record, 21 being the first byte after the 20-byte\n"
    "                       record header); R right-aligns it in the key. 1 to 6 fields, in key\n"
    "                       order.\n"
    "  --keylen K           the key length; must be the sum of the field lengths (the default)\n"
    "  --unique             one entry per key (the default allows equal keys)\n"
    "  --skip-blank         records whose data part is all blanks get no key\n"
    "  --replace            overwrite an existing NAME.<LETTER>01\n"
    "The data file must exist, its extension must give its record length (.100, or DT1, DT2\n"
    "156 and DI1 83 bytes) and every key field must lie within its records.\n"
    "Exit status 0 when the file is made, 2 when the request is refused (nothing is made), 1\n"
    "when making it fails.\n"
    "example: mkindex --field 10,21 --field 6,31,R ARCHIV/DEMO.100 1 I\n"
    "         makes ARCHIV/DEMO.I01/DEMO.I01 with a 16-byte key\n";

// Takes plain decimal digits, so a sign, a space or an empty value is refused. The limit of six
// characters keeps the largest value at 999999, which std::stoi converts without overflow. Zero
// passes here; ranges are left to make_first_index.
int number(const std::string& s, const char* what) {
    if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos)
        throw mkindex::Refusal(std::string(what) + " must be a number: " + s);
    return std::stoi(s);
}

// Splits at the first two commas: "6,31,R" gives length 6, position 31 and right set. Anything
// after the second comma must be exactly one alignment letter, so "6,31," and "6,31,R,2" are both
// refused.
indexengine::KeyField field(const std::string& item) {
    indexengine::KeyField f;
    const auto c1 = item.find(',');
    if (c1 == std::string::npos) throw mkindex::Refusal("--field wants LEN,POS[,R]: " + item);
    const auto c2 = item.find(',', c1 + 1);
    f.length = number(item.substr(0, c1), "a field length");
    // With two commas the position is the text between them: in "6,31,R" they stand at 1 and 4, so
    // 4 - 1 - 1 = 2 characters are taken. With one comma it runs to the end.
    f.position = number(item.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1), "a field position");
    if (c2 != std::string::npos) {
        const std::string a = item.substr(c2 + 1);
        if (a != "R" && a != "r" && a != "L" && a != "l") throw mkindex::Refusal("alignment is R or L: " + item);
        f.right = a == "R" || a == "r";
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        mkindex::Request r;
        std::string data;
        std::vector<std::string> pos;
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            // Captures i by reference, so taking the value also moves the loop past it. The next
            // argument is taken as it is, even when it begins with "-".
            const auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw mkindex::Refusal(a + " wants a value");
                return argv[++i];
            };
            if (a == "-h" || a == "--help") {
                std::cout << kUsage;
                return 0;
            } else if (a == "--field") r.fields.push_back(field(value()));
            else if (a == "--keylen") r.keylen = number(value(), "the key length");
            else if (a == "--unique") r.unique = true;
            else if (a == "--skip-blank") r.skip_blank = true;
            else if (a == "--replace") r.replace = true;
            else if (a.size() > 1 && a[0] == '-') throw mkindex::Refusal("unknown option " + a);
            else pos.push_back(a);
        }
        // Plain arguments may stand before, between or after the options; only their order among
        // themselves counts. A lone "-" is counted here too.
        if (pos.size() != 3) {
            std::cerr << kUsage;
            return 2;
        }
        r.index = number(pos[1], "the index number");
        if (pos[2].size() != 1) throw mkindex::Refusal("the letter is one of I, J, K");
        // A lower-case letter is accepted. The cast to unsigned char is needed because
        // std::toupper is undefined for negative char values.
        r.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(pos[2][0])));
        const indexengine::ToolHost host = indexengine::tool_host(pos[0]);
        if (!host.error.empty()) throw mkindex::Refusal(host.error);
        r.data_file = host.dos_name;
        std::cout << mkindex::make_first_index(r) << "\n";
        return 0;
    } catch (const mkindex::Refusal& e) {
        // Refusal derives from std::runtime_error, so this handler has to stand before the general
        // one; otherwise refusals would exit with 1 instead of 2.
        std::cerr << "mkindex: " << e.what() << "\n";
        return 2;
    } catch (const std::runtime_error& e) {
        std::cerr << "mkindex: " << e.what() << "\n";
        return 1;
    }
}
