#pragma once
// A node's text as runs tagged with what they mean; the UI picks the colour or weight of each
// role, so the rules that compose texts never decide how they are painted.

#include <QList>
#include <QMetaType>
#include <QString>

enum TTextRunRole : int {
    trrText = 0,          // ordinary text in the tree's text colour
    trrSequence,          // sequence number of a leaf's suffix (configured sequence colour)
    trrDate,              // submission date of the suffix (configured date colour)
    trrType,              // submission type of the suffix (configured type colour)
    trrSectionAttributes, // attributes of the enclosing section
    trrCrossReference,    // cross-reference mark of a leaf referring to a shared file
    trrDeleteMark,        // the bracketed mark of a delete leaf
    trrRelativePath,      // relative-path suffix of the sequences tree (sequence colour)
    trrRepeatSection,     // a section repeating its neighbour's tag (configured colour)
    trrMetadataElement,   // element name of a metadata row (bold)
};

struct TTextRun {
    QString text;
    int role = trrText;

    bool operator==(const TTextRun& other) const = default;
};

using TTextRuns = QList<TTextRun>;

// The runs joined into the plain text.
inline QString JoinTextRuns(const TTextRuns& runs) {
    QString text;
    for (const TTextRun& run : runs)
        text += run.text;
    return text;
}

Q_DECLARE_METATYPE(TTextRun)
