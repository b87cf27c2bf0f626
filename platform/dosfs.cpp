// Placeholder until the DOS file layer lands: every call fails.
#include "platform/dosfs.h"

namespace platform {
struct DosFs::Impl {};
DosFs::DosFs(const Settings&, std::string) : impl_(std::make_unique<Impl>()) {}
DosFs::~DosFs() = default;
void DosFs::set_idle_hook(std::function<void()>) {}
void DosFs::set_fault_hook(FaultHook*) {}
bool DosFs::drive_mapped(char) const { return false; }
std::string DosFs::drive_folder(char) const { return {}; }
char DosFs::current_drive() const { return 'C'; }
DosErr DosFs::set_current_drive(char) { return DosErr::InvalidDrive; }
std::string DosFs::current_dir(char) const { return {}; }
DosErr DosFs::chdir(std::string_view) { return DosErr::InvalidFunction; }
std::int64_t DosFs::free_bytes(char) { return -1; }
DosFs::Resolved DosFs::resolve(std::string_view) const { return {{}, {}, DosErr::InvalidFunction}; }
std::optional<FileId> DosFs::file_id(std::string_view) const { return std::nullopt; }
DosFs::Opened DosFs::open(std::string_view, int, int) { return {0, DosErr::InvalidFunction}; }
DosFs::Opened DosFs::create(std::string_view, std::uint8_t) { return {0, DosErr::InvalidFunction}; }
DosFs::Opened DosFs::create_new(std::string_view, std::uint8_t) { return {0, DosErr::InvalidFunction}; }
DosErr DosFs::close(std::uint16_t) { return DosErr::InvalidHandle; }
void DosFs::close_all() {}
bool DosFs::is_open(std::uint16_t) const { return false; }
std::optional<FileId> DosFs::file_id(std::uint16_t) const { return std::nullopt; }
DosFs::Transfer DosFs::read(std::uint16_t, void*, std::uint32_t) { return {0, DosErr::InvalidHandle}; }
DosFs::Transfer DosFs::write(std::uint16_t, const void*, std::uint32_t) { return {0, DosErr::InvalidHandle}; }
DosFs::Position DosFs::seek(std::uint16_t, std::int64_t, int) { return {0, DosErr::InvalidHandle}; }
DosFs::Position DosFs::size(std::uint16_t) { return {0, DosErr::InvalidHandle}; }
DosErr DosFs::get_stamp(std::uint16_t, DosStamp&) { return DosErr::InvalidHandle; }
DosErr DosFs::set_stamp(std::uint16_t, DosStamp) { return DosErr::InvalidHandle; }
DosErr DosFs::remove(std::string_view) { return DosErr::InvalidFunction; }
DosErr DosFs::rename(std::string_view, std::string_view) { return DosErr::InvalidFunction; }
DosErr DosFs::mkdir(std::string_view) { return DosErr::InvalidFunction; }
DosErr DosFs::rmdir(std::string_view) { return DosErr::InvalidFunction; }
DosErr DosFs::get_attributes(std::string_view, std::uint8_t&) { return DosErr::InvalidFunction; }
DosErr DosFs::set_attributes(std::string_view, std::uint8_t) { return DosErr::InvalidFunction; }
DosErr DosFs::find_first(std::string_view, std::uint8_t, FindState&) { return DosErr::InvalidFunction; }
DosErr DosFs::find_next(FindState&) { return DosErr::NoMoreFiles; }
bool DosFs::valid_83(std::string_view) { return false; }
std::string DosFs::trim_component(std::string_view c) { return std::string(c); }
bool DosFs::wildcard_match(std::string_view, std::string_view) { return false; }
DosStamp dos_stamp_of(std::int64_t) { return {}; }
}  // namespace platform
