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
// /bin/sh -c with its output discarded; default for LPT1 "pipe:lp -o raw"). An unset LPT2/LPT3,
// an empty mapping or one of another form is not connected.
class Printer {
public:
    // Status bytes (BIOS printer status: 80h not busy, 20h paper out, 10h selected, 08h I/O
    // error). Only kReady is ready.
    static constexpr std::uint8_t kReady = 0x90;         // not busy, selected
    static constexpr std::uint8_t kNotConnected = 0x30;  // nothing on the port (no mapping)
    static constexpr std::uint8_t kOffline = 0x08;       // mapped, but cannot be reached
    static constexpr std::uint8_t kPaperOut = 0x38;      // the device reports paper out
    static constexpr std::uint8_t kBusy = 0x10;          // the device is held by another user

    // `time_limit`: seconds a blocked device may take before a write or the end of a job gives
    // up with a time-out.
    explicit Printer(std::string mapping, double time_limit = 10.0);
    // Ends an open job (as end_job).
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // BIOS INT 17h function 2 status byte: exactly kReady when ready. Ready never starts a job
    // and creates nothing: a file is ready when it can be opened for appending (or, while it
    // does not exist, its folder lets the program create it), a device when it can be opened
    // for writing and a printer driver behind it reports no paper-out or off-line, a pipe when
    // the program that its command names first is found (on PATH for a name without "/").
    // kReady while a job is open.
    std::uint8_t status();
    // Sends bytes unchanged; the first output of a job opens the file (appending), device or
    // pipe (starting the command). Returns 0 or a run-time error number: 68 not connected or
    // the device or print command missing, 57 device I/O error (or the target cannot be
    // opened), 24 time-out (the device took no byte for the time limit; the job stays open,
    // so a repeat goes on with it), 27 out of paper (a device reporting it), 25 device fault
    // (the print command stopped reading: that job is over, a repeat starts a new one). After
    // an error some of the bytes may have been sent.
    int write(std::string_view bytes);
    // Ends the job: closes the file or device, or closes the pipe and waits for the command.
    // Returns 0 or a run-time error number: 25 when the command ends with a non-zero status or
    // by a signal, 24 when it has not ended within the time limit (it is left to finish on its
    // own), 57 when closing fails. Without an open job nothing happens.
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
    long speed = 9600;    // 110, 150, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200
    char parity = 'N';    // N, E, O, S, M (upper case)
    int data_bits = 8;    // 5..8
    int stop_bits = 1;    // 1 or 2
};
// Parses exactly "COMn:speed,parity,data,stop" (blanks and tabs around items allowed,
// case-insensitive); nothing for any other form.
std::optional<ComSettings> parse_com_settings(std::string_view line);

// An open serial port: a tty device in raw mode (no output processing, no flow control). It is
// closed when destroyed.
class SerialPort {
public:
    virtual ~SerialPort() = default;
    // Sends every byte. Returns 0 or a run-time error number (57 device I/O error, 24 time-out:
    // the device took no byte for the time limit).
    virtual int write(std::string_view bytes) = 0;
    // Every byte that has arrived and is waiting, without waiting for more (a read error ends
    // the reading: what came before it is returned).
    virtual std::string read_available() = 0;
    // The number of bytes waiting.
    virtual std::size_t waiting() = 0;
};

// DOS_COM1..DOS_COM4: the tty device of each port (e.g. /dev/ttyS0, /dev/ttyUSB0).
class SerialPorts {
public:
    // `time_limit`: seconds a write may wait for a blocked device before its time-out.
    explicit SerialPorts(const Settings& s, double time_limit = 10.0);
    // Opens the mapped port with the settings; nullptr and `err` (68 device unavailable for an
    // unmapped port, 57 when the device cannot be opened or set) on failure, err 0 on success.
    std::unique_ptr<SerialPort> open(const ComSettings& cs, int& err);

private:
    std::map<int, std::string> devices_;
    double time_limit_;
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
    // The page frame: four physical pages of 16 KB side by side, at the segment that function
    // 41h reports.
    std::uint8_t* frame() { return frame_.data(); }
    std::uint16_t frame_segment() const { return 0xE000; }
    std::uint8_t allocate(int pages, std::uint16_t& handle);
    std::uint8_t release(std::uint16_t handle);
    int handle_pages(std::uint16_t handle) const;  // -1 for an unknown handle
    // Maps logical page `logical` (from 0) of the handle to physical page `physical` (0-3). A
    // physical page that holds that logical page already stays as it is: nothing is copied (the
    // frame holds the page's live bytes; a mapping always names a handle that exists, since
    // releasing a handle ends its mappings).
    std::uint8_t map(int physical, int logical, std::uint16_t handle) {
        if (physical >= 0 && physical <= 3 && logical >= 0 && mapped_[physical].handle == handle &&
            mapped_[physical].logical == logical)
            return 0;
        return map_page(physical, logical, handle);
    }
    // How many 16 KB pages the maps have copied between the frame and the store so far.
    std::uint64_t page_copies() const { return page_copies_; }

private:
    std::uint8_t map_page(int physical, int logical, std::uint16_t handle);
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
    std::uint64_t page_copies_ = 0;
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
