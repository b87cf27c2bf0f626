// The retrieval program's scan over a data file on the host, for bench/retrieval_scan.sh (run by
// hand): the folder becomes drive C:, the mask gives the record length and the field of the
// term, and the scan writes its hits to C:\SUCHD001.SUC as the program does. Prints the time,
// the records read and the hits.
//   retrieval_scan_bench FOLDER MASK.MSK DATA.EXT FIELD TERM
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/pname.h"
#include "platform/testing/test_machine.h"
#include "retrieval/mask.h"
#include "retrieval/search.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: retrieval_scan_bench FOLDER MASK.MSK DATA.EXT FIELD TERM\n");
        return 2;
    }
    platform::testing::TestMachine::Options o;
    o.settings["DOS_DRIVES"] = std::string("C=") + argv[1];
    platform::testing::TestMachine tm(o);
    const auto dos = [](const char* name) { return "C:\\" + formats::mend_path_form(std::string("C:\\") + name).value().substr(3); };

    std::int32_t L = 0, location = 0;
    std::int16_t count = 0;
    retrieval::FieldTables fields;
    retrieval::MaskSettings settings;
    std::string status;
    retrieval::MSKREAD(dos(argv[2]), L, fields, count, settings, location, status);
    if (status != "VORHANDEN") {
        std::fprintf(stderr, "mask: %s\n", status.c_str());
        return 1;
    }
    std::vector<retrieval::Term> terms;
    for (int i = 1; i <= count; ++i) {
        const formats::MaskField& f = fields.field[static_cast<std::size_t>(i)];
        if (f.name.substr(0, f.name.find_last_not_of(' ') + 1) != argv[4]) continue;
        terms.push_back(retrieval::Term{argv[5], static_cast<std::int16_t>(i), static_cast<std::int32_t>(f.record_first()),
                                        static_cast<std::int32_t>(f.length), static_cast<std::int32_t>(f.record_last())});
    }
    if (terms.empty()) {
        std::fprintf(stderr, "no field %s in the mask\n", argv[4]);
        return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const retrieval::ScanOutcome out = retrieval::scan_source(dos(argv[3]), "C:\\SUCHD001.SUC", L, terms);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (out.kind != retrieval::ScanOutcome::Kind::Done) {
        std::fprintf(stderr, "the scan failed\n");
        return 1;
    }
    std::printf("%.3f %lld %lld\n", seconds, static_cast<long long>(out.read), static_cast<long long>(out.hits));
    return 0;
}
