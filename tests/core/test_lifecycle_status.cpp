// Version navigation and lifecycle statuses of leaves, on a small fixture application, on dossiers
// whose references loop, and against a plain scan of a generated application.

#include "app/langmodule.h"
#include "model/dmparse.h"
#include "model/lifecycle.h"
#include "model/lifecyclestatus.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <array>
#include <set>
#include <string>
#include <unordered_set>

namespace {

// Root folder of the fixture application; HistoryReadFromTheFiles cuts this prefix and the slash
// after it from container paths.
const QString kUsApp = QStringLiteral(QUELLON_FIXTURES_DIR "/lifecycle/us-app");

// Finds a leaf by sequence number and ID by scanning that submission's item records in order. It
// returns the first match, and null when the sequence is absent or no leaf record has that ID.
TLeafInfo* leafOf(const TApplicationInfo& app, const char* seq, const char* id) {
    const TSubmissionInfo* s = app.GetSubmissionBySequenceNum(QLatin1String(seq));
    if (!s)
        return nullptr;
    for (const auto& rec : s->ItemNodeInfoList)
        if (rec->NodeType == ntLeaf && rec->LeafInfo && rec->LeafInfo->ID == QLatin1String(id))
            return rec->LeafInfo;
    return nullptr;
}

// Labels a leaf as "sequence:ID", with "?" for a leaf without a submission and "-" for null.
// Comparing labels instead of pointers makes a failed check readable, and null still equals null.
std::string name(const TLeafInfo* l) {
    return l ? (l->SubmInfo ? l->SubmInfo->SequenceNumber : QStringLiteral("?")).toStdString() + ":" + l->ID.toStdString()
             : std::string("-");
}

// Joins the labels with single spaces, giving an empty string for an empty list, so whole version
// lists compare in one check.
std::string names(const std::vector<TLeafInfo*>& list) {
    std::string out;
    for (const TLeafInfo* l : list)
        out += (out.empty() ? "" : " ") + name(l);
    return out;
}

// Every test here starts from the fixture opened as a whole application; the ASSERT in SetUp ends
// the test when the open gives anything else.
struct FixtureApp : ::testing::Test {
    TDmParse dm;
    void SetUp() override { ASSERT_EQ(dm.OpenDossier(kUsApp), btApplication); }
    // EXPECT rather than ASSERT, so a missing leaf is reported and the test goes on with null,
    // which the status call answers with 21.
    TLeafInfo* leaf(const char* seq, const char* id) {
        TLeafInfo* l = leafOf(*dm.ApplicationInfo, seq, id);
        EXPECT_NE(l, nullptr) << seq << ":" << id;
        return l;
    }
};

} // namespace

// One row per leaf of the fixture, giving the raw status number GetLeafLifecycleStatus must
// return; the StatusTexts test shows that 17 and 8 read "Current", 16 "Replaced" and 6 "Deleted".
TEST_F(FixtureApp, StatusOfEveryLeaf) {
    struct Row {
        const char* seq;
        const char* id;
        int status;
    } rows[] = {
        // a replaced once; b replaced twice; the replacers stay current.
        {"0000", "a0", 16}, {"0001", "a1", 17}, {"0000", "b0", 16}, {"0001", "b1", 17}, {"0002", "b2", 17},
        // c appended in 0002, that append replaced in 0003.
        {"0000", "c0", 8}, {"0002", "c2", 16}, {"0003", "c3", 17},
        // d deleted.
        {"0000", "d0", 6}, {"0001", "d1", 18},
        // e1 is new: its reference means nothing.
        {"0000", "e0", 21}, {"0001", "e1", 21},
        // References written with backslashes and with "./".
        {"0000", "f0", 16}, {"0001", "f1", 17}, {"0000", "g0", 16}, {"0001", "g1", 17},
        // A chain of three appends, and two appends to one leaf.
        {"0000", "h0", 8}, {"0001", "h1", 9}, {"0002", "h2", 9}, {"0003", "h3", 10},
        {"0000", "i0", 21}, {"0001", "i1", 10}, {"0002", "i2", 10},
        // Regional leaves: r0 replaced in the regional file; the delete of 0002 names index.xml, so
        // it acts on nothing.
        {"0000", "r0", 16}, {"0001", "r1", 17}, {"0002", "x2", 18}, {"0002", "r2", 21},
        {"0000", "s0", 21}, {"0002", "n2", 21}, {"0000", "intro0", 21},
    };
    for (const Row& r : rows)
        EXPECT_EQ(int(dm.GetLeafLifecycleStatus(leaf(r.seq, r.id))), r.status) << r.seq << ":" << r.id;
    // A null leaf is not an error: it gets the same status as a leaf with no lifecycle.
    EXPECT_EQ(int(dm.GetLeafLifecycleStatus(nullptr)), 21);
}

