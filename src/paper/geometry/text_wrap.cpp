/*
 * Picks how a paper's text wraps by measuring the longest stretch between line-break
 * opportunities, found with QTextBoundaryFinder. The whole-document check reads every block. The
 * after-change check reads only the blocks the change touched, and reads the whole document again
 * only when text was removed from a document that already breaks anywhere.
 */
#include "text_wrap.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>

namespace {

// Whether a paragraph touching the characters from..to holds an overlong stretch.
bool has_overlong_run(const QTextDocument& document, int from, int to) {
    // findBlock(from) starts at the paragraph holding from, and the loop stops after the last
    // block that starts at or before to, so an edit inside one paragraph reads only that
    // paragraph.
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        // Most paragraphs are too short to hold an overlong stretch.
        if (block.length() > max_unbroken_run &&
            longest_unbroken_run(block.text()) > max_unbroken_run)
            return true;
    }
    return false;
}

QTextOption::WrapMode mode_for(bool overlong_run) {
    return overlong_run ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

} // namespace

qsizetype longest_unbroken_run(QStringView text) {
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text.data(), text.size());
    qsizetype longest = 0;
    qsizetype last = 0;
    // Each boundary measures the gap since the previous one: "hello world" breaks at 6 and 11,
    // giving 6 then 5, so 6; toNextBoundary returns -1 past the end.
    while (breaks.toNextBoundary() >= 0) {
        longest = std::max(longest, breaks.position() - last);
        last = breaks.position();
    }
    return longest;
}

QTextOption::WrapMode paper_wrap_mode(const QTextDocument& document) {
    return mode_for(has_overlong_run(document, 0, document.characterCount()));
}

QTextOption::WrapMode paper_wrap_mode_after_change(const QTextDocument& document,
                                                   QTextOption::WrapMode current, int position,
                                                   int removed, int added) {
    // A stretch found in the touched paragraphs settles the mode without reading the rest.
    if (has_overlong_run(document, position, position + added))
        return QTextOption::WrapAnywhere;
    if (current != QTextOption::WrapAnywhere)
        return QTextOption::WrapAtWordBoundaryOrAnywhere;
    // With nothing removed the current mode stays; after a removal the whole document decides
    // again.
    return removed > 0 ? paper_wrap_mode(document) : current;
}
