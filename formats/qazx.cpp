/*
 * Converts the builder's hand-off file and the start file between bytes and values. Reading
 * tolerates missing lines, which keep their defaults; writing ends each line with CR LF.
 */
#include "formats/qazx.h"

#include "formats/text.h"

namespace formats {

HandOff read_hand_off(std::string_view bytes) {
    const auto lines = split_lines(bytes);
    HandOff h;
    h.lines = static_cast<int>(lines.size() < 3 ? lines.size() : 3);
    if (lines.size() > 0) h.mask_path = std::string(lines[0]);
    if (lines.size() > 1) h.data_path = std::string(lines[1]);
    // Without a third line first_record stays 0, which first_to_index turns into 1.
    if (lines.size() > 2) h.first_record = leading_value(lines[2]);
    return h;
}

std::string write_hand_off(std::string_view mask_path, std::string_view data_path, std::int64_t count,
                           CountForm form) {
    // The blank takes the place of a sign: 11 gives " 11", -3 gives "-3".
    std::string number = (count >= 0 ? " " : "") + std::to_string(count);
    if (form == CountForm::BlankAround) number += ' ';
    std::string out;
    out.append(mask_path).append("\r\n").append(data_path).append("\r\n").append(number).append("\r\n");
    return out;
}

std::string write_start_file(std::string_view program) {
    return std::string(program) + "\r\n";
}

std::string_view start_file_first_line(std::string_view bytes) {
    const auto lines = split_lines(bytes);
    return lines.empty() ? std::string_view{} : lines.front();
}

}  // namespace formats
