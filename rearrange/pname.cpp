/*
 * Reads and writes the project file that holds the mask path and the data path. PNAME repeats
 * FIEXIST until the file is found, is missing, or the user ends the DOS error box; it then reads
 * the bytes in one go, closes the file and leaves the judging of the lines to the formats parser.
 * PNAMESAVE probes the drive before it opens anything. Both close through PNCLOSE, which also
 * marks the entry in the shared file-status table.
 */
#include "rearrange/pname.h"

#include <algorithm>
#include <optional>

#include "formats/pname.h"
#include "platform/machine.h"
#include "rearrange/meldung.h"
#include "rearrange/state.h"

namespace rearrange {

namespace {

constexpr std::int64_t kMostBytes = 32767;  // as much as one read takes

void set_entry(std::int16_t fileno, std::string_view text) {
    // A number outside 1 to 20 has no entry here and is passed over, which keeps the index within
    // the table.
    if (fileno >= 1 && fileno <= 20) state().FSTATTAB[static_cast<std::size_t>(fileno)].status = file_status_text(text);
}

// Both paths failing: the outcome of a missing, short or empty file.
void failed(std::string& status, std::string& maskstatus, std::string& datastatus) {
    status = "PNAME FEHLER";
    maskstatus = "MSK !OK";
    datastatus = "DAT !OK";
}

}  // namespace

void PNAME(std::int16_t fileno, std::string_view path, std::string& maskpath, std::string& datapath,
           std::string& status, std::string& maskstatus, std::string& datastatus) {
    for (;;) {
        std::int16_t code = 0, err = 0;
        FIEXIST(path, code, err);
        if (code == 1) break;
        if (code == 0) {
            failed(status, maskstatus, datastatus);
            return;
        }
        // Codes 3 and 4 arrive here; the answer "1" goes round the loop and probes afresh.
        std::string answer;
        DOSERRM("", err, answer);
        if (answer != "1") {
            status = "ABBRUCH";
            maskstatus = "MSK !OK";
            datastatus = "DAT !OK";
            return;
        }
    }

    // Opened as a binary file: a text channel ends at a byte 1Ah, so the line rule would never see
    // one and the read of the file's length would run past that end.
    platform::Runtime& rt = platform::machine().rt();
    rt.open_binary(fileno, path, platform::Access::Read);
    if (!rt.is_open(fileno)) {
        failed(status, maskstatus, datastatus);
        return;
    }
    const std::int64_t size = rt.lof(fileno);
    // A file of 40000 bytes is read up to byte 32767, and the cap also keeps the cast to int in
    // range. An empty file skips the read.
    const std::string bytes = size > 0 ? rt.input_chars(fileno, static_cast<int>(std::min(size, kMostBytes))) : "";
    // Closed before the parsing, so no return below can leave the file number open.
    PNCLOSE(fileno);

    const formats::ProjectFile p = formats::read_project_file(std::optional<std::string_view>(bytes));
    if (!p.found || p.lines == 0) {
        failed(status, maskstatus, datastatus);
        return;
    }
    maskpath = p.mask.path;
    if (p.lines == 1) {
        status = "PNAME FEHLER";
        datastatus = "DAT !OK";
        return;
    }
    maskstatus = p.mask.state == formats::LineState::Sound ? "MSK OK" : "MSK !OK";
    datapath = p.data.path;
    const bool data_sound = p.data.state == formats::LineState::Sound;
    datastatus = data_sound ? "DAT OK" : "DAT !OK";
    // Follows the data line alone: a failing mask line beside a sound data line gives "MSK !OK"
    // together with "PNAME OK".
    status = data_sound ? "PNAME OK" : "PNAME FEHLER";
}

void PNCLOSE(std::int16_t fileno) {
    platform::machine().rt().close(fileno);
    set_entry(fileno, "FILE CLOSED");
}

void PNAMESAVE(std::int16_t fileno, std::string_view path, std::string_view drive, std::string_view maskpath,
               std::string_view datapath, std::string& status) {
    CHECKLW(drive, status);
    if (status == "ABBRUCH") return;
    platform::Runtime& rt = platform::machine().rt();
    rt.open_output(fileno, path);
    rt.write_bytes(fileno, formats::write_project_file(maskpath, datapath));
    // Must come before PNCLOSE, which overwrites the entry; the other way round a closed file
    // would stay listed under its path.
    set_entry(fileno, path);
    PNCLOSE(fileno);
    status = "OK";
}

}  // namespace rearrange
