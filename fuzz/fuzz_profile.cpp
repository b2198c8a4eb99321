// Fuzz target of the settings file reader: any file content must be read and
// have keys written into it without a crash, the lines must go back into a
// file byte for byte, and a key just written must read back as written (cut
// at the longest value the reader sees); writing several keys in one pass
// gives the lines of writing them one after the other.

#include "profile_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ProfileLines lines = profile_lines(content);
    const QByteArray whole = content.isEmpty() || content.endsWith('\n') ? content : content + '\n';
    if (profile_content(lines) != whole)
        std::abort();
    profile_lookup(lines, QStringLiteral("setting"), QStringLiteral("zorder"));

    // Printable ends, since the reader drops the spaces around a value; line
    // breaks inside become spaces so the value stays on its line.
    QString value = QStringLiteral("a,\"b c\",") + QString::fromUtf8(content.left(64)) + u'.';
    profile_assign(lines, QStringLiteral("pict"), QStringLiteral("0"), value);
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    // The exit writes all keys in one pass: the same lines as one by one.
    const QList<ProfileFile::Entry> entries = {
        {QStringLiteral("setting"), QStringLiteral("snap"), QString::fromUtf8(content.left(8))},
        {QStringLiteral("new"), QStringLiteral("a"), value},
        {QStringLiteral("SETTING"), QStringLiteral("x"), QStringLiteral("1")}};
    ProfileLines one_by_one = lines;
    for (const ProfileFile::Entry& entry : entries)
        profile_assign(one_by_one, entry.section, entry.key, entry.value);
    ProfileLines all_at_once = lines;
    profile_assign_all(all_at_once, entries);
    if (all_at_once != one_by_one)
        std::abort();
    const ProfileSnapshot snapshot(lines);
    if (snapshot.read_string(QStringLiteral("PICT"), QStringLiteral("0"), QStringLiteral("-")) !=
        value.first(qMin(value.size(), ProfileFile::max_value_length)))
        std::abort();
    return 0;
}
