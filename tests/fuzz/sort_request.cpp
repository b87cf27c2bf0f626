// Fuzz target: a sort parameter file sort.inf of arbitrary bytes, taken by the sort program and
// by the run-merge program (which reads the segment list a sort appended) with their checks of
// the data file it names. Whatever the file asks, the data file C:\DATA.100 afterwards holds the
// records it held, each once, closed by its end record, and nothing is left beside it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/datrec.h"
#include "formats/endrec.h"
#include "formats/tokens.h"
#include "fuzz_machine.h"
#include "platform/program.h"
#include "sortmerge/qmp.h"
#include "sortmerge/velkorpa.h"

namespace {

constexpr std::size_t kL = 100;
constexpr int kRecords = 12;

// Twelve records of 100 bytes with few distinct keys (ties in every column), and the end record.
const std::string& data_file() {
    static const std::string bytes = [] {
        std::string out;
        for (int i = 1; i <= kRecords; ++i) {
            std::string r = formats::make_header(' ', ' ', formats::format_record_number(static_cast<std::uint32_t>(i)), "", "");
            for (int k = 0; k < 8; ++k) r += static_cast<char>("ABab"[(i * (k + 3)) % 4]);
            r += " record " + std::to_string(i);
            r.resize(kL, ' ');
            out += r;
        }
        return out + formats::end_record(formats::endtext::Search, "DATA    .100", kL);
    }();
    return bytes;
}

std::vector<std::string> sorted_records(std::string_view file) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at + kL <= file.size(); at += kL) out.emplace_back(file.substr(at, kL));
    std::sort(out.begin(), out.end());
    return out;
}

void check_data_file(std::string_view after) {
    const std::string now = fuzz::machine().read_file("DATA.100");
    if (now.size() != data_file().size()) fuzz::finding(std::string(after) + " changed the data file's length");
    if (now.substr(now.size() - kL) != data_file().substr(data_file().size() - kL))
        fuzz::finding(std::string(after) + " moved the end record");
    if (sorted_records(now) != sorted_records(data_file())) fuzz::finding(std::string(after) + " changed the records");
    for (const auto& e : std::filesystem::directory_iterator(fuzz::machine().folder()))
        if (e.path().filename().string().front() == '~')
            fuzz::finding(std::string(after) + " left " + e.path().filename().string());
}

void fresh_files(std::string_view request) {
    fuzz::put("DATA.100", data_file());
    fuzz::put("sort.inf", request);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view request = fuzz::bytes_of(data, size);
    platform::Machine& m = fuzz::machine().machine();
    fuzz::escape_only_when_waited_for();  // the sort is not stopped with Escape

    // The sort, with memory for segments of four records, and the merge when it starts it.
    fresh_files(request);
    bool merge = false;
    fuzz::run("the sort", [&] {
        m.memory().set_array_free(sortmerge::qmp::kReserve + 5 * static_cast<long>(kL));
        try {
            sortmerge::qmp::main({});
        } catch (const platform::ChainStart& c) {
            merge = c.name == "VELKORPA.EXE";
            throw;
        }
    }, fuzz::Ends::OrLeave);
    check_data_file("the sort");
    if (merge) {
        fuzz::run("the merge after the sort", [] { sortmerge::velkorpa::main({}); }, fuzz::Ends::OrLeave);
        check_data_file("the merge after the sort");
    }

    // The merge on its own, as the sort starts it, over whatever segment list the file holds.
    fresh_files(request);
    fuzz::put(formats::kReturnToken, "");
    fuzz::run("the merge", [] { sortmerge::velkorpa::main({}); }, fuzz::Ends::OrLeave);
    check_data_file("the merge");
    return 0;
}