TEST_F(FixtureApp, VersionNavigation) {
    // The previous version is the leaf the reference names in an older sequence.
    EXPECT_EQ(dm.GetPreviousVersion(leaf("0001", "a1")), leaf("0000", "a0"));
    EXPECT_EQ(dm.GetPreviousVersion(leaf("0001", "f1")), leaf("0000", "f0"));
    EXPECT_EQ(dm.GetPreviousVersion(leaf("0001", "g1")), leaf("0000", "g0"));
    EXPECT_EQ(dm.GetPreviousVersion(leaf("0002", "h2")), leaf("0001", "h1"));
    EXPECT_EQ(dm.GetPreviousVersion(leaf("0001", "r1")), leaf("0000", "r0"));
    // A leaf with nothing before it, a new leaf whose reference is ignored, and a delete that
    // names the wrong backbone file all have no previous version.
    EXPECT_EQ(dm.GetPreviousVersion(leaf("0000", "a0")), nullptr);
    EXPECT_EQ(dm.GetPreviousVersion(leaf("0001", "e1")), nullptr);
    EXPECT_EQ(dm.GetPreviousVersion(leaf("0002", "x2")), nullptr);

    // Two appends to one leaf: the newest is the next version, both are later versions, oldest first.
    EXPECT_EQ(dm.GetNextVersion(leaf("0000", "i0")), leaf("0002", "i2"));
    // Later versions come oldest first, while GetNextVersion gives the newest of them.
    EXPECT_EQ(names(*dm.GetLaterVersions(leaf("0000", "i0"))), "0001:i1 0002:i2");
    EXPECT_EQ(names(*dm.GetLaterVersions(leaf("0000", "b0"))), "0001:b1 0002:b2");
    EXPECT_EQ(names(*dm.GetLaterVersions(leaf("0000", "r0"))), "0001:r1");
    EXPECT_EQ(names(*dm.GetLaterVersions(leaf("0000", "e0"))), "");
    EXPECT_EQ(dm.GetNextVersion(leaf("0003", "h3")), nullptr);

    // Three appends in a row: the base is the earliest append, not the leaf it acts on.
    EXPECT_EQ(dm.GetAppendBase(leaf("0003", "h3")), leaf("0001", "h1"));
    // c3 replaces c2, an append whose own previous version c0 is not an append, so the walk stops
    // at c2.
    EXPECT_EQ(dm.GetAppendBase(leaf("0003", "c3")), leaf("0002", "c2"));
    // When the previous version is not an append, it is returned as it is.
    EXPECT_EQ(dm.GetAppendBase(leaf("0001", "a1")), leaf("0000", "a0"));
    EXPECT_EQ(dm.GetAppendBase(leaf("0000", "a0")), nullptr);

    // From any member the list is the whole chain, oldest first.
    EXPECT_EQ(names(dm.GetLifecycleList(leaf("0002", "h2"))), "0000:h0 0001:h1 0002:h2 0003:h3");
    EXPECT_EQ(names(dm.GetLifecycleList(leaf("0001", "b1"))), "0000:b0 0001:b1 0002:b2");
    EXPECT_EQ(names(dm.GetLifecycleList(leaf("0000", "e0"))), "0000:e0");

    // A leaf of no sequence of the application has no later versions at all.
    TSubmissionInfo stranger;
    TLeafInfo orphan;
    orphan.SubmInfo = &stranger;
    EXPECT_FALSE(dm.GetLaterVersions(&orphan).has_value());
    EXPECT_EQ(int(dm.GetLeafLifecycleStatus(&orphan)), 21);
}

TEST_F(FixtureApp, LeavesOutsideTheModelAnswerLikeTheirModelTwins) {
    // Tree nodes carry their own leaf objects read from the merged document.
    const TLeafInfo* original = leaf("0002", "c2");
    // Only the fields the lifecycle reads are copied, so the answers must come from this content
    // rather than from the object's address; the answers point at the model's own leaves.
    TLeafInfo copy;
    copy.ID = original->ID;
    copy.operation = original->operation;
    copy.modified_file = original->modified_file;
    copy.containerFile = original->containerFile;
    copy.url = original->url;
    copy.SubmInfo = original->SubmInfo;
    EXPECT_EQ(int(dm.GetLeafLifecycleStatus(&copy)), 16);
    EXPECT_EQ(dm.GetPreviousVersion(&copy), leaf("0000", "c0"));
    EXPECT_EQ(dm.GetNextVersion(&copy), leaf("0003", "c3"));
    EXPECT_EQ(names(dm.GetLifecycleList(&copy)), "0000:c0 0002:c2 0003:c3");
}

