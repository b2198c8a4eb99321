#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

class Tfrmpaper;
class Tfrmpict;

// What the paper list and the "Papers" menu show of a paper, and what a
// search looks through.
struct PaperSummary {
    QString caption;  // the title, else the first line, else "(empty)" and the id
    QString snippet;  // the first words of the text beside it
    QString folded;   // title, text (and file name) as a search compares them
    QImage thumbnail; // a picture paper's picture, small
};

// The summaries of the papers, each made when first asked for and made again
// only after its paper changed, so that neither the start nor a keystroke in
// a search reads the papers' documents: a search with thousands of papers
// only looks through texts made before.
class PaperIndex : public QObject {
    Q_OBJECT
public:
    explicit PaperIndex(QObject* parent = nullptr);

    const PaperSummary& summary(Tfrmpaper* paper);
    const PaperSummary& summary(Tfrmpict* picture);

private:
    struct Entry {
        PaperSummary summary;
        bool stale = true;
    };
    // The paper's summary, made anew when it is stale; a paper asked for the
    // first time is watched from then on.
    const PaperSummary& prepared(QObject* paper, const std::function<void()>& watch,
                                 const std::function<PaperSummary()>& make);
    void mark_stale(QObject* paper);

    QHash<const QObject*, Entry> entries_;
};
