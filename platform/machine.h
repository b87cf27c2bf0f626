// The machine the programs believe they run on: video memory, the BIOS keyboard, the clock, DOS
// files, the run-time system, the console, memory, printers, serial ports, expanded memory and
// the speaker, plus the host that carries out chain starts. A program reaches it through
// platform::machine(); the terminal side and the test side differ only in the parts they plug in
// (presenter, key source, clock, speaker, program host).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/devices.h"
#include "platform/dosfs.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/runtime.h"
#include "platform/settings.h"
#include "platform/video.h"

namespace platform {

// Shows video memory somewhere (a terminal); the headless side shows nothing.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void present(const Video& v) = 0;
    // The terminal bell.
    virtual void bell() {}
};

// Finds the programs that a chain start names.
class ProgramHost {
public:
    virtual ~ProgramHost() = default;
    // The host path of the program a chain start of `name` would start ("Zobl.EXE", "QAZP.exe",
    // "zobl.exe": matched without regard to case and without its extension in the programs'
    // folder), or nothing when there is none.
    virtual std::optional<std::string> find_program(std::string_view name) = 0;
};

class Machine {
public:
    struct Parts {
        Settings settings;
        std::string start_folder;                 // host folder the program was started in
        std::unique_ptr<Clock> clock;             // RealClock or VirtualClock
        std::unique_ptr<KeySource> keys;          // terminal decoder or test script
        std::unique_ptr<Presenter> presenter;     // terminal or none
        std::unique_ptr<Speaker> speaker;         // nullptr: from the settings
        std::unique_ptr<ProgramHost> host;
    };

    explicit Machine(Parts parts);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Video& video() { return video_; }
    Keyboard& keyboard() { return keyboard_; }
    // The clock; sleeping on it repaints the terminal first.
    Clock& clock() { return *clock_; }
    Clock& base_clock() { return *base_clock_; }
    Memory& memory() { return memory_; }
    DosFs& fs() { return *fs_; }
    Runtime& rt() { return *runtime_; }
    Console& console() { return console_; }
    ExpandedMemory& ems() { return ems_; }
    SerialPorts& serial() { return serial_; }
    // LPT1..LPT3 (n = 1..3); nullptr for another number.
    Printer* printer(int n);
    ProgramHost& host() { return *host_; }
    const Settings& settings() const { return settings_; }
    KeySource* key_source() { return keys_.get(); }
    Presenter* presenter() { return presenter_.get(); }

    // Sounds a tone for `ticks` BIOS clock ticks; the time passes.
    void sound(int hz, double ticks);
    // Repaints the terminal now, or (now = false) when the last repaint is more than ~1/30 s
    // ago. Called from key polls, sleeps and file operations, so long work shows progress.
    void present(bool now = false);

    // Program-wide state of a library that programs link (the window stack, a directory search
    // in progress): one object of each type, made on first use. Every run starts without any:
    // run_program drops them before and after the program.
    // Found by a number given to each type once, so that routines called for every record can
    // ask for their state without hashing the type.
    template <class T>
    T& run_state() {
        static const std::size_t id = next_run_state_id();
        if (id < run_state_.size() && run_state_[id]) return *static_cast<T*>(run_state_[id].get());
        auto made = std::make_shared<T>();  // its constructor may ask for other state
        if (run_state_.size() <= id) run_state_.resize(id + 1);
        run_state_[id] = made;
        return *made;
    }
    void drop_run_state() { run_state_.clear(); }

private:
    class PresentingClock;

    Settings settings_;
    Video video_;
    Keyboard keyboard_;
    std::unique_ptr<Clock> base_clock_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<KeySource> keys_;
    std::unique_ptr<Presenter> presenter_;
    std::unique_ptr<Speaker> speaker_;
    std::unique_ptr<ProgramHost> host_;
    Memory memory_;
    std::unique_ptr<DosFs> fs_;
    Console console_;
    ExpandedMemory ems_;
    SerialPorts serial_;
    std::unique_ptr<Printer> printers_[3];
    std::unique_ptr<Runtime> runtime_;
    double last_present_ = -1.0;
    static std::size_t next_run_state_id();
    std::vector<std::shared_ptr<void>> run_state_;
};

// The machine of the running program.
Machine& machine();
bool has_machine();
// Makes `m` the running machine for the scope's life (nests).
class MachineScope {
public:
    explicit MachineScope(Machine& m);
    ~MachineScope();
    MachineScope(const MachineScope&) = delete;
    MachineScope& operator=(const MachineScope&) = delete;

private:
    Machine* previous_;
};

}  // namespace platform
