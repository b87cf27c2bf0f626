// Fuzz target: a file of arbitrary bytes as the copy program reads its outside files: as the
// project file PNAME.QZ1 (its two items, their defaults and the checks that must hold before a
// path is used), through the pure reader and from the drive; and as a data file's location file,
// whose items give the positions of the dossier numbers, which must lie in the record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "copyconv/kopier.h"
#include "copyconv/zelb.h"
#include "formats/pname.h"
#include "fuzz_machine.h"

namespace {
bool in_path_form(const std::string& a, const std::string& b) {
    return formats::split_path_form(a).has_value() && formats::split_path_form(b).has_value();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::bytes_of(data, size);
    const copyconv::ProjectPaths p = copyconv::read_project_paths(bytes, "C:\\ARCHIV\\");
    if (p.sound && !in_path_form(p.mask_path, p.data_path)) fuzz::finding("a sound project file names no path form");

    fuzz::put("PNAME.QZ1", bytes);
    std::string working_dir = "C:\\", mask, data_path, result;
    fuzz::run("PNAMELESEN", [&] { copyconv::PNAMELESEN(working_dir, mask, data_path, result); });
    if (result == "OK" && !in_path_form(mask, data_path)) fuzz::finding("PNAMELESEN took " + mask + " and " + data_path);

    for (const std::uint32_t L : {21u, 100u, 999u}) {
        const auto d = copyconv::dossier_params(bytes, L);
        if (d && (d->N < 1 || d->N > 9 || d->S < 21 || d->E < 21 || d->S + d->N - 1 > static_cast<int>(L) ||
                  d->E + d->N - 1 > static_cast<int>(L)))
            fuzz::finding("dossier numbers outside the record");
    }
    return 0;
}
