#pragma once
// Regulatory activities: a sequence with every sequence related to it, directly or through others,
// forms one activity, titled from its lowest sequence. The activity view holds one group per
// activity; choosing a sequence that already has one opens it again.

#include "model/model.h"

#include <QString>
#include <QStringList>
#include <vector>

struct TActivity {
    QString Key;                           // what the choosing sequence calls the activity
    QString Title;                         // from the lowest sequence: numbers, " <date type>"
    QString Hint;                          // the lowest sequence number
    int Tag = 0;                           // the number of groups when it was created
    std::vector<TSubmissionInfo*> Members; // ascending by number
};

// The sequence numbers s names as related, by region (eu: its envelopes, ch: its Swiss envelopes,
// others: its related-sequence list); blanks skipped.
QStringList ActivityRelatedNumbers(const TSubmissionInfo& s, const QString& region);
// The activity of s: s, the sequences it names and the sequences naming any member, repeated until
// nothing joins.
TActivity BuildActivity(const TApplicationInfo& app, TSubmissionInfo& s);

class TActivityList final {
public:
    // Sequence numbers placed in some activity; only grows while the application is open.
    QStringList SequenceInAVList;
    std::vector<TActivity> Groups;

    // The group for s: an existing one holding s or keyed like s, else a new one. Returns its
    // index; created tells which.
    int Open(const TApplicationInfo& app, TSubmissionInfo& s, bool* created = nullptr);
    // Removes the group with that tag; false when there is none.
    bool Remove(int tag);
    void Clear();
};
