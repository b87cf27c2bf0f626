/*
 * Serves keys from a bounded queue and asks the source for more only when the queue is empty.
 */
#include "platform/keyboard.h"

#include <stdexcept>

namespace platform {

bool Keyboard::push(Key k) {
    if (buffer_.size() >= kCapacity) return false;
    buffer_.push_back(k);
    return true;
}

// The hook runs before the source, so the screen is up to date before a blocking wait begins.
void Keyboard::pump(bool block) {
    if (idle_hook_) idle_hook_(block);
    if (source_) source_->pump(*this, block);
}

std::optional<Key> Keyboard::peek() {
    if (buffer_.empty()) pump(false);
    if (buffer_.empty()) return std::nullopt;
    return buffer_.front();
}

std::optional<Key> Keyboard::read_nowait() {
    if (buffer_.empty()) pump(false);
    if (buffer_.empty()) return std::nullopt;
    const Key k = buffer_.front();
    buffer_.pop_front();
    return k;
}

Key Keyboard::wait() {
    while (buffer_.empty()) {
        // Without a source nothing here could fill the buffer and the loop would never end.
        if (!source_) throw std::logic_error("keyboard wait without a key source");
        pump(true);
    }
    const Key k = buffer_.front();
    buffer_.pop_front();
    return k;
}

void Keyboard::stuff(std::span<const Key> ks) {
    buffer_.clear();
    for (const Key k : ks) {
        if (buffer_.size() >= kCapacity) break;
        buffer_.push_back(k);
    }
}

}  // namespace platform
