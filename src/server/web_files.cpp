/*
 * Serves a fixed table of three built-in web files by name and builds links to them. web_file
 * looks a name up in the table. web_file_link appends a hex mark of the file's content hash, so
 * the link changes whenever the content does.
 */
#include "web_files.h"

#include <array>
#include <cstdio>
#include <functional>

// Written by the build from the files in web/.
extern const std::string_view web_pages_css;
extern const std::string_view web_pages_js;
extern const std::string_view web_icon_svg;

namespace {

const std::array<WebFile, 3> files = {{
    {"pages.css", "text/css; charset=utf-8", web_pages_css},
    {"pages.js", "text/javascript; charset=utf-8", web_pages_js},
    {"icon.svg", "image/svg+xml", web_icon_svg},
}};

} // namespace

const WebFile* web_file(std::string_view name) {
    for (const WebFile& file : files) {
        if (file.name == name)
            return &file;
    }
    return nullptr;
}

std::string web_file_link(const std::string& prefix, std::string_view name) {
    const WebFile* file = web_file(name);
    // The buffer holds sixteen hex digits plus the terminating null. A name not in the table gets
    // the mark 0000000000000000, and the link is still built.
    char mark[17] = {};
    std::snprintf(mark, sizeof mark, "%016zx",
                  file ? std::hash<std::string_view>{}(file->text) : std::size_t(0));
    return prefix + "/static/" + std::string(name) + "?v=" + mark;
}
