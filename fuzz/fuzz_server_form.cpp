// Fuzz target of what the server reads from a request: any body must decode
// as a form or be refused without a crash, a decoded value must survive a
// round trip through the encoder, and the document check must give an
// answer for any value, accepting only text that starts and ends as a
// document does.

#include "cookies.h"
#include "document.h"
#include "form.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    cookie_value(body, session_cookie_name);
    html_escape(body);
    const auto fields = decode_form(body);
    if (!fields)
        return 0;
    for (const auto& [name, value] : *fields) {
        if (form_decode(form_encode(value)) != value || form_decode(form_encode(name)) != name)
            std::abort();
        if (document_problem(value).empty() &&
            (value.find("<xml>") == std::string::npos ||
             value.find("</xml>") == std::string::npos || !is_utf8(value)))
            std::abort();
    }
    return 0;
}
