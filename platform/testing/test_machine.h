// The test side of the machine: a headless screen read back from video memory, scripted keys,
// a virtual clock, temporary drives and a recorded chain start. A program is run whole with
// run(), after which the test reads the screen, the files and how the program ended.
#pragma once

#include <cstdlib>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "platform/program.h"

namespace platform::testing {

// One step of a key script.
struct Step {
    enum class Kind { Press, Idle, WaitText };
    Kind kind = Kind::Press;
    Key key{};
    int polls = 0;          // Idle: polls that find no key
    int row = 0, col = 0;   // WaitText: where the text must stand
    std::string text;       // WaitText: CP437 bytes
};

Step press(Key k);
// The next `polls` looks at the keyboard find no key.
Step idle(int polls);
// Keys after this step are held back until the screen shows `utf8_text` at (row, col); with row 0,
// anywhere on the screen.
Step wait_text(int row, int col, std::string_view utf8_text);
// The characters of a UTF-8 text as typed keys (CP437 bytes with their scan codes).
std::vector<Step> type(std::string_view utf8_text);

// Keys from a script. An empty look at the keyboard lets 1 ms pass on the virtual clock. A
// program that waits for a key when the script has none left, or keeps polling long after it
// ended, gets KeyScriptExhausted, so a test fails instead of hanging.
class KeyScript final : public KeySource {
public:
    KeyScript(VirtualClock& clock, const Video& video) : clock_(clock), video_(video) {}
    void add(Step s) { steps_.push_back(std::move(s)); }
    bool done() const { return next_ >= steps_.size(); }
    std::size_t remaining() const { return steps_.size() - next_; }
    void pump(Keyboard& kb, bool block) override;

    static constexpr long kPollLimit = 200000;

private:
    bool text_shown(const Step& s) const;

    VirtualClock& clock_;
    const Video& video_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    long empty_polls_ = 0;
};

// Records the tones instead of sounding them.
class RecordingSpeaker final : public Speaker {
public:
    void tone(int hz, double seconds) override { tones.emplace_back(hz, seconds); }
    std::vector<std::pair<int, double>> tones;
};

// Knows a set of program names (lower case, without extension): every program of the system
// and the stand-ins, unless a test removes one.
class RecordingHost final : public ProgramHost {
public:
    RecordingHost();
    std::optional<std::string> find_program(std::string_view name) override;
    std::vector<std::string> programs;
};

class TestMachine {
public:
    struct Options {
        std::vector<char> extra_drives;             // each gets its own temporary folder
        std::map<std::string, std::string> settings;  // DOS_* settings (DOS_SYNC: the host's, else on)
        // The disks a drive gets one after the other when a program changes its medium
        // (DosFs::medium_changed): each a new temporary folder with its own free-space cap
        // (-1: none). Once they are used up a change keeps the last one.
        std::map<char, std::vector<std::int64_t>> media;
        DateTime start{1995, 3, 2, 10, 0, 0, 0};
    };
    TestMachine();
    explicit TestMachine(Options o);
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    Machine& machine() { return *machine_; }
    Video& video() { return machine_->video(); }
    VirtualClock& clock() { return *clock_; }
    KeyScript& script() { return *script_; }
    RecordingHost& host() { return *host_; }
    RecordingSpeaker& speaker() { return *speaker_; }

    // Keys for the next run: Key, Step, a vector of steps, or a UTF-8 text typed key by key.
    template <class... A>
    void keys(A&&... a) {
        (add(std::forward<A>(a)), ...);
    }
    void add(Key k) { script_->add(press(k)); }
    void add(Step s) { script_->add(std::move(s)); }
    void add(const std::vector<Step>& v) {
        for (const auto& s : v) script_->add(s);
    }
    void add(std::string_view utf8) { add(type(utf8)); }
    void add(const char* utf8) { add(std::string_view(utf8)); }

    // Called whenever the machine shows the screen: before each sleep (so a test sees what a
    // message shown for a time showed) and at key polls and file operations, at most about 30
    // times a second of the virtual clock.
    void on_present(std::function<void(const Video&)> f);

    // Runs a program whole; the outcome is also appended to `runs`.
    RunOutcome run(const ProgramMain& main, const std::vector<std::string>& args = {});
    std::vector<RunOutcome> runs;

    // Host folder of a drive, and files in it by a relative path with "/" (names as on the host).
    std::filesystem::path folder(char drive = 'C') const;
    // Host folder of a drive's medium k: 0 the first (folder()), 1 the one the first change put
    // in, and so on.
    std::filesystem::path medium(char drive, int k) const;
    std::filesystem::path path(std::string_view rel, char drive = 'C') const;
    void write_file(std::string_view rel, std::string_view bytes, char drive = 'C') const;
    std::string read_file(std::string_view rel, char drive = 'C') const;
    bool exists(std::string_view rel, char drive = 'C') const;
    // Screen text of a row (CP437 bytes as UTF-8), and of a whole rectangle.
    std::string row_text(int row) const;
    std::string screen_utf8() const;

private:
    std::filesystem::path root_;
    VirtualClock* clock_ = nullptr;
    KeyScript* script_ = nullptr;
    RecordingHost* host_ = nullptr;
    RecordingSpeaker* speaker_ = nullptr;
    std::function<void(const Video&)>* on_present_ = nullptr;
    std::unique_ptr<KeyScript> owned_script_;
    std::unique_ptr<Machine> machine_;
    std::unique_ptr<MachineScope> scope_;
};

// Whether the environment switches syncing off (DOS_SYNC=0), which test machines follow unless
// a test sets it: a test of what a failed sync leaves skips then.
inline bool sync_switched_off() {
    const char* v = std::getenv("DOS_SYNC");
    return v && std::string_view(v) == "0";
}

}  // namespace platform::testing
