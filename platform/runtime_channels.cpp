// Placeholder until the run-time channels land: every channel operation raises error 5.
#include "platform/machine.h"
#include "platform/runtime.h"

namespace platform {
struct Runtime::Channels {};
Runtime::Runtime(Machine& m) : m_(m), ch_(std::make_unique<Channels>()) {}
Runtime::~Runtime() = default;
namespace { [[noreturn]] void na() { Runtime::raise(rterr::IllegalFunctionCall); } }
int Runtime::freefile() { return 1; }
bool Runtime::is_open(int) const { return false; }
void Runtime::open_random(int, std::string_view, int, Access, Share) { guarded([] { na(); }); }
void Runtime::open_input(int, std::string_view, Share) { guarded([] { na(); }); }
void Runtime::open_output(int, std::string_view, Share) { guarded([] { na(); }); }
void Runtime::open_append(int, std::string_view, Share) { guarded([] { na(); }); }
void Runtime::open_binary(int, std::string_view, Access, Share) { guarded([] { na(); }); }
void Runtime::open_com(int, std::string_view) { guarded([] { na(); }); }
void Runtime::close(int) {}
void Runtime::close_all() {}
void Runtime::field(int, std::span<const int>) {}
std::string_view Runtime::field_value(int, int) const { return {}; }
void Runtime::lset(int, int, std::string_view) {}
std::string& Runtime::record(int) { static std::string s; return s; }
void Runtime::get(int, std::int64_t) { guarded([] { na(); }); }
void Runtime::put(int, std::int64_t) { guarded([] { na(); }); }
std::string Runtime::line_input(int) { guarded([] { na(); }); return {}; }
std::string Runtime::input_chars(int, int) { return {}; }
void Runtime::print(int, std::string_view, bool) { guarded([] { na(); }); }
void Runtime::write_bytes(int, std::string_view) { guarded([] { na(); }); }
bool Runtime::eof(int) { return true; }
std::int64_t Runtime::lof(int) { return 0; }
std::int64_t Runtime::loc(int) { return 0; }
void Runtime::seek(int, std::int64_t) {}
void Runtime::lprint(std::string_view, bool) { guarded([] { na(); }); }
void Runtime::lprint_end() {}
}  // namespace platform
