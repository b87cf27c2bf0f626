// The run-time system of the programs: numbered file channels (fixed-record files with a record
// buffer laid out in fields, sequential text files, serial ports), the error trap, and the
// printer output. A failing operation raises a run-time error number (doserr.h); with a trap
// installed the trap answers Retry (the operation is performed again) or Next (the program goes
// on after it, the operation having done nothing); without one the program ends with the
// run-time system's message.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/doserr.h"

namespace platform {

class Machine;

// A run-time error on its way to the trap.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(int number);
    int number() const { return number_; }

private:
    int number_;
};

// A run-time error that no trap took; it ends the program.
class FatalRuntimeError : public std::runtime_error {
public:
    explicit FatalRuntimeError(int number);
    int number() const { return number_; }

private:
    int number_;
};

enum class Access { Default, Read, Write, ReadWrite };
// Default is compatibility mode; DenyAll is LOCK READ WRITE, DenyWrite LOCK WRITE, DenyRead
// LOCK READ, DenyNone SHARED.
enum class Share { Default, DenyAll, DenyWrite, DenyRead, DenyNone };

class Runtime {
public:
    enum class Resume { Retry, Next };
    using Trap = std::function<Resume(int error_number)>;

    explicit Runtime(Machine& m);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // ---- error trap ------------------------------------------------------------------
    void set_trap(Trap t) { trap_ = std::move(t); }
    void clear_trap() { trap_ = nullptr; }
    bool has_trap() const { return static_cast<bool>(trap_); }
    int last_error() const { return last_error_; }  // ERR

    // Runs `op` under the trap. Returns true when op completed; false when the trap answered
    // Next. A RuntimeError raised while the trap itself runs ends the program.
    template <class F>
    bool guarded(F&& op) {
        for (;;) {
            try {
                op();
                return true;
            } catch (const RuntimeError& e) {
                if (handle(e.number()) == Resume::Next) return false;
            }
        }
    }
    // Raises run-time error n from inside a guarded operation (throws RuntimeError).
    [[noreturn]] static void raise(int number);
    // The trap's answer to error n; without a trap, or inside the trap, throws FatalRuntimeError.
    Resume handle(int number);

    // ---- channels (1 to 255) ---------------------------------------------------------
    // Each of these runs guarded: on a failure the trap decides, and after Next the call returns
    // having done nothing (functions return 0 or an empty text).
    int freefile();                       // lowest free channel; 67 when none
    bool is_open(int ch) const;
    // Fixed-record file (OPEN ... FOR RANDOM ... LEN = reclen). A missing file is created.
    // Access Default tries read/write, then read only, then write only.
    void open_random(int ch, std::string_view path, int reclen, Access a = Access::Default,
                     Share s = Share::Default);
    void open_input(int ch, std::string_view path, Share s = Share::Default);   // 53 when missing
    void open_output(int ch, std::string_view path, Share s = Share::Default);  // creates/empties
    void open_append(int ch, std::string_view path, Share s = Share::Default);  // creates
    void open_binary(int ch, std::string_view path, Access a = Access::Default,
                     Share s = Share::Default);
    // Serial port from a settings line "COM2:9600,N,8,2" (the port mapped by DOS_COMn).
    void open_com(int ch, std::string_view settings);
    void close(int ch);                   // a channel that is not open is no error
    void close_all();

    // Record buffer of a fixed-record channel, reclen bytes; FIELD lays it out in fields.
    void field(int ch, std::span<const int> widths);
    std::string_view field_value(int ch, int index) const;  // index from 1
    void lset(int ch, int index, std::string_view value);   // LSET: padded with blanks, cut
    std::string& record(int ch);
    // GET / PUT record n (from 1; 0 = the record after the last one moved). GET past the end
    // fills the buffer with zeros; n below 0 raises 63.
    void get(int ch, std::int64_t recno = 0);
    void put(int ch, std::int64_t recno = 0);

    // Sequential channels.
    std::string line_input(int ch);                  // LINE INPUT #: up to CR LF (or LF); 62 at the end
    std::string input_chars(int ch, int n);          // INPUT$(n, #ch); on a serial port, what is there
    void print(int ch, std::string_view text, bool newline = true);  // PRINT #: CR LF after
    void write_bytes(int ch, std::string_view bytes);                // PUT of a binary file / serial output
    bool eof(int ch);
    std::int64_t lof(int ch);                        // length; on a serial port the bytes waiting
    std::int64_t loc(int ch);
    void seek(int ch, std::int64_t position);        // SEEK #: record or byte position from 1

    // ---- printer -----------------------------------------------------------------------
    // LPRINT on LPT1: the text, then CR LF unless `newline` is false. Device errors (24, 25, 27,
    // 57) go to the trap.
    void lprint(std::string_view text, bool newline = true);
    // Ends the print job (the spooler receives it).
    void lprint_end();

private:
    struct Channels;
    Machine& m_;
    Trap trap_;
    bool in_trap_ = false;
    int last_error_ = 0;
    std::unique_ptr<Channels> ch_;
};

}  // namespace platform
