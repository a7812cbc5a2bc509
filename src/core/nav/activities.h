#pragma once
// Regulatory activities: a sequence with every sequence related to it, directly or through others,
// forms one activity, titled from its lowest sequence. The activity view holds one group per
// activity; choosing a sequence that already has one opens it again.

#include "model/model.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct TActivity {
    QString Key;                           // what the choosing sequence calls the activity
    QString Title;                         // from the lowest sequence: numbers, " <date type>"
    QString Hint;                          // the lowest sequence number
    int Tag = 0;                           // tells the group apart while it exists
    std::vector<TSubmissionInfo*> Members; // ascending by number
    // The activity's own application: only the members (borrowed), for its tree's current view.
    std::unique_ptr<TApplicationInfo> App;
};

// The sequence numbers s names as related, by region (eu: its envelopes, ch: its Swiss envelopes,
// others: its related-sequence list); blanks skipped.
QStringList ActivityRelatedNumbers(const TSubmissionInfo& s, const QString& region);
// The activity of s: s, the sequences it names and the sequences naming any member, repeated until
// nothing joins.
TActivity BuildActivity(const TApplicationInfo& app, TSubmissionInfo& s);
// The application an activity's tree is built from: its members, app's region, and the numbers
// of the choosing sequence s (the key text for eu and ch).
std::unique_ptr<TApplicationInfo> ActivityApplication(const TApplicationInfo& app, const TActivity& activity,
                                                      const TSubmissionInfo& s);

class TActivityList final {
public:
    // Sequence numbers placed in some activity; only grows while the application is open.
    QStringList SequenceInAVList;
    std::vector<TActivity> Groups;

    // The group for s: an existing one holding s or keyed like s, else a new one with its App.
    // Returns its index; created tells which.
    int Open(const TApplicationInfo& app, TSubmissionInfo& s, bool* created = nullptr);
    // Removes the group with that tag; false when there is none.
    bool Remove(int tag);
    // Index of the group with that tag, or -1.
    int IndexOfTag(int tag) const;
    void Clear();

private:
    // Tags count every group created: the first is 0, and a group made after a removal never
    // shares its tag with one still open.
    int m_nextTag = 0;
};
