/*
 * Three program entry points ignore their arguments and share one screen, which shows the
 * program's name, waits for the keyboard and returns to the launcher.
 */
#include "outside/oneline.h"

#include "outside/screen.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace outside {

using namespace platform::literals;

namespace {
void one_line(std::string_view name) {
    consume(kLaunchToken);
    // Filling comes before put_text, or it would wipe out the message.
    fill_screen(0x07);
    hide_cursor();
    put_text(12, 10, std::string(name) + std::string(" : programme extérieur, remplaçant.   <Return>"_cp), 0x0F);
    platform::machine().keyboard().wait();
    back_to_launcher();
}
}  // namespace

void tesk::main(const std::vector<std::string>&) { one_line("Tesk"); }
void gorv::main(const std::vector<std::string>&) { one_line("Gorv"); }
void wum::main(const std::vector<std::string>&) { one_line("Wum"); }

}  // namespace outside
