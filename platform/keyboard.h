// The BIOS keyboard: a buffer of at most 15 keys that a key source fills (the terminal decoder,
// or a test script), read with or without waiting, flushed, and filled directly by START.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/keys.h"

namespace platform {

class Keyboard;

// Where keys come from. pump() moves keys that have arrived into the buffer; with `block` it
// returns only once the buffer holds a key (a test script that has none left throws instead).
class KeySource {
public:
    virtual ~KeySource() = default;
    virtual void pump(Keyboard& kb, bool block) = 0;
};

class Keyboard {
public:
    static constexpr std::size_t kCapacity = 15;

    void set_source(KeySource* s) { source_ = s; }
    KeySource* source() const { return source_; }
    // Called before every look at the source; `waiting` is true when the program blocks. The
    // machine uses it to repaint the terminal.
    void set_idle_hook(std::function<void(bool waiting)> hook) { idle_hook_ = std::move(hook); }

    // Puts a key at the tail; false when the buffer is full (the key is lost, as on the BIOS).
    bool push(Key k);
    // INT 16h function 1: the key at the head, left in the buffer; nothing when none is waiting.
    std::optional<Key> peek();
    // One key without waiting (INKEY$): removed from the buffer, or nothing.
    std::optional<Key> read_nowait();
    // INT 16h function 0: waits until a key is there and removes it.
    Key wait();
    // Empties the buffer (KBFLUSH). Keys still in the terminal's input are not touched.
    void flush() { buffer_.clear(); }
    // Replaces the buffer's content with the keys (at most 15 are kept), as START does.
    void stuff(std::span<const Key> ks);
    std::vector<Key> contents() const { return {buffer_.begin(), buffer_.end()}; }
    std::size_t size() const { return buffer_.size(); }

private:
    void pump(bool block);

    std::deque<Key> buffer_;
    KeySource* source_ = nullptr;
    std::function<void(bool)> idle_hook_;
};

}  // namespace platform
