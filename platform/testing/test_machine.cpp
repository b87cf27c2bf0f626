/*
 * Builds a complete machine inside a temporary folder and runs programs on it without a terminal.
 * The TestMachine constructor gives the machine a virtual clock, a recording host and speaker and
 * a presenter that calls a hook, and keeps raw pointers to them so that a test can reach them once
 * the machine has taken them over. Keys come from KeyScript::pump, which walks the queued steps,
 * moves the clock and reads video memory to decide when the next key is due. Texts are turned into
 * CP437 on the way in and back into UTF-8 on the way out.
 */
#include "platform/testing/test_machine.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/cp437.h"

namespace platform::testing {

Step press(Key k) {
    Step s;
    s.kind = Step::Kind::Press;
    s.key = k;
    return s;
}

Step idle(int polls) {
    Step s;
    s.kind = Step::Kind::Idle;
    s.polls = polls;
    return s;
}

Step wait_text(int row, int col, std::string_view utf8_text) {
    Step s;
    s.kind = Step::Kind::WaitText;
    s.row = row;
    s.col = col;
    s.text = cp437::from_utf8(utf8_text);
    return s;
}

std::vector<Step> type(std::string_view utf8_text) {
    std::vector<Step> out;
    // The cast keeps bytes from 0x80 up, such as 0x84 for "ä", from turning negative where char is
    // signed.
    for (char c : cp437::from_utf8(utf8_text)) out.push_back(press(char_key(static_cast<std::uint8_t>(c))));
    return out;
}

bool KeyScript::text_shown(const Step& s) const {
    if (s.row != 0) return video_.text(s.row, s.col, static_cast<int>(s.text.size())) == s.text;
    // Each row is searched by itself, so a text that runs on from one row into the next is not
    // found.
    for (int r = 1; r <= Video::kRows; ++r)
        if (video_.text(r, 1, Video::kColumns).find(s.text) != std::string::npos) return true;
    return false;
}

// Delivers at most one key per call; a step that ends without a key passes on to the next in the
// same call. After idle(2) and a press, two non-blocking calls find nothing and the third brings
// the key, while one blocking call uses up both polls (2 ms) and brings it at once.
void KeyScript::pump(Keyboard& kb, bool block) {
    for (;;) {
        if (done()) {
            if (block)
                throw KeyScriptExhausted{"the program waits for a key and the script has none left"};
            // The count runs from the last key pushed and includes polls spent on a WaitText step,
            // but not those of Idle steps. 200000 of them pass, 200 s on the virtual clock, and
            // the next one throws.
            if (++empty_polls_ > kPollLimit)
                throw KeyScriptExhausted{"the program keeps polling for keys after the script ended"};
            clock_.advance(0.001);
            return;
        }
        Step& s = steps_[next_];
        switch (s.kind) {
            case Step::Kind::Press:
                // A key the keyboard refuses stays the current step and is offered again at the
                // next call, so none is dropped.
                if (kb.push(s.key)) {
                    ++next_;
                    empty_polls_ = 0;
                }
                return;
            case Step::Kind::Idle:
                if (s.polls <= 0) {
                    ++next_;
                    continue;
                }
                --s.polls;
                clock_.advance(0.001);
                if (!block) return;
                continue;
            case Step::Kind::WaitText:
                if (text_shown(s)) {
                    ++next_;
                    continue;
                }
                // A blocked program draws nothing more until it gets a key, so a text missing now
                // would not appear and the script gives up at once.
                if (block || ++empty_polls_ > kPollLimit) {
                    throw KeyScriptExhausted{"the screen never showed \"" + cp437::to_utf8(s.text) +
                                             "\" at row " + std::to_string(s.row) + ", column " +
                                             std::to_string(s.col)};
                }
                clock_.advance(0.001);
                return;
        }
    }
}

RecordingHost::RecordingHost()
    : programs{"retrieval", "zelb",  "qazm1", "qazwum", "qazp", "qaz",  "rearrange",
               "sortfile",  "velkorpa", "start", "hilfe", "zusatz", "zobl", "mirk",
               "tesk",      "gorv",  "wum", "sortcall"} {}

// "C:\BIN\Zobl.EXE" is cut after the last separator to "Zobl.EXE", at the first dot to "Zobl",
// then lowered to "zobl" and answered with "/programs/zobl". That path is only a label: no such
// file is created here.
std::optional<std::string> RecordingHost::find_program(std::string_view name) {
    std::string base(name);
    const auto slash = base.find_last_of("\\/:");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    const auto dot = base.find('.');
    if (dot != std::string::npos) base = base.substr(0, dot);
    for (auto& c : base)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    for (const auto& p : programs)
        if (p == base) return "/programs/" + p;
    return std::nullopt;
}

namespace {
// Hands each shown screen to the test's hook.
class HookPresenter final : public Presenter {
public:
    void present(const Video& v) override {
        if (hook) hook(v);
    }
    // Empty until on_present() fills it; the screen is then shown to nobody.
    std::function<void(const Video&)> hook;
};

std::filesystem::path make_temp_root() {
    // mkdtemp writes the unique name over the six X in place, so it needs a modifiable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "archiv-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
    return tmpl;
}
}  // namespace

TestMachine::TestMachine() : TestMachine(Options{}) {}

TestMachine::TestMachine(Options o) : root_(make_temp_root()) {
    std::filesystem::create_directory(root_ / "C");
    // With the extra drive D this becomes "C=<root>/C;D=<root>/D".
    std::string drives = "C=" + (root_ / "C").string();
    for (char d : o.extra_drives) {
        std::filesystem::create_directory(root_ / std::string(1, d));
        drives += ";" + std::string(1, d) + "=" + (root_ / std::string(1, d)).string();
    }
    Machine::Parts parts;
    parts.settings.set("DOS_DRIVES", drives);
    parts.settings.set("DOS_LPT1", "file:" + (root_ / "LPT1.out").string());
    // Syncing to the disk as the host environment says (DOS_SYNC=0 for a benchmark without it),
    // unless the test sets it.
    if (const char* sync = std::getenv("DOS_SYNC")) parts.settings.set("DOS_SYNC", sync);
    for (auto& [k, v] : o.settings) parts.settings.set(k, v);
    parts.start_folder = (root_ / "C").string();
    auto clock = std::make_unique<VirtualClock>(o.start);
    // Taken before the move, which leaves the local unique_ptr empty; the same holds for the host,
    // the speaker and the hook.
    clock_ = clock.get();
    parts.clock = std::move(clock);
    auto host = std::make_unique<RecordingHost>();
    host_ = host.get();
    parts.host = std::move(host);
    auto speaker = std::make_unique<RecordingSpeaker>();
    speaker_ = speaker.get();
    parts.speaker = std::move(speaker);
    auto presenter = std::make_unique<HookPresenter>();
    on_present_ = &presenter->hook;
    parts.presenter = std::move(presenter);
    // The key script needs the machine's video memory, so it is attached after construction.
    machine_ = std::make_unique<Machine>(std::move(parts));
    auto script = std::make_unique<KeyScript>(*clock_, machine_->video());
    script_ = script.get();
    owned_script_ = std::move(script);
    machine_->keyboard().set_source(script_);
    scope_ = std::make_unique<MachineScope>(*machine_);
    if (!o.media.empty()) {
        // Counts the changes made per drive, starting at 0. It is shared because a std::function
        // may be copied, and all copies must go on from the same count.
        auto next = std::make_shared<std::map<char, std::size_t>>();
        // Creates only the folders of the later disks; the first one exists only for C or a drive
        // named in extra_drives.
        for (const auto& [d, caps] : o.media)
            for (std::size_t k = 1; k <= caps.size(); ++k) std::filesystem::create_directory(medium(d, static_cast<int>(k)));
        machine_->fs().set_medium_hook([this, media = o.media, next](char d) -> std::optional<DosFs::Medium> {
            const auto it = media.find(d);
            if (it == media.end() || (*next)[d] >= it->second.size()) return std::nullopt;
            // With caps {1000, -1} for A, the first change gives k = 1, folder "A.1" and cap 1000,
            // the second "A.2" and -1; the third returns nothing above.
            const std::size_t k = ++(*next)[d];
            return DosFs::Medium{medium(d, static_cast<int>(k)).string(), it->second[k - 1]};
        });
    }
}

TestMachine::~TestMachine() {
    // The scope refers to the machine and goes first, and the machine goes before the folders it
    // works in. The error code keeps a failed removal from throwing out of the destructor.
    scope_.reset();
    machine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void TestMachine::on_present(std::function<void(const Video&)> f) { *on_present_ = std::move(f); }

RunOutcome TestMachine::run(const ProgramMain& main, const std::vector<std::string>& args) {
    // Successive runs share one machine, so files, clock and unused keys carry over to the next
    // run.
    RunOutcome out = run_program(*machine_, main, args);
    runs.push_back(out);
    return out;
}

std::filesystem::path TestMachine::folder(char drive) const { return root_ / std::string(1, drive); }

std::filesystem::path TestMachine::medium(char drive, int k) const {
    return k == 0 ? folder(drive) : root_ / (std::string(1, drive) + "." + std::to_string(k));
}

std::filesystem::path TestMachine::path(std::string_view rel, char drive) const {
    // `rel` must not begin with "/", or the path operator would drop the drive's folder.
    return folder(drive) / std::filesystem::path(std::string(rel));
}

void TestMachine::write_file(std::string_view rel, std::string_view bytes, char drive) const {
    const auto p = path(rel, drive);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string; exists() tells it from an empty file.
std::string TestMachine::read_file(std::string_view rel, char drive) const {
    std::ifstream f(path(rel, drive), std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool TestMachine::exists(std::string_view rel, char drive) const {
    return std::filesystem::exists(path(rel, drive));
}

std::string TestMachine::row_text(int row) const {
    // A CP437 character can take up to three bytes in UTF-8, so a byte offset in the result is not
    // a screen column.
    return cp437::to_utf8(machine_->video().text(row, 1, Video::kColumns));
}

std::string TestMachine::screen_utf8() const {
    return cp437::to_utf8(machine_->video().dump_text(1, 1, Video::kRows, Video::kColumns));
}

}  // namespace platform::testing
