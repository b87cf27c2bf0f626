#include "fuzz_machine.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/keys.h"
#include "platform/program.h"

namespace fuzz {

namespace {

constexpr int kMostKeys = 500;

// A user who presses Escape whenever the program looks for a key and none is waiting.
class EscapeKeys final : public platform::KeySource {
public:
    void pump(platform::Keyboard& kb, bool block) override {
        if (kb.size() > 0 || (only_waits && !block)) return;
        if (++keys > kMostKeys) throw platform::KeyScriptExhausted{"the program keeps asking for keys"};
        kb.push(platform::keys::Esc);
    }
    int keys = 0;
    bool only_waits = false;
};

EscapeKeys& escape_keys() {
    static EscapeKeys k;
    return k;
}

// The drive's folder lies in memory where the host has such a folder (and TMPDIR names no
// other): on a disk, thousands of small files a second written and emptied wait for its writes.
platform::testing::TestMachine make_machine() {
    std::error_code ec;
    if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", ec)) ::setenv("TMPDIR", "/dev/shm", 0);
    return platform::testing::TestMachine{};
}

}  // namespace

platform::testing::TestMachine& machine() {
    static platform::testing::TestMachine tm = make_machine();
    static const bool keys_set = (tm.machine().keyboard().set_source(&escape_keys()), true);
    (void)keys_set;
    return tm;
}

void escape_only_when_waited_for() {
    (void)machine();
    escape_keys().only_waits = true;
}

void put(std::string_view rel, std::string_view bytes) { machine().write_file(rel, bytes); }

void run(std::string_view what, const std::function<void()>& body, Ends ends) {
    platform::Machine& m = machine().machine();
    m.keyboard().flush();
    m.rt().clear_trap();
    escape_keys().keys = 0;
    const platform::RunOutcome out = platform::run_program(m, [&](const std::vector<std::string>&) { body(); }, {});
    using End = platform::RunOutcome::End;
    const std::string w(what);
    switch (out.end) {
        case End::Returned: return;
        case End::ToDos:
            if (ends == Ends::OrLeave) return;
            finding(w + " ended the program to DOS " + out.message);
        case End::Chain:
            if (ends == Ends::OrLeave) return;
            finding(w + " started " + out.chain_name);
        case End::FatalError: finding(w + ": " + out.message);
        case End::ScriptExhausted: finding(w + ": " + out.message);
    }
    finding(w + ": an end of no known kind");
}

void finding(std::string_view what) {
    std::cerr << "fuzz finding: " << what << std::endl;
    std::error_code ec;
    std::filesystem::remove_all(machine().folder().parent_path(), ec);  // abort() leaves it otherwise
    std::abort();
}

}  // namespace fuzz
