#pragma once

#include <QStringView>
#include <QTextOption>

class QTextDocument;

// How a paper's text wraps. Word wrapping looks ahead from every line to the
// next place where a line may break, so a long stretch of text without one (a
// pasted hash, base64, one character held down) costs time growing with the
// square of its length: minutes for a megabyte. A document holding such a
// stretch breaks its lines anywhere instead, which takes time in proportion to
// its length; every other document keeps wrapping at words.

// The longest stretch that still wraps at words. Laying out a megabyte of
// stretches this long stays well under a second.
inline constexpr qsizetype max_unbroken_run = 1000;

// The length of the longest stretch of text between two places where a line
// may break (after spaces, between ideographs, ...).
qsizetype longest_unbroken_run(QStringView text);

// The wrap mode for the document as a whole.
QTextOption::WrapMode paper_wrap_mode(const QTextDocument& document);

// The wrap mode after a change the document reported as contentsChange, its
// mode having been current. Only the changed paragraphs are read, unless text
// was removed from a document that breaks anywhere: it may wrap at words again.
QTextOption::WrapMode paper_wrap_mode_after_change(const QTextDocument& document,
                                                   QTextOption::WrapMode current, int position,
                                                   int removed, int added);
