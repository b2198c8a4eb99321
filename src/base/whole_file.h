#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at path by bytes through a temporary file beside it. The
// old file stays as it was unless every byte reached the new one: a write
// that only seems to succeed (buffered bytes a full disk refuses later) never
// puts a shorter file in its place. Returns an empty text, or
// "Cannot write "<path>": <why>".
QString write_whole_file(const QString& path, const QByteArray& bytes);
