#include "dialog/message.h"

#include <algorithm>

#include "dialog/screen.h"
#include "platform/machine.h"

namespace dialog {

namespace {

bool is_prompt(const std::string& line) { return line.find('<') != std::string::npos; }

}  // namespace

// "A#B#C" gives A and B, and "##" gives two empty lines.
std::vector<std::string> message_lines(std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('#', at)) != std::string_view::npos; at = end + 1)
        lines.emplace_back(text.substr(at, end - at));
    return lines;
}

void show_message(int row, int column, std::vector<std::string> lines, std::string title, std::string footer,
                  const MessageLook& look) {
    const bool prompt = look.prompt_rule && std::any_of(lines.begin(), lines.end(), is_prompt);
    const int fixed = (prompt ? 1 : 0) + look.extra_rows + (title.empty() ? 0 : look.title_rows) +
                      (footer.empty() ? 0 : look.footer_rows);

    // Keep to the screen: inner columns up to 79, inner rows up to 24.
    int width = std::min(longest(lines) + 2, 80 - column);
    width = std::max(width, 1);
    const int rows_free = 25 - row;
    for (int body = static_cast<int>(lines.size()); body > 0 && body + fixed > rows_free;) {
        // Drop the last text line that is not a prompt.
        auto it = std::find_if(lines.rbegin(), lines.rend(), [&](const std::string& l) { return !(look.prompt_rule && is_prompt(l)); });
        if (it == lines.rend()) break;
        lines.erase(std::next(it).base());
        body = static_cast<int>(lines.size());
    }
    const int height = static_cast<int>(lines.size()) + fixed;

    // The window widens itself to a longer title or footer (keeping to the screen); the lines and
    // the prompt rule keep the lines' width.
    look.open(two_digits(row) + two_digits(column) + two_digits(width) + two_digits(height), title, footer);

    int at = row + (title.empty() ? look.first_line : look.first_line_titled);
    for (const std::string& line : lines) {
        const std::string shown = line.substr(0, static_cast<std::size_t>(std::max(width - 1, 0)));
        if (look.prompt_rule && is_prompt(line)) {
            put_text(at, column - 1, window_rule(width), look.text);
            ++at;
        }
        put_text(at, column + 1, shown, look.text);
        ++at;
    }
}

void message_tone(int kind) {
    platform::Machine& m = platform::machine();
    switch (kind) {
    case 1: m.sound(200, 0.99); break;
    case 2: m.sound(1000, 1.99); break;
    case 3:
        m.sound(1000, 1.99);
        m.sound(1500, 1.99);
        break;
    default: break;
    }
}

}  // namespace dialog
