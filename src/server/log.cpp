/*
 * Writes log lines to standard error and makes request text printable. log_line adds the program
 * name and keeps writing until the whole line is out. quoted escapes bytes that could break the
 * line, and uses is_utf8 to decide whether bytes of 0x80 and up pass through unchanged.
 */
#include "log.h"

#include "document.h"

#include <unistd.h>

void log_line(std::string_view text) {
    // One write per line, so lines of several threads never interleave.
    std::string line = "quillomatic-server: ";
    line.append(text);
    line += '\n';
    for (size_t done = 0; done < line.size();) {
        const ssize_t wrote = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        // A failed or zero-byte write drops the rest of the line instead of looping forever.
        if (wrote <= 0)
            return;
        done += size_t(wrote);
    }
}

std::string quoted(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    const bool cut = text.size() > 80;
    text = text.substr(0, 80);
    const bool utf8 = is_utf8(text);
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\' || (byte >= 0x80 && !utf8)) {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    return out + (cut ? "\"..." : "\"");
}
