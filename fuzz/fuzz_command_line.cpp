// Fuzz target of the lists that arrive from outside: forwarded command lines
// and picture entries are comma text. Any text must split without a crash,
// and a list written back must split into the same items.

#include "comma_text.h"
#include "command_line.h"
#include "picture_entry.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList items = read_comma_text(text);
    if (read_comma_text(write_comma_text(items)) != items)
        std::abort();
    find_text_paper_switch(items);
    if (const auto entry = read_picture_entry(text, PictureEntry{})) {
        const auto again = read_picture_entry(build_picture_entry(*entry), PictureEntry{});
        if (!again || build_picture_entry(*again) != build_picture_entry(*entry))
            std::abort();
    }
    return 0;
}
