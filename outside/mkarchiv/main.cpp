// mkarchiv: makes archive input from the shell, on host paths.
//   mkarchiv mask  OUT.MSK FIELDLIST           a mask from a field list ("-" reads standard input)
//   mkarchiv data  OUT.EXT --mask M.MSK --records N [--seed S] [--lf] [--decimal]
//   mkarchiv pname FOLDER MASKPATH DATAPATH    FOLDER/PNAME.QZ1 naming two DOS paths
//   mkarchiv demo  FOLDER [--records N] [--seed S] [--drive C]
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "outside/mkarchiv/producers.h"
#include "platform/cp437.h"

namespace {

const char* const kUsage =
    "usage: mkarchiv mask  OUT.MSK FIELDLIST\n"
    "       mkarchiv data  OUT.EXT --mask M.MSK --records N [--seed S] [--lf] [--decimal]\n"
    "       mkarchiv pname FOLDER MASKPATH DATAPATH\n"
    "       mkarchiv demo  FOLDER [--records N] [--seed S] [--drive C]\n";

const char* const kHelp =
    "Makes archive input on host paths (texts UTF-8 on the shell, code page 437 in the files).\n"
    "  mask   a mask from a field list (\"-\" reads standard input); see the README for its items\n"
    "  data   N generated records for the mask and an end record; the extension of OUT.EXT must\n"
    "         give the mask's record length (data length + 20); --lf ends every record with a line\n"
    "         feed, --decimal writes decimal record numbers, --seed S another set of records\n"
    "  pname  FOLDER/PNAME.QZ1 naming a mask and a data file by their DOS paths (C:\\ARCHIV\\DEMO.MSK)\n"
    "  demo   FOLDER/ARCHIV/DEMO.MSK, DEMO.100 (300 records unless --records), FOLDER/PNAME.QZ1,\n"
    "         the first file of one index (ARCHIV/DEMO.I01/DEMO.I01, on the name) and\n"
    "         FOLDER/QAZX.QZ1 for the index builder; --drive names the drive that maps to FOLDER\n"
    "Exit status 0 when done, 2 for a usage error, 1 when the files cannot be made.\n";

// The digit test comes first because stoull would accept leading blanks and a minus sign. With
// digits only, stoull can fail just by overflow, and its out_of_range is not the invalid_argument
// that stands for a usage error.
std::uint64_t number(const std::string& s, const char* what) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error(std::string(what) + " must be a number: " + s);
    return std::stoull(s);
}

struct Args {
    std::vector<std::string> positional;
    std::string mask;
    std::uint64_t records = 0;
    // Tells "--records 0" from a missing option: data insists on the option, and demo replaces a
    // missing one by 300.
    bool records_given = false;
    std::uint64_t seed = 1;
    bool lf = false;
    bool decimal = false;
    char drive = 'C';
};

Args parse(int argc, char** argv) {
    Args a;
    // Starts at 2 because argv[0] is the program and argv[1] the command. Options are taken in any
    // position and for any command; each command then reads the ones it needs.
    for (int i = 2; i < argc; ++i) {
        const std::string w = argv[i];
        // Takes the next word whatever it looks like and moves the loop's own index past it, so
        // "--mask --lf" makes "--lf" the mask path.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(w + " needs a value");
            return argv[++i];
        };
        if (w == "--mask") a.mask = value();
        else if (w == "--records") {
            a.records = number(value(), "--records");
            a.records_given = true;
        }
        else if (w == "--seed") a.seed = number(value(), "--seed");
        else if (w == "--lf") a.lf = true;
        else if (w == "--decimal") a.decimal = true;
        else if (w == "--drive") {
            const std::string d = value();
            // The cast to unsigned char is needed because isalpha and toupper are undefined for
            // negative char values.
            if (d.size() != 1 || !std::isalpha(static_cast<unsigned char>(d[0]))) throw std::runtime_error("--drive takes a letter");
            a.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(d[0])));
        } else if (w.rfind("--", 0) == 0) throw std::runtime_error("unknown option " + w);
        else a.positional.push_back(w);
    }
    return a;
}

// An invalid_argument with an empty text means a usage error: main answers it with the usage lines
// and status 2. Other exceptions are reported by their message with status 1.
int run(int argc, char** argv) {
    if (argc < 2) throw std::invalid_argument("");
    const std::string command = argv[1];
    if (command == "-h" || command == "--help" || command == "help") {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    const Args a = parse(argc, argv);
    // The count must match exactly, so surplus words are refused as well as missing ones.
    const auto want = [&](std::size_t n) {
        if (a.positional.size() != n) throw std::invalid_argument("");
    };
    if (command == "mask") {
        want(2);
        std::string list;
        if (a.positional[1] == "-") list.assign(std::istreambuf_iterator<char>(std::cin), {});
        else list = producers::read_file(a.positional[1]);
        producers::write_mask_file(a.positional[0], list);
    } else if (command == "data") {
        want(1);
        // Tests whether the option was given rather than its value, so 0 records is allowed and
        // yields a file with the end record alone.
        if (a.mask.empty() || !a.records_given) throw std::invalid_argument("");
        producers::DataOptions o;
        o.records = a.records;
        o.seed = a.seed;
        o.line_feed = a.lf;
        o.hexadecimal = !a.decimal;
        producers::write_data_file(a.positional[0], a.mask, o);
    } else if (command == "pname") {
        want(3);
        // The shell passes UTF-8, while the project file holds its paths in code page 437.
        producers::write_project_file(a.positional[0], platform::cp437::from_utf8(a.positional[1]),
                                      platform::cp437::from_utf8(a.positional[2]));
    } else if (command == "demo") {
        want(1);
        producers::make_demo_archive(a.positional[0], a.records_given ? a.records : 300, a.seed, a.drive);
    } else {
        throw std::invalid_argument("");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // invalid_argument derives from std::exception, so its handler has to come first or the usage
    // text would never be printed.
    try {
        return run(argc, argv);
    } catch (const std::invalid_argument&) {
        std::fputs(kUsage, stderr);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkarchiv: %s\n", e.what());
        return 1;
    }
}
