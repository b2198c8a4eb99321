#pragma once

#include "paper_record.h"

#include <optional>

// The first line of a paper file: the record as 22 comma-text fields.
QString build_header_line(const PaperRecord& record);

// Reads a header line back. Integer fields that are not numbers take their
// defaults and fields past the end of older, shorter headers keep the values
// of a new paper. A line of fewer than 14 fields, or whose flags or moments
// are not numbers, is not a paper we can read safely: std::nullopt, so that
// such a file is left alone rather than loaded half-right and saved over.
std::optional<PaperRecord> read_header_line(const QString& line);
