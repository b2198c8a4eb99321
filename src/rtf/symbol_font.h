#pragma once

#include <QByteArrayView>
#include <QString>

namespace rtf {

// Appends the characters that bytes of the Symbol font stand for (Greek
// letters, mathematical signs, arrows, the bullet); bytes the font leaves
// undefined become U+FFFD, control bytes stay as they are.
void decode_symbol_font(QByteArrayView bytes, QString& out);

} // namespace rtf
