/*
 * Builds regulatory activities from an application's sequences. ActivityRelatedNumbers reads the
 * numbers a sequence names, by region. BuildActivity starts from the chosen sequence and keeps
 * adding sequences in both directions until a pass adds nothing, then sorts them by numeric
 * sequence number. ActivityApplication wraps the members in an application of their own.
 * TActivityList::Open runs these two in that order, reuses an existing group when it can, and
 * otherwise stores the new group with the next tag.
 */
#include "nav/activities.h"

#include "model/regions.h"
#include "regional/admintypes.h"

#include <algorithm>

namespace {

// Each number is trimmed, and numbers that are blank after trimming are dropped, so an empty entry
// never joins an activity.
void appendTrimmed(QStringList& out, const QStringList& numbers) {
    for (const QString& n : numbers)
        if (!n.trimmed().isEmpty())
            out.append(n.trimmed());
}

// An empty or non-numeric sequence number counts as 0 for sorting; for example "0003" gives 3 and
// "abc" gives 0.
int asNumber(const QString& s) {
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Every number is followed by a space, so {"A","B"} gives "A B ". The key then reads "A B - 0005"
// through the literal "- " that follows.
QString joinedNumbers(const QStringList& numbers) {
    QString out;
    for (const QString& n : numbers)
        out += n + QLatin1Char(' ');
    return out;
}

// The application numbers an EU envelope names; a version 3 envelope has only its submission's
// number, which is the same kind of number.
QStringList euNumbers(const TEuEnvelope& e) {
    // The submission number is used only when the envelope lists no application numbers and that
    // number is not blank.
    if (e.ApplicationNumbers.isEmpty() && !e.SubmissionNumber.trimmed().isEmpty())
        return {e.SubmissionNumber.trimmed()};
    return e.ApplicationNumbers;
}

// The key of an activity as its choosing sequence names it.
QString keyOf(const TSubmissionInfo& s, const QString& region) {
    // Only the first envelope forms the key. An EU or CH sequence without envelopes falls through
    // to its application and sequence numbers.
    if (region == Regions::EU && !s.EuEnvelopeList.empty()) {
        const TEuEnvelope& e = *s.EuEnvelopeList.front();
        return joinedNumbers(euNumbers(e)) + QStringLiteral("- ") + e.SeqNumber;
    }
    if (region == Regions::CH && !s.CHEnvelopeList.empty()) {
        const TCHEnvelope& e = *s.CHEnvelopeList.front();
        return joinedNumbers(e.ApplicationNumbers) + QStringLiteral("- ") + e.ECTDSequence;
    }
    return s.ApplicationNumber + QStringLiteral(" - ") + s.SequenceNumber;
}

// Unlike keyOf, regions other than EU, CH and CA head the title with the submission identifier
// rather than the application number.
QString titleOf(const TSubmissionInfo& l, const QString& region) {
    QString head;
    if (region == Regions::EU && !l.EuEnvelopeList.empty()) {
        const TEuEnvelope& e = *l.EuEnvelopeList.front();
        head = joinedNumbers(euNumbers(e)) + QStringLiteral("- ") + e.SeqNumber;
    } else if (region == Regions::CH && !l.CHEnvelopeList.empty()) {
        const TCHEnvelope& e = *l.CHEnvelopeList.front();
        head = joinedNumbers(e.ApplicationNumbers) + QStringLiteral("- ") + e.ECTDSequence;
    } else if (region == Regions::CA) {
        head = l.ApplicationNumber + QStringLiteral(" - ") + l.SequenceNumber;
    } else {
        head = l.SubmissionIdentifier + QStringLiteral(" - ") + l.SequenceNumber;
    }
    // A sequence without a date (EU envelopes carry none) shows its type alone.
    const QString date = l.SubmissionDate.trimmed();
    // With a date the suffix reads " <date type>". Without one it reads " <type>", so no stray
    // space is left.
    return head + QStringLiteral(" <") + (date.isEmpty() ? QString() : date + QLatin1Char(' ')) + l.SubmissionType +
           QLatin1Char('>');
}

} // namespace

// For EU and CH every envelope contributes, not only the first one that keyOf uses.
QStringList ActivityRelatedNumbers(const TSubmissionInfo& s, const QString& region) {
    QStringList out;
    if (region == Regions::EU) {
        for (const auto& e : s.EuEnvelopeList)
            appendTrimmed(out, e->RelatedSeqNumbers);
    } else if (region == Regions::CH) {
        for (const auto& e : s.CHEnvelopeList)
            appendTrimmed(out, e->RelatedECTDSequences);
    } else {
        appendTrimmed(out, s.RelatedSeqNumberList);
    }
    return out;
}

// The application's region wins; the sequence's own region is used only when the application has
// none.
TActivity BuildActivity(const TApplicationInfo& app, TSubmissionInfo& s) {
    const QString region = app.Region.isEmpty() ? s.Region : app.Region;
    TActivity a;
    a.Key = keyOf(s, region);
    std::vector<TSubmissionInfo*>& members = a.Members;
    // Membership is by sequence number, so two submissions with the same number count as one. add
    // ignores the null that a number missing from the application gives.
    const auto has = [&members](const QString& number) {
        return std::any_of(members.begin(), members.end(),
                           [&](const TSubmissionInfo* m) { return m->SequenceNumber == number; });
    };
    const auto add = [&](TSubmissionInfo* q) {
        if (q && !has(q->SequenceNumber))
            members.push_back(q);
    };
    for (const QString& number : ActivityRelatedNumbers(s, region))
        add(app.GetSubmissionBySequenceNum(number));
    // At least one member exists after this line: s itself, or an earlier-added submission with
    // the same number.
    add(&s);
    // Both directions: a sequence joins when it names a member or a member names it, so any
    // sequence of a chain yields the same activity.
    for (size_t before = 0; before != members.size();) {
        before = members.size();
        for (int i = 0; i < app.GetSubmissionCount(); ++i) {
            TSubmissionInfo* q = app.GetSubmissionByIndex(i);
            for (const QString& named : ActivityRelatedNumbers(*q, region))
                if (has(named))
                    add(q);
        }
        for (size_t m = 0; m < members.size(); ++m)
            for (const QString& named : ActivityRelatedNumbers(*members[m], region))
                add(app.GetSubmissionBySequenceNum(named));
    }
    // The sort is stable, so members with equal numeric values, such as several non-numeric
    // numbers, keep their insertion order.
    std::stable_sort(members.begin(), members.end(), [](const TSubmissionInfo* x, const TSubmissionInfo* y) {
        return asNumber(x->SequenceNumber) < asNumber(y->SequenceNumber);
    });
    const TSubmissionInfo& lowest = *members.front();
    // The title comes from the lowest member, while Key came from the chosen sequence. Opening one
    // chain from different sequences gives one title but possibly different keys.
    a.Title = titleOf(lowest, region);
    a.Hint = lowest.SequenceNumber;
    return a;
}

std::unique_ptr<TApplicationInfo> ActivityApplication(const TApplicationInfo& app, const TActivity& activity,
                                                      const TSubmissionInfo& s) {
    auto out = std::make_unique<TApplicationInfo>();
    out->Region = app.Region.isEmpty() ? s.Region : app.Region;
    out->Caption = app.Caption;
    out->DrugNames = app.DrugNames;
    out->FolderName = app.FolderName;
    out->AppFolderName = app.AppFolderName;
    out->PhysicalFolderName = app.PhysicalFolderName;
    // EU and CH get the activity's key text, CA gets the chosen sequence's application number, and
    // every other region gets its submission identifier.
    if (out->Region == Regions::EU || out->Region == Regions::CH)
        out->AUECTDNumber = activity.Key;
    else
        out->AUECTDNumber = out->Region == Regions::CA ? s.ApplicationNumber : s.SubmissionIdentifier;
    out->AUSubmissionNumber = s.SequenceNumber;
    // Members are handed over in ascending order, through BorrowSubmission.
    for (TSubmissionInfo* m : activity.Members)
        out->BorrowSubmission(m);
    return out;
}

// The first lookup is by sequence number. The second compares the trimmed title of each existing
// group with the new key; on a match the freshly built activity is dropped.
int TActivityList::Open(const TApplicationInfo& app, TSubmissionInfo& s, bool* created) {
    if (created)
        *created = false;
    // SequenceInAVList only narrows the search. Remove never shrinks it, so a listed number can be
    // held by no group, and the code then falls through to building.
    if (SequenceInAVList.contains(s.SequenceNumber))
        for (size_t i = 0; i < Groups.size(); ++i)
            for (const TSubmissionInfo* m : Groups[i].Members)
                if (m->SequenceNumber == s.SequenceNumber)
                    return int(i);
    TActivity a = BuildActivity(app, s);
    for (size_t i = 0; i < Groups.size(); ++i)
        if (Groups[i].Title.trimmed() == a.Key.trimmed())
            return int(i);
    // Tags only increase until Clear, so a tag is never reused while its group could still be
    // open.
    a.Tag = m_nextTag++;
    a.App = ActivityApplication(app, a, s);
    // Each member's number is recorded once, so a later Open of any member finds this group.
    for (const TSubmissionInfo* m : a.Members)
        if (!SequenceInAVList.contains(m->SequenceNumber))
            SequenceInAVList.append(m->SequenceNumber);
    Groups.push_back(std::move(a));
    if (created)
        *created = true;
    return int(Groups.size()) - 1;
}

// Later groups shift down one index, so callers should keep tags rather than indices. The sequence
// list and the tag counter stay as they are.
bool TActivityList::Remove(int tag) {
    const auto it = std::find_if(Groups.begin(), Groups.end(), [tag](const TActivity& a) { return a.Tag == tag; });
    if (it == Groups.end())
        return false;
    Groups.erase(it);
    return true;
}

int TActivityList::IndexOfTag(int tag) const {
    for (size_t i = 0; i < Groups.size(); ++i)
        if (Groups[i].Tag == tag)
            return int(i);
    return -1;
}

// Tags restart at 0 only here, together with emptying both lists.
void TActivityList::Clear() {
    m_nextTag = 0;
    Groups.clear();
    SequenceInAVList.clear();
}