TEST_F(FixtureApp, HistoryReadFromTheFiles) {
    // Finds the item record that owns the given leaf object in its own submission, or null.
    const auto recordOf = [&](const TLeafInfo* l) -> const TItemNodeInfo* {
        for (const auto& rec : l->SubmInfo->ItemNodeInfoList)
            if (rec->LeafInfo == l)
                return rec.get();
        return nullptr;
    };
    const auto history = [&](const char* seq, const char* id) {
        // Lists each leaf as "ID@container path", with the application folder and the slash after
        // it cut off. The list puts newer files first.
        std::vector<std::unique_ptr<TLeafInfo>> list = dm.GetLeafStatusByItemNodeInfo(recordOf(leaf(seq, id)));
        std::string out;
        for (const auto& l : list)
            out += (out.empty() ? "" : " ") + l->ID.toStdString() + "@" + l->containerFile.mid(kUsApp.size() + 1).toStdString();
        return out;
    };
    EXPECT_EQ(history("0000", "a0"), "a1@0001/index.xml a0@0000/index.xml");
    EXPECT_EQ(history("0000", "h0"), "h1@0001/index.xml h0@0000/index.xml");
    EXPECT_EQ(history("0001", "r1"), "r1@0001/m1/us/us-regional.xml");
    EXPECT_EQ(history("0000", "e0"), "e0@0000/index.xml");

    // A section record has no leaf history, so the result is empty.
    TItemNodeInfo section;
    section.NodeType = ntSection;
    EXPECT_TRUE(dm.GetLeafStatusByItemNodeInfo(&section).empty());
}

TEST_F(FixtureApp, StatusTexts) {
    // The language module outlives this parse module: it gets its settings back afterwards.
    const TSettings* before = DmLang().Settings();
    DmLang().SetSettings(&dm.UserSettings);
    DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
    EXPECT_EQ(TDmParse::GetLifecycleStatusText(17), QStringLiteral("Current"));
    EXPECT_EQ(TDmParse::GetLifecycleStatusText(8), QStringLiteral("Current"));
    EXPECT_EQ(TDmParse::GetLifecycleStatusText(16), QStringLiteral("Replaced"));
    EXPECT_EQ(TDmParse::GetLifecycleStatusText(6), QStringLiteral("Deleted"));
    // Status 18 and a number outside the known statuses both give an empty text.
    EXPECT_EQ(TDmParse::GetLifecycleStatusText(18), QString());
    EXPECT_EQ(TDmParse::GetLifecycleStatusText(254), QString());
    DmLang().SetSettings(before);
}

// A sequence folder opened alone is a submission. a1's reference to 0000 has nothing to resolve
// against, so a1 stands alone and counts as current.
TEST(LifecycleSingleSequence, OnlyTheSequenceItself) {
    TDmParse dm;
    ASSERT_EQ(dm.OpenDossier(kUsApp + QStringLiteral("/0001")), btSubmission);
    TLeafInfo* a1 = leafOf(*dm.ApplicationInfo, "0001", "a1");
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(dm.GetPreviousVersion(a1), nullptr);
    EXPECT_EQ(int(dm.GetLeafLifecycleStatus(a1)), 17);
    EXPECT_EQ(names(dm.GetLifecycleList(a1)), "0001:a1");
}

// ---------------------------------------------------------------------------------------------
// References that loop

namespace {

// Writes a minimal backbone for one sequence, with all given leaves under the clinical overview.
// Each triple is ID, operation and reference; an empty reference leaves out the modified-file
// attribute.
void writeSequence(const QString& app, const char* seq, const std::vector<std::array<const char*, 3>>& leaves) {
    QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<ectd:ectd xmlns:ectd=\"e\" xmlns:xlink=\"x\">"
                                 "<m1-administrative-information-and-prescribing-information/>"
                                 "<m2-common-technical-document-summaries><m2-5-clinical-overview>");
    for (const auto& [id, op, ref] : leaves) {
        xml += QStringLiteral("<leaf ID=\"%1\" operation=\"%2\" xlink:href=\"%1.pdf\"").arg(QLatin1String(id), QLatin1String(op));
        if (*ref)
            xml += QStringLiteral(" modified-file=\"%1\"").arg(QLatin1String(ref));
        xml += QStringLiteral("><title>%1</title></leaf>").arg(QLatin1String(id));
    }
    xml += QStringLiteral("</m2-5-clinical-overview></m2-common-technical-document-summaries></ectd:ectd>\n");
    const QString dir = app + QLatin1Char('/') + QLatin1String(seq);
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/index.xml"));
    // ASSERT in a void helper only returns from the helper; the caller goes on and the open that
    // follows shows the failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml.toUtf8());
}

} // namespace

