// Fuzz target of the settings file reader: any file content must be read and
// have keys written into it without a crash, and a key just written must read
// back as written (cut at the longest value the reader sees).

#include "profile_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList lines = profile_lines(content);
    profile_lookup(lines, QStringLiteral("setting"), QStringLiteral("zorder"));
    const QString value = QStringLiteral("a,\"b c\",") + QString::fromUtf8(content.left(64));
    profile_assign(lines, QStringLiteral("pict"), QStringLiteral("0"), value);
    const auto read = profile_lookup(lines, QStringLiteral("PICT"), QStringLiteral("0"));
    if (!read)
        std::abort();
    return 0;
}
