// The start-up, the error trap and the end of the four builds.
#include "indexbuilder/qazm1.h"

#include "formats/appendnote.h"
#include "formats/qazx.h"
#include "formats/datrec.h"
#include "formats/pname.h"
#include "formats/text.h"
#include "indexbuilder/mainbib1.h"
#include "indexbuilder/mainbib2.h"
#include "lowlevel/dir.h"
#include "lowlevel/strings.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace indexbuilder {

using namespace platform::literals;
using indexengine::EntryLayer;

const Build kQAZM1{"QAZM1", true, false, Build::TokenTest::Filevorh, EntryLayer::Older, Build::End::Qazm1, "Zobl.exe"};
const Build kQAZWUM{"QAZWUM", true, false, Build::TokenTest::FindFirst, EntryLayer::Older, Build::End::Qazwum,
                    "Zobl.exe"};
const Build kQAZP{"QAZP", false, true, Build::TokenTest::FindFirst, EntryLayer::Current, Build::End::Qazp, "zobl.exe"};
const Build kQAZ{"QAZ", false, true, Build::TokenTest::FindFirst, EntryLayer::Current, Build::End::Qaz, "zobl.exe"};

State& state() { return platform::machine().run_state<State>(); }

namespace {

constexpr std::string_view kRestartMarker = formats::kRestartMarkerName;

bool exists(std::string_view name) {
    std::string status;
    FILEVORH(name, status);
    return status == "VORHANDEN";
}

// An empty file, created and closed at once.
void create_token(std::string_view name) { write_text_file(name, ""); }

void kill(std::string_view name) {
    std::int16_t err = 0;
    lowlevel::FILEKILL(name, err);
}

// Starts the next program in the builder's place; a program that is not there is the run-time
// error "file not found" (53).
[[noreturn]] void start_next(std::string_view name) {
    platform::Runtime& rt = platform::machine().rt();
    rt.close_all();
    rt.guarded([&] {
        if (!platform::chain_start(name)) platform::Runtime::raise(platform::rterr::FileNotFound);
    });
    platform::end_to_dos(0);
}

bool launch_token_present(const Build& b) {
    if (b.token_test == Build::TokenTest::Filevorh) return exists(kLaunchToken);
    std::int16_t result = 0;
    lowlevel::FFIRST(kLaunchToken, 0, result);
    return result == 0;
}

// Whether the hand-off file's paths name a mask and a data file to work on; a path that is not
// in path form, or a file that is missing, is shown by name for the message box's time.
bool hand_off_usable(const State& s) {
    std::string why;
    if (!formats::split_path_form(s.mask_path)) why = "Fehlerhafter Pfad in QAZX.QZ1, Zeile 1 :#" + s.mask_path;
    else if (!formats::split_path_form(s.data_path)) why = "Fehlerhafter Pfad in QAZX.QZ1, Zeile 2 :#" + s.data_path;
    else if (!exists(s.mask_path)) why = "Maske fehlt :#" + s.mask_path;
    else if (!exists(s.data_path)) why = "Datendatei fehlt :#" + s.data_path;
    if (why.empty()) return true;
    std::string answer;
    MELDBOX(2, 17, 10, "", "", "", why + "#Indizes werden nicht erstellt#", answer);
    return false;
}

// The whole of a data file's index work: the mask, the limit, the data file, the indexes.
void index_work(State& s) {
    constexpr std::string_view kNoIndexes = "Indizes werden nicht erstellt";
    if (refuse_too_large(s.mask_path, kNoIndexes)) return;
    std::string status;
    formats::MaskFile mask;
    DBDESCREAD(s.mask_path, s.L, mask, status);
    if (formats::ends_with_nocase(s.mask_path, "MT1")) s.L = 156;
    else if (formats::ends_with_nocase(s.mask_path, "MI1")) s.L = 83;
    s.data_length = s.L - 20;
    IDXMAXREAD();
    formats::settle_appends_beside(platform::machine().fs(), s.data_path);
    if (refuse_too_large(s.data_path, kNoIndexes)) return;
    s.size = lowlevel::FILESIZE(s.data_path);
    s.records = s.L > 0 ? static_cast<double>(s.size - s.L) / static_cast<double>(s.L) : 0;

    // A record length that the data file's name or size contradicts would cut every key at the
    // wrong place: no index is touched.
    const auto by_name = formats::record_length_of_path(s.data_path);
    if (s.L <= 0 || !by_name || static_cast<long>(*by_name) != s.L || s.size % s.L != 0) {
        const std::string ext(formats::last_chars(s.data_path, 3));
        std::string answer;
        MELDBOX(2, 17, 10, "@", "", "",
                std::string("Satzlänge fehlerhaft#Satzlänge lt. Maske :"_cp) + basic_str(static_cast<double>(s.L)) +
                    std::string("#Dateiendung          : "_cp) + ext + std::string("#Dateigröße           :"_cp) +
                    basic_str(static_cast<double>(s.size)) + "#Indizes werden nicht erstellt#<Taste>#",
                answer);
        return;
    }

    std::vector<std::string> list;
    const int n = IDXLIST(list, status);
    for (int d = 1; d <= n && d <= kMaxIndexes; ++d) {
        std::string index_status;
        IDXBUILD(s.data_path, s.first, d, s.size, index_status);
    }
}

[[noreturn]] void builder_end(State& s) {
    platform::Machine& m = platform::machine();
    const bool dos = s.exit_mode == "DOS";
    switch (s.build->end) {
        case Build::End::Qazm1:
            if (dos) {
                m.console().color(7, 0);
                m.rt().close_all();
                m.console().cls();
                platform::end_to_dos(0);
            }
            if (exists(kRestartMarker)) {
                kill(kRestartMarker);
                create_token(kLaunchToken);
                start_next("Gorv.exe");
            }
            create_token(kReturnToken);
            start_next(s.build->launcher);
        case Build::End::Qazwum:
            create_token(kLaunchToken);
            start_next("WUM.exe");
        case Build::End::Qazp:
            if (dos) m.console().color(7, 0);
            create_token(kReturnToken);
            start_next(s.build->launcher);
        case Build::End::Qaz:
            if (dos) {
                create_token(kReturnToken);
                start_next(s.build->launcher);
            }
            m.rt().close_all();
            write_text_file(formats::kStartFileName, formats::write_start_file("ZELB.EXE"));
            create_token(kLaunchToken);
            start_next("ZELB.exe");
    }
    platform::end_to_dos(0);
}

// The trap refers to this run's state: it goes with the run.
struct TrapScope {
    ~TrapScope() { platform::machine().rt().clear_trap(); }
};

}  // namespace