TEST(LifecycleCycles, ADossierWhoseReferencesLoopOpensAndAnswers) {
    QTemporaryDir dir;
    const QString app = dir.path();
    // x and y replace each other; z appends to itself; p and q append to each other; s deletes
    // itself; t replaces a leaf of a newer sequence.
    writeSequence(app, "0000", {{{"x", "replace", "../0001/index.xml#y"}, {"t0", "new", ""}}});
    writeSequence(app, "0001", {{{"y", "replace", "../0000/index.xml#x"}, {"z", "append", "../0001/index.xml#z"}}});
    writeSequence(app, "0002", {{{"p", "append", "../0003/index.xml#q"}, {"s", "delete", "../0002/index.xml#s"}}});
    writeSequence(app, "0003", {{{"q", "append", "../0002/index.xml#p"}, {"t", "replace", "../0004/index.xml#u"}}});
    writeSequence(app, "0004", {{{"u", "append", "../0003/index.xml#t"}}});

    TDmParse dm;
    ASSERT_EQ(dm.OpenDossier(app), btApplication);
    TCurrentViewDocuments view = dm.BuildCurrentViewDocuments();
    ASSERT_TRUE(view.Index);

    // Every leaf of the merged section appears exactly once.
    std::vector<std::string> ids;
    // Depth-first walk over every element, so leaves nested under other leaves are collected as
    // well.
    std::vector<const xmlNode*> stack{qx::root(view.Index.get())};
    while (!stack.empty()) {
        const xmlNode* n = stack.back();
        stack.pop_back();
        for (const xmlNode* c = n->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            if (qx::name(c) == QLatin1String("leaf"))
                ids.push_back(qx::attr(c, "ID").toStdString());
            stack.push_back(c);
        }
    }
    // Sorted so that only the count of each ID is checked, not where the merge put it.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"p", "q", "s", "t", "t0", "u", "x", "y", "z"}));

    const TApplicationInfo& a = *dm.ApplicationInfo;
    for (int i = 0; i < a.GetSubmissionCount(); ++i) {
        for (const auto& rec : a.GetSubmissionByIndex(i)->ItemNodeInfoList) {
            if (rec->NodeType != ntLeaf)
                continue;
            const TLeafInfo* l = rec->LeafInfo;
            const unsigned char status = dm.GetLeafLifecycleStatus(l);
            // The text key is empty exactly when the status is 18: with 18, isEmpty must be true;
            // with any other status it must be false.
            EXPECT_NE(LifecycleStatusTextKey(status).isEmpty(), status != 18) << name(l);
            const std::vector<TLeafInfo*> list = dm.GetLifecycleList(l);
            EXPECT_FALSE(list.empty()) << name(l);
        }
    }
    // Stepping back from q meets p, then q again: the walk stops at the append it reached.
    EXPECT_EQ(dm.GetAppendBase(leafOf(a, "0003", "q")), leafOf(a, "0002", "p"));
    // x and y replace each other; the list still ends, with each once.
    EXPECT_EQ(names(dm.GetLifecycleList(leafOf(a, "0000", "x"))), "0000:x 0001:y");
    // The chain of t goes forward into the newer sequence 0004 through u's append.
    EXPECT_EQ(names(dm.GetLifecycleList(leafOf(a, "0003", "t"))), "0003:t 0004:u");
}

// ---------------------------------------------------------------------------------------------
// The index against a plain scan of the sequences

