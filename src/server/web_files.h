#pragma once
// The files the pages load from the server itself: a style sheet, a script
// and the icon, built into the program so that it needs nothing beside it
// and a page never asks another site for anything.

#include <string>
#include <string_view>

struct WebFile {
    std::string_view name; // below PREFIX/static/
    std::string_view type; // the Content-Type
    std::string_view text;
};

// The file of the name, or null.
const WebFile* web_file(std::string_view name);

// "PREFIX/static/NAME?v=MARK": the mark changes with the file's content, so
// a browser may keep the file for long and still loads a changed one.
std::string web_file_link(const std::string& prefix, std::string_view name);
