// The outside producers of archive input: a mask from a readable field list, a data file of
// generated records, the project file, and a small complete demo archive. Used by the mkarchiv
// tool and by tests that need such files; they write host files directly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "formats/mskline.h"

namespace producers {

// Reads a field list (UTF-8 text) into a mask. One item per line; blank lines and lines
// beginning with "#" are skipped:
//   title TEXT                          mask title (at most 21 characters)
//   data N                              data length (default: the end of the last field)
//   location N                          film location position in the data part (default none)
//   field NAME LENGTH START [pcol=N] [flags=XYZ] [type=C] LABEL...
//                                       a field; without pcol= it gets the next print column
//                                       where it fits the print width, else none (0)
//   print [width=80] [condensed=N] [digit=0] [every=J] [double=N] [lineno=N] [recno=N] [lines=58]
//   text TEXT                           a header text of listings (up to five)
// Throws std::runtime_error naming the line for anything it cannot take.
formats::MaskDesign parse_field_list(std::string_view utf8);

// The field list of the demo archive: name, first name, place, date and keywords, 80 bytes.
std::string_view demo_field_list();

struct DataOptions {
    std::uint64_t records = 0;
    std::uint64_t seed = 1;
    bool line_feed = false;    // every record's last byte (the end of its data part) is 0Ah
    bool hexadecimal = true;   // record numbers as hexadecimal digits
};

// Generates a data file's bytes in large blocks of whole records, the end record
// ("Fin du fichier : " + name12) last, and hands each block to `sink`. Fields are filled by the
// kind their name suggests (NAME/NOM, VORNAME/PRENOM, ORT/LIEU, DATUM/DATE, NR/NUM, the rest
// keywords) with German and French words in CP437; the same seed gives the same file.
void generate_data(const formats::MaskFile& mask, std::string_view name12, const DataOptions& options,
                   const std::function<void(std::string_view)>& sink);

// The blank-padded 12-character DOS name of a host file name ("demo.100" gives "DEMO    .100").
// Throws std::runtime_error when the name is not an 8.3 name.
std::string dos_name_of(const std::filesystem::path& host_file);

// Host file writers. Each throws std::runtime_error on failure.
void write_file(const std::filesystem::path& path, std::string_view bytes);
std::string read_file(const std::filesystem::path& path);
// A mask file from a field list.
void write_mask_file(const std::filesystem::path& path, std::string_view field_list_utf8);
// A data file for the mask file; the file's extension must give the mask's record length.
void write_data_file(const std::filesystem::path& path, const std::filesystem::path& mask_path,
                     const DataOptions& options);
// "PNAME.QZ1" in `folder` naming the two DOS paths (CP437), each brought into path form; throws
// when a path is not a sound project-file line or cannot be brought into path form.
void write_project_file(const std::filesystem::path& folder, std::string_view mask_dos_path,
                        std::string_view data_dos_path);

// A small complete archive in `folder`: <folder>/ARCHIV/DEMO.MSK, <folder>/ARCHIV/DEMO.100 with
// `records` records, <folder>/PNAME.QZ1 naming them as <drive>:\ARCHIV\... (the drive that
// maps to `folder`), the first (empty) file of one index on the name field,
// <folder>/ARCHIV/DEMO.I01/DEMO.I01, and <folder>/QAZX.QZ1 handing the whole data file to the
// index builder.
void make_demo_archive(const std::filesystem::path& folder, std::uint64_t records = 300,
                       std::uint64_t seed = 1, char drive = 'C');

}  // namespace producers
