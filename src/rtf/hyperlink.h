#pragma once

#include <QString>

namespace rtf {

// The address of a HYPERLINK field instruction such as
// `HYPERLINK "http://example.com/" \o "tip"` or `HYPERLINK \l "mark"`;
// empty for any other field.
QString hyperlink_address(const QString& instruction);

// The instruction that hyperlink_address reads back as `address`.
QString hyperlink_instruction(const QString& address);

} // namespace rtf
