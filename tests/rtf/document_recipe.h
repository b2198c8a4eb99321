#pragma once

#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>
#include <random>

// A document given as runs of text with their formats; "\n" in a run's text
// starts a new paragraph.
struct Run {
    QString text;
    QTextCharFormat format;
};
using Runs = QList<Run>;

// Builds the document with a fixed default font, so tests see the same
// fallbacks on every machine.
void build_document(QTextDocument& document, const Runs& runs);

// A document of the formats and characters the RTF codec supports, drawn
// from the generator: CJK, emoji, RTF's own characters, tabs, line breaks,
// empty paragraphs, links.
Runs random_runs(std::mt19937& random);

// Many random documents one after another, each in paragraphs of its own: a
// long document of many short paragraphs and format changes.
Runs many_paragraphs(std::mt19937& random, int documents);