void close_index_files() {
    State& s = state();
    if (!s.engine) return;
    for (std::int16_t slot = 1; slot < indexengine::kSlots; ++slot) {
        std::int16_t err = 0;
        if (s.engine->slot_open(slot)) s.engine->IDXCLOSE(slot, err);
    }
}

void install_error_trap() {
    platform::machine().rt().set_trap([](int err) {
        std::string answer = " ";
        BASERRMSG(err, 0, answer);
        if (answer[0] == 'N') return platform::Runtime::Resume::Retry;
        close_index_files();
        platform::end_to_dos(0);
    });
}

void QAZM1(const std::vector<std::string>& args, const Build& build) {
    platform::Machine& m = platform::machine();
    State& s = state();
    s.build = &build;
    s.engine = std::make_unique<indexengine::IndexEngine>(build.layer);
    for (const auto& a : args) s.command_line += (s.command_line.empty() ? "" : " ") + a;
    lowlevel::UPCASEAZ(s.command_line);  // the command line reaches the program in upper case

    // 1, 2: the error trap; memory for the engine's work area and block buffers.
    const TrapScope trap_scope;
    install_error_trap();
    m.memory().setmem(40960);

    // 3: the launch token.
    if (!launch_token_present(build)) formats::end_without_launch_token();
    kill(kLaunchToken);

    // 4, 5: exit mode, key table, screen and colours.
    s.exit_mode = exists(kExitModeFile) ? "DOS" : "Zobl";
    s.keyfold = KEYFOLD();
    m.console().locate(1, 1);
    m.video().set_cursor_shape(static_cast<std::uint8_t>(m.video().cursor_start() | 0x20), m.video().cursor_end());
    SCRINIT();
    FARBINIT(s.command_line);
    clear_function_keys();

    // 6: the current drive must take a file.
    std::string drive = " ";
    lowlevel::DRVLETTER(drive);
    std::string status;
    DRIVECHK(drive, s.current_dir, status);
    if (status == "ABBRUCH") platform::end_to_dos(0);
    s.current_drive = drive;

    // 7, 8: the hand-off file. A first record that is not a whole number would cut every key at
    // the wrong place: no index is touched.
    bool usable = true;
    if (exists(formats::kHandOffName)) {
        std::string bytes;
        for (const auto& line : read_text_lines(formats::kHandOffName)) bytes += line + "\r\n";
        const formats::HandOff h = formats::read_hand_off(bytes);
        s.hand_off = true;
        // Names not padded to 8.3 ("C:\ARCHIV\DEMO.100") are padded again.
        s.mask_path = formats::mend_path_form(h.mask_path).value_or(h.mask_path);
        s.data_path = formats::mend_path_form(h.data_path).value_or(h.data_path);
        s.first = h.first_to_index();
        if (!h.first_is_whole()) {
            std::string answer;
            MELDBOX(2, 17, 10, "@", "", "",
                    "Fehlerhafte Angabe in QAZX.QZ1#Erster Satz :" + basic_str(h.first_record) +
                        "#Indizes werden nicht erstellt#<Taste>#",
                    answer);
            usable = false;
        }
    }
    s.data_drive = s.data_path.substr(0, 1);

    // 9 to 12, when there is a mask and a data file to work on.
    if (usable && s.hand_off && hand_off_usable(s)) index_work(s);

    // 13.
    builder_end(s);
}

platform::ProgramMain program(const Build& build) {
    return [&build](const std::vector<std::string>& args) { QAZM1(args, build); };
}

}  // namespace indexbuilder