namespace {

// Takes the string by value and turns every backslash into a slash, so references written either
// way compare alike.
QString slashed(QString s) {
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

// The questions answered by walking every sequence and every leaf, as the rules are written.
class ScanOracle {
public:
    ScanOracle(const TApplicationInfo& app, bool isApplication) : m_isApplication(isApplication) {
        m_jp = app.Region == QLatin1String("jp");
        for (int i = 0; i < app.GetSubmissionCount(); ++i)
            m_seqs.push_back(app.GetSubmissionByIndex(i));
        std::stable_sort(m_seqs.begin(), m_seqs.end(), [](const TSubmissionInfo* a, const TSubmissionInfo* b) {
            return a->SequenceNumber.compare(b->SequenceNumber, Qt::CaseInsensitive) > 0;
        });
    }

    // The sequence named by the reference is looked for first among older sequences (i+1 onward),
    // then among the leaf's own and newer ones (i down to 0), and the leaf's own sequence is used
    // when none is named. Example: "../0000/index.xml#a0" from 0001 finds 0000 at i+1 and then the
    // leaf with ID a0 in a file of the same name.
    TLeafInfo* previous(const TLeafInfo* l) const {
        const int i = index(l);
        if (i < 0)
            return nullptr;
        const QString r = slashed(ref(l));
        int s = -1;
        for (int k = i + 1; k < int(m_seqs.size()) && s < 0; ++k)
            if (r.contains(m_seqs[size_t(k)]->SequenceNumber + QLatin1Char('/')))
                s = k;
        for (int k = i; k >= 0 && s < 0; --k)
            if (r.contains(m_seqs[size_t(k)]->SequenceNumber + QLatin1Char('/')))
                s = k;
        if (s < 0)
            s = i;
        // Japanese Module 1 references point at a document path, not an ID: the part before "#",
        // with every "../" removed, must appear in the candidate's url.
        if (jpModule1(l)) {
            QString path = r.contains(QLatin1Char('#')) ? r.left(r.indexOf(QLatin1Char('#'))) : r;
            path.remove(QLatin1String("../"));
            for (TLeafInfo* m : leaves(m_seqs[size_t(s)]))
                if (!path.isEmpty() && slashed(m->url).contains(path) && sameFile(m, l))
                    return m;
            return nullptr;
        }
        // The target is the text after the last "#". A leaf that names itself is skipped, so a
        // self-reference gives no previous version.
        const QString target = r.contains(QLatin1Char('#')) ? r.mid(r.lastIndexOf(QLatin1Char('#')) + 1) : QString();
        for (TLeafInfo* m : leaves(m_seqs[size_t(s)]))
            if (!m->ID.trimmed().isEmpty() && m->ID == target && sameFile(m, l) &&
                (m->SubmInfo->SequenceNumber != l->SubmInfo->SequenceNumber || m->ID != l->ID))
                return m;
        return nullptr;
    }

    // In newer sequences (i-1 toward 0) the last match found wins, which is the one in the newest
    // sequence. Only when none acts on the leaf do the own and older sequences count; there the
    // oldest wins. Last of all comes a loose match in the own sequence, which Japanese
    // applications skip.
    TLeafInfo* next(const TLeafInfo* l) const {
        const int i = index(l);
        if (i < 0)
            return nullptr;
        TLeafInfo* found = nullptr;
        for (int k = i - 1; k >= 0; --k)
            if (TLeafInfo* m = firstActing(m_seqs[size_t(k)], l, false))
                found = m;
        if (found)
            return found;
        for (int k = i; k < int(m_seqs.size()); ++k)
            if (TLeafInfo* m = firstActing(m_seqs[size_t(k)], l, false))
                found = m;
        if (found)
            return found;
        return m_jp ? nullptr : firstActing(m_seqs[size_t(i)], l, true);
    }

    // Gathers every acting leaf, oldest first, by going from the next newer sequence to the
    // newest. The same fallbacks as next are used, except that the loose pass also runs for
    // Japanese applications. The result is nullopt only when the leaf's sequence is not listed.
    std::optional<std::vector<TLeafInfo*>> later(const TLeafInfo* l) const {
        const int i = index(l);
        if (i < 0)
            return std::nullopt;
        std::vector<TLeafInfo*> out;
        for (int k = i - 1; k >= 0; --k)
            allActing(m_seqs[size_t(k)], l, false, out);
        if (out.empty())
            for (int k = i; k < int(m_seqs.size()); ++k)
                allActing(m_seqs[size_t(k)], l, false, out);
        if (out.empty())
            allActing(m_seqs[size_t(i)], l, true, out);
        return out;
    }

    // Operations are trimmed and lowercased, so "Replace " and " APPEND" count as replace and
    // append.
    static bool is(const TLeafInfo* l, const char* op) { return l->operation.trimmed().toLower() == QLatin1String(op); }

    // Steps back while each previous version is an append and returns the earliest append reached.
    // Example: h3 goes to h2 (append), then h1 (append), then h0 (new), giving h1. The seen set
    // stops loops: from q, p is reached, and then q again, so p is returned.
    TLeafInfo* appendBase(const TLeafInfo* l) const {
        TLeafInfo* p = previous(l);
        if (!p || !is(p, "append"))
            return p;
        std::unordered_set<const TLeafInfo*> seen{l, p};
        for (;;) {
            TLeafInfo* q = previous(p);
            if (!q || !is(q, "append") || !seen.insert(q).second)
                return p;
            p = q;
        }
    }

    // An append or replace first looks at the later versions of its append base, newest first: a
    // delete gives 6, and a replace gives 16 for an append only. After that, status comes from the
    // leaf's own later versions and its chain of next versions.
    int status(const TLeafInfo* l) const {
        const bool append = is(l, "append");
        if (append || is(l, "replace")) {
            if (const TLeafInfo* base = appendBase(l)) {
                const auto v = later(base);
                for (auto it = v->rbegin(); it != v->rend(); ++it) {
                    if (is(*it, "delete"))
                        return 6;
                    if (is(*it, "replace") && append)
                        return 16;
                }
            }
        }
        const auto v = later(l);
        if (!v)
            return 21;
        // With several later versions, the newest that is not an append decides. If every one is
        // an append, the result is 21.
        if (v->size() > 1) {
            for (auto it = v->rbegin(); it != v->rend(); ++it) {
                if (is(*it, "delete"))
                    return 6;
                if (is(*it, "replace"))
                    return 16;
                if (is(*it, "append"))
                    continue;
                if (is(l, "new"))
                    return 8;
                if (append)
                    return 9;
            }
            return 21;
        }
        // With no next version, the leaf's own operation decides: append 10, replace 17, delete
        // 18, anything else 21.
        const TLeafInfo* p = next(l);
        if (!p)
            return is(l, "append") ? 10 : is(l, "replace") ? 17 : is(l, "delete") ? 18 : 21;
        // Follows next versions past appends until it reaches a replace or delete, a loop, or the
        // end. Example: for c0, p is the append c2 and q is c3, a replace, so c0, not an append,
        // gets 8.
        const TLeafInfo* q = next(p);
        std::unordered_set<const TLeafInfo*> seen{l, p, q};
        while (q && !is(q, "replace") && !is(q, "delete")) {
            const TLeafInfo* n = next(q);
            if (!n || !seen.insert(n).second)
                break;
            q = n;
        }
        if (!q)
            return is(p, "append") ? (append ? 9 : 8) : is(p, "replace") ? 16 : is(p, "delete") ? 6 : 21;
        if (is(q, "append") || is(q, "replace"))
            return is(p, "append") ? (append ? 9 : 8) : is(p, "replace") ? 16 : 21;
        if (is(q, "delete"))
            return is(p, "append") ? (append ? 10 : 21) : is(p, "replace") ? 16 : 21;
        return 21;
    }

private:
    [[maybe_unused]] bool m_isApplication;
    bool m_jp = false;
    std::vector<TSubmissionInfo*> m_seqs;

    // Position in the newest-first list, or -1 when the leaf's submission is not part of the
    // application.
    int index(const TLeafInfo* l) const {
        for (size_t k = 0; k < m_seqs.size(); ++k)
            if (m_seqs[k] == l->SubmInfo)
                return int(k);
        return -1;
    }
    // Leaf objects of a sequence in document order; records without a leaf object are skipped.
    static std::vector<TLeafInfo*> leaves(const TSubmissionInfo* s) {
        std::vector<TLeafInfo*> out;
        for (const auto& rec : s->ItemNodeInfoList)
            if (rec->NodeType == ntLeaf && rec->LeafInfo)
                out.push_back(rec->LeafInfo);
        return out;
    }
    // New or empty operations carry no reference, whatever modified-file says, so e1's stray
    // reference means nothing.
    static QString ref(const TLeafInfo* l) {
        const QString op = l->operation.trimmed().toLower();
        return op.isEmpty() || op == QLatin1String("new") ? QString() : l->modified_file;
    }
    static QString fileName(const QString& path) { return slashed(path).section(QLatin1Char('/'), -1); }
    // A leaf without a container file matches any file. Otherwise the file names must be equal,
    // which is why a delete in a regional file that names index.xml acts on nothing.
    static bool sameFile(const TLeafInfo* a, const TLeafInfo* b) {
        const QString fa = fileName(a->containerFile);
        const QString fb = fileName(b->containerFile);
        return fa.isEmpty() || fb.isEmpty() || fa == fb;
    }
    bool jpModule1(const TLeafInfo* l) const { return m_jp && slashed(l->url).contains(QLatin1String("/m1/")); }
    // True when no run of four ASCII digits appears. "index.xml#d3" names no sequence, but
    // "../0003/index.xml#d3" does; a reference to "00ab" also counts as naming none.
    static bool namesNoSequence(const QString& r) {
        for (int k = 0; k + 4 <= r.size(); ++k) {
            bool digits = true;
            for (int j = 0; j < 4; ++j)
                digits = digits && r.at(k + j).isDigit() && r.at(k + j).unicode() < 128;
            if (digits)
                return false;
        }
        return true;
    }
    // m acts on l when its reference contains l's sequence number followed by a slash, in any
    // letter case, or, in a loose pass, names no sequence at all. The container files must also
    // match. A leaf never acts on itself.
    bool actsOn(const TLeafInfo* m, const TLeafInfo* l, bool loose) const {
        const QString r = slashed(ref(m));
        const bool names = r.contains(l->SubmInfo->SequenceNumber + QLatin1Char('/'), Qt::CaseInsensitive);
        if (!(names || (loose && namesNoSequence(ref(m)))) || !sameFile(m, l))
            return false;
        if (jpModule1(l)) {
            QString path = r;
            path.remove(QLatin1String("../"));
            return !path.isEmpty() && slashed(l->url).contains(path);
        }
        const QString target = r.contains(QLatin1Char('#')) ? r.mid(r.lastIndexOf(QLatin1Char('#')) + 1) : QString();
        return !target.isEmpty() && target == l->ID &&
               (m->SubmInfo->SequenceNumber != l->SubmInfo->SequenceNumber || m->ID != l->ID);
    }
    TLeafInfo* firstActing(const TSubmissionInfo* s, const TLeafInfo* l, bool loose) const {
        for (TLeafInfo* m : leaves(s))
            if (actsOn(m, l, loose))
                return m;
        return nullptr;
    }
    void allActing(const TSubmissionInfo* s, const TLeafInfo* l, bool loose, std::vector<TLeafInfo*>& out) const {
        for (TLeafInfo* m : leaves(s))
            if (actsOn(m, l, loose))
                out.push_back(m);
    }
};

// An application of random sequences whose leaves refer to each other in every way the references
// are written: both separators, "./", sequence numbers in other letter case, no "#", no sequence,
// the other backbone file, leaves of newer sequences, themselves.
std::unique_ptr<TApplicationInfo> generatedApplication(quint32 seed, bool japanese) {
    // The seed fixes the whole application, so a failure message with its seed can be reproduced.
    QRandomGenerator rng(seed);
    auto app = std::make_unique<TApplicationInfo>();
    app->Region = japanese ? QStringLiteral("jp") : QStringLiteral("us");
    QStringList numbers;
    // Six to eleven numbered sequences, plus three whose numbers contain letters and so sort apart
    // from the digits.
    const int count = 6 + int(rng.bounded(6));
    for (int i = 0; i < count; ++i)
        numbers << QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    numbers << QStringLiteral("00ab") << QStringLiteral("seq7") << QStringLiteral("s10");
    // "new" appears twice to weigh the draw, beside operations with odd case and spaces, an empty
    // one and an unknown one.
    static const char* const ops[] = {"new", "new", "append", "replace", "delete", "Replace ", " APPEND", "", "other"};
    // An empty entry gives a leaf with no container file, which matches any file.
    static const char* const files[] = {"index.xml", "index.xml", "index.xml", "m1/us/us-regional.xml", ""};
    static const char* const ids[] = {"d0", "d1", "d2", "d3", "d4", "d5"};
    struct Made {
        QString seq, id, file;
    };
    std::vector<Made> made;
    std::vector<std::unique_ptr<TSubmissionInfo>> seqs;
    for (const QString& number : numbers) {
        auto s = std::make_unique<TSubmissionInfo>();
        s->SequenceNumber = number;
        s->Region = app->Region;
        const int leafCount = 3 + int(rng.bounded(10));
        for (int k = 0; k < leafCount; ++k) {
            auto l = std::make_unique<TLeafInfo>();
            // One ID in three comes from a small shared pool, so IDs repeat across sequences; the
            // rest are unique as "number-k".
            l->ID = rng.bounded(3) == 0 ? QString::fromLatin1(ids[rng.bounded(6)]) : number + QStringLiteral("-%1").arg(k);
            const QString file = QString::fromLatin1(files[rng.bounded(5)]);
            l->containerFile = file.isEmpty() ? QString() : QStringLiteral("/app/") + number + QLatin1Char('/') + file;
            l->operation = QString::fromLatin1(ops[rng.bounded(9)]);
            // Half the documents sit under m1/jp, which decides the Japanese Module 1 path rule.
            const QString docPath = (rng.bounded(2) ? QStringLiteral("m1/jp/") : QStringLiteral("m2/")) + l->ID + QStringLiteral(".pdf");
            l->url = QStringLiteral("/app/") + number + QLatin1Char('/') + docPath;
            // The first leaf has no reference. Four leaves in five after it refer to a leaf made
            // earlier, which may be in the same sequence or an older one.
            if (!made.empty() && rng.bounded(5) != 0) {
                const Made& t = made[rng.bounded(quint32(made.size()))];
                QString targetSeq = t.seq;
                switch (rng.bounded(12)) {
                case 0: targetSeq = targetSeq.toUpper(); break;
                case 1: targetSeq = numbers[int(rng.bounded(quint32(numbers.size())))]; break; // maybe newer
                default: break;
                }
                // One reference in four names another backbone file than the target's.
                QString refFile = rng.bounded(4) == 0 ? QString::fromLatin1(files[rng.bounded(4)]) : t.file;
                QString r;
                if (japanese && rng.bounded(2))
                    r = QStringLiteral("../../../") + targetSeq + QStringLiteral("/m1/jp/") + t.id + QStringLiteral(".pdf");
                else
                    r = QStringLiteral("../") + targetSeq + QLatin1Char('/') + refFile + QLatin1Char('#') + t.id;
                switch (rng.bounded(10)) {
                case 0: r.replace(QLatin1Char('/'), QLatin1Char('\\')); break;
                case 1: r.prepend(QStringLiteral("./")); break;
                case 2: r = refFile + QLatin1Char('#') + t.id; break;           // names no sequence
                case 3: r.remove(QLatin1Char('#')); break;
                // The leaf refers to itself, by its own ID in its own sequence's index.xml.
                case 4: r = QStringLiteral("../") + number + QStringLiteral("/index.xml#") + l->ID; break; // itself
                case 5: r += QStringLiteral("#x"); break;
                default: break;
                }
                l->modified_file = r;
            }
            // A leaf without a container file is recorded as being in index.xml, so later
            // references to it name that file.
            made.push_back({number, l->ID, file.isEmpty() ? QStringLiteral("index.xml") : file});
            l->SubmInfo = s.get();
            TLeafInfo* owned = s->AdoptLeaf(std::move(l));
            // The submission owns the leaf, and a fresh leaf record points at it, as a parsed
            // sequence would.
            s->AddItemNodeInfo(ntLeaf, nullptr)->LeafInfo = owned;
        }
        seqs.push_back(std::move(s));
    }
    // Listed in folder order, not sorted: the engine sorts for itself.
    for (int i = int(seqs.size()) - 1; i >= 0; --i)
        app->AddToSubmissionList(seqs[size_t(i)]);
    return app;
}

} // namespace

// Forty generated applications, every fourth one Japanese. Each leaf gets the same five answers
// from TLifecycleIndex and from ScanOracle, for the leaf itself and for a twin that copies only
// its fields.
TEST(LifecycleIndex, AnswersLikeAScanOfEverySequence) {
    int compared = 0, withPrevious = 0, withLater = 0, withBase = 0;
    std::set<int> statuses;
    for (quint32 seed = 1; seed <= 40; ++seed) {
        const bool japanese = seed % 4 == 0;
        std::unique_ptr<TApplicationInfo> app = generatedApplication(seed, japanese);
        const TLifecycleIndex index(*app, true);
        const ScanOracle scan(*app, true);
        for (int i = 0; i < app->GetSubmissionCount(); ++i) {
            for (const auto& rec : app->GetSubmissionByIndex(i)->ItemNodeInfoList) {
                const TLeafInfo* l = rec->LeafInfo;
                const std::string where = "seed " + std::to_string(seed) + " leaf " + name(l) + " op " +
                                          l->operation.toStdString() + " ref " + l->modified_file.toStdString();
                const TLeafInfo* previous = index.GetPreviousVersion(l);
                EXPECT_EQ(name(previous), name(scan.previous(l))) << where;
                EXPECT_EQ(name(index.GetNextVersion(l)), name(scan.next(l))) << where;
                const auto a = index.GetLaterVersions(l);
                const auto b = scan.later(l);
                // Every leaf's sequence is listed, so both must give a list; ASSERT keeps the
                // dereferences below from running on an empty result.
                ASSERT_TRUE(a && b);
                EXPECT_EQ(*a, *b) << where;
                const TLeafInfo* base = index.GetAppendBase(l);
                EXPECT_EQ(name(base), name(scan.appendBase(l))) << where;
                const int status = index.GetLeafLifecycleStatus(l);
                EXPECT_EQ(status, scan.status(l)) << where;
                // Every walk ends, whatever the references do.
                EXPECT_FALSE(index.GetLifecycleList(l).empty());

                // A leaf object the index does not know (as the trees make them) is answered alike.
                TLeafInfo twin;
                twin.ID = l->ID;
                twin.operation = l->operation;
                twin.modified_file = l->modified_file;
                twin.containerFile = l->containerFile;
                twin.url = l->url;
                twin.SubmInfo = l->SubmInfo;
                EXPECT_EQ(name(index.GetPreviousVersion(&twin)), name(previous)) << where;
                EXPECT_EQ(name(index.GetNextVersion(&twin)), name(scan.next(l))) << where;
                EXPECT_EQ(*index.GetLaterVersions(&twin), *b) << where;
                EXPECT_EQ(int(index.GetLeafLifecycleStatus(&twin)), status) << where;
                ++compared;
                withPrevious += previous != nullptr;
                withLater += !a->empty();
                withBase += base != nullptr;
                statuses.insert(status);
            }
        }
    }
    // The generated applications must give the comparison something to compare.
    EXPECT_GT(compared, 1000);
    EXPECT_GT(withPrevious, 300);
    EXPECT_GT(withLater, 300);
    EXPECT_GT(withBase, 100);
    // Each of the eight statuses turns up somewhere, so every branch of status is compared.
    EXPECT_EQ(statuses, (std::set<int>{6, 8, 9, 10, 16, 17, 18, 21}));
}
