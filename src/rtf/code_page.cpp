#include "code_page.h"

#include "symbol_font.h"

#include <QSysInfo>
#include <array>
#include <cerrno>
#include <string>

namespace rtf {
namespace {

const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);
constexpr char16_t replacement_character = 0xFFFD;
constexpr int fallback_code_page = 1252;
// iconv writes straight into QChar buffers, so it must produce host-order UTF-16.
constexpr const char* utf16_host_order =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";

std::string iconv_name(int code_page) {
    switch (code_page) {
    case 10000:
        return "MACINTOSH";
    case 10001: // Mac Japanese: Shift-JIS with a few Mac symbols
        return "CP932";
    case 10029:
        return "MAC-CENTRALEUROPE";
    default:
        return "CP" + std::to_string(code_page);
    }
}

// One iconv call into a buffer, appending what it wrote; returns iconv's result.
size_t convert(iconv_t handle, char** in, size_t* in_left, QString& out) {
    std::array<char16_t, 1024> buffer;
    char* out_next = reinterpret_cast<char*>(buffer.data());
    size_t out_left = sizeof(buffer);
    const size_t result = iconv(handle, in, in_left, &out_next, &out_left);
    const auto written = static_cast<qsizetype>((sizeof(buffer) - out_left) / sizeof(char16_t));
    out.append(reinterpret_cast<const QChar*>(buffer.data()), written);
    return result;
}

} // namespace

int code_page_of_charset(int charset) {
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return symbol_code_page;
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    default:
        return 0;
    }
}

int document_code_page(int ansicpg) {
    // 1200 and 65001 name Unicode encodings that \'xx bytes never use; the
    // symbol encoding belongs to fonts, never to a whole document.
    if (ansicpg <= 0 || ansicpg == 1200 || ansicpg == 65001 || ansicpg == symbol_code_page)
        return fallback_code_page;
    return ansicpg;
}

int naming_code_page(int code_page, int ansicpg) {
    if (code_page == 0 || code_page == symbol_code_page)
        return document_code_page(ansicpg);
    return code_page;
}

CodePageDecoder::~CodePageDecoder() {
    for (const auto& [code_page, handle] : converters_) {
        if (handle != no_converter)
            iconv_close(handle);
    }
}

iconv_t CodePageDecoder::converter(int code_page) {
    auto found = converters_.find(code_page);
    if (found == converters_.end())
        found = converters_
                    .emplace(code_page, iconv_open(utf16_host_order, iconv_name(code_page).c_str()))
                    .first;
    // Each open converter is stored once, under its own code page, so each is closed once.
    if (found->second == no_converter && code_page != fallback_code_page)
        return converter(fallback_code_page);
    return found->second;
}

void CodePageDecoder::decode(int code_page, QByteArrayView bytes, QString& out) {
    if (code_page == symbol_code_page) {
        decode_symbol_font(bytes, out);
        return;
    }
    iconv_t handle = converter(code_page);
    if (handle == no_converter) {
        out += QString::fromLatin1(bytes);
        return;
    }
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = static_cast<size_t>(bytes.size());
    while (in_left > 0) {
        if (convert(handle, &in, &in_left, out) != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ: a byte the code page does not define; EINVAL: a lead byte
        // without its trail byte at the end of the run.
        convert(handle, nullptr, nullptr, out);
        out.append(QChar(replacement_character));
        ++in;
        --in_left;
    }
    // Code pages with combining marks (1255, 1258) hold back the last
    // character until they know no mark follows; this hands it over.
    convert(handle, nullptr, nullptr, out);
}

} // namespace rtf
