// The machine's devices: the printer ports LPT1-LPT3, the serial ports COM1-COM4, expanded
// memory, and the speaker. Each is mapped onto the host by a setting (README).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings.h"

namespace platform {

// ---- printer ------------------------------------------------------------------------------
// DOS_LPTn: "file:PATH" (appended to), "device:PATH" (a character device such as
// /dev/usb/lp0), or "pipe:COMMAND" (a print command that reads the job on its input, run by
// the shell; default for LPT1 "pipe:lp -o raw"). An unset LPT2/LPT3 is not connected.
class Printer {
public:
    explicit Printer(std::string mapping);
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // BIOS INT 17h function 2 status byte: exactly 90h (not busy, selected) when ready. Ready
    // never starts a job: a file is ready when it can be opened for appending, a device when it
    // can be opened for writing, a pipe when its command is found.
    std::uint8_t status();
    // Sends bytes; the first output of a job opens the file, device or pipe. Returns 0 or a
    // run-time error number (24 device time-out, 25 device fault, 27 out of paper, 57 device I/O
    // error, 68 device unavailable).
    int write(std::string_view bytes);
    // Ends the job: closes the file or device, or closes the pipe and waits for the command.
    // Returns 0 or a run-time error number. Without an open job nothing happens.
    int end_job();
    bool job_open() const;
    const std::string& mapping() const { return mapping_; }

private:
    struct Impl;
    std::string mapping_;
    std::unique_ptr<Impl> impl_;
};

// ---- serial ports ---------------------------------------------------------------------------
struct ComSettings {
    int port = 1;         // 1..4
    long speed = 9600;
    char parity = 'N';    // N, E, O, S, M
    int data_bits = 8;    // 5..8
    int stop_bits = 1;    // 1 or 2
};
// Parses exactly "COMn:speed,parity,data,stop" (blanks around items allowed, case-insensitive);
// nothing for any other form.
std::optional<ComSettings> parse_com_settings(std::string_view line);

// An open serial port: a tty device in raw mode (no output processing, no flow control).
class SerialPort {
public:
    virtual ~SerialPort() = default;
    // Returns 0 or a run-time error number (57 device I/O error, 24 time-out).
    virtual int write(std::string_view bytes) = 0;
    // Every byte that has arrived and is waiting, without waiting for more.
    virtual std::string read_available() = 0;
    virtual std::size_t waiting() = 0;
};

// DOS_COM1..DOS_COM4: the tty device of each port (e.g. /dev/ttyS0, /dev/ttyUSB0).
class SerialPorts {
public:
    explicit SerialPorts(const Settings& s);
    // Opens the mapped port with the settings; nullptr and `err` (68 device unavailable for an
    // unmapped port, 57 when the device cannot be opened or set) on failure.
    std::unique_ptr<SerialPort> open(const ComSettings& cs, int& err);

private:
    std::map<int, std::string> devices_;
};

// ---- expanded memory --------------------------------------------------------------------
// An in-process store of 16 KB pages behind a 64 KB page frame of four physical pages, with the
// manager's status codes (0 success, 83h invalid handle, 87h/88h not enough pages, 89h zero
// pages asked, 8Ah logical page out of range, 8Bh physical page out of range). DOS_EMS_PAGES
// gives the number of pages (0: no manager installed).
class ExpandedMemory {
public:
    static constexpr std::size_t kPageBytes = 16384;
    explicit ExpandedMemory(int total_pages);

    bool installed() const { return total_ > 0; }
    // Version byte of function 46h: 40h for 4.0.
    std::uint8_t version() const { return 0x40; }
    int total_pages() const { return total_; }
    int free_pages() const;
    // The page frame: four physical pages of 16 KB side by side.
    std::uint8_t* frame() { return frame_.data(); }
    std::uint8_t allocate(int pages, std::uint16_t& handle);
    std::uint8_t release(std::uint16_t handle);
    int handle_pages(std::uint16_t handle) const;  // -1 for an unknown handle
    // Maps logical page `logical` (from 0) of the handle to physical page `physical` (0-3).
    std::uint8_t map(int physical, int logical, std::uint16_t handle);

private:
    void unmap(int physical);
    int total_;
    std::vector<std::uint8_t> frame_;
    std::map<std::uint16_t, std::vector<std::vector<std::uint8_t>>> handles_;
    struct Mapping {
        std::uint16_t handle = 0;
        int logical = -1;
    };
    Mapping mapped_[4];
    std::uint16_t next_handle_ = 1;
};

// ---- speaker ----------------------------------------------------------------------------
class Speaker {
public:
    virtual ~Speaker() = default;
    // Sounds `hz` for `seconds`; the caller lets the time pass.
    virtual void tone(int hz, double seconds) = 0;
};

// DOS_SPEAKER "bell" (the terminal bell, at most a few times a second) or "off".
std::unique_ptr<Speaker> make_speaker(const Settings& s, std::function<void()> bell);

}  // namespace platform
