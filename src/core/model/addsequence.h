#pragma once
// Adding an in-progress sequence from outside the application folder, and the open-warnings text.

#include <QString>
#include <QStringList>
#include <functional>

class TDmParse;

enum class TAddSequenceVerdict {
    Accepted,    // read and added; the application was read again
    NoIndex,     // the folder holds no index.xml
    Exists,      // a sequence with the same number is open
    WrongRegion, // an open sequence before any same-numbered one has another region
    Unreadable,  // the sequence could not be read at all
};

// Checks the folder against the open application and, when acceptable, adds it as an in-progress
// location and reads the whole application again. Problems met go to the open-warnings list.
// beforeRebuild runs once the sequence is accepted and before the old sequences are freed: whatever
// points into them (trees, tabs) lets go there, since reading lets pending events run.
TAddSequenceVerdict AddInProcessSequence(TDmParse& parse, const QString& folder,
                                         const std::function<void()>& beforeRebuild = {});

// The open-warnings dialog text: every non-blank entry numbered "[n]" on a line of its own.
QString FormatOpenWarnings(const QStringList& entries);
