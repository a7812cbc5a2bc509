// The current view as a user sees it: every current document shown exactly once, whatever the
// lifecycle nesting did with the versions around it, and nothing that is not current.

#include "app/config.h"
#include "app/langmodule.h"
#include "model/dmparse.h"
#include "model/lifecyclestatus.h"
#include "nav/display.h"
#include "nav/globalfilter.h"
#include "nav/population.h"
#include "nav/virtualtree.h"
#include "reader_support.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

const QString kLifecycle = QStringLiteral(QUELLON_FIXTURES_DIR "/lifecycle/");

bool isCurrentStatus(unsigned char status) {
    return status == LeafStatus::Current || status == LeafStatus::NewExtended || status == LeafStatus::AppendExtended ||
           status == LeafStatus::CurrentAppend || status == LeafStatus::CurrentReplace;
}

// Shown in the tree: the node and every ancestor visible.
bool isShown(const TVirtualNode* n) {
    for (; n; n = n->Parent())
        if (!n->IsVisible())
            return false;
    return true;
}

QString leafKey(const TLeafInfo& leaf) {
    return (leaf.SubmInfo ? leaf.SubmInfo->SequenceNumber : QStringLiteral("?")) + QLatin1Char('/') + leaf.ID;
}

// An application opened and its table of contents filled and expanded as the main window does it.
struct CurrentView : ::testing::Test {
    TDmParse parse;
    TConfigItem cfg;
    TGlobalFilter filter;
    TNodeDisplayState st;
    TVirtualTree tree;
    std::unique_ptr<TTreePopulator> populator;

    void SetUp() override {
        DmLang().SetSettings(&parse.UserSettings);
        DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
        parse.Config = &cfg;
        st.Parse = &parse;
        st.Config = &cfg;
        st.Filter = &filter;
    }
    void TearDown() override {
        populator.reset();
        DmLang().SetSettings(nullptr);
    }

    void open(const QString& folder, TTOCViewType view) {
        tree.Clear();
        ASSERT_EQ(parse.OpenDossier(folder), btApplication) << folder.toStdString();
        populator = std::make_unique<TTreePopulator>(parse, tree, TPopulatedTree::TableOfContents, &cfg);
        populator->Attach();
        populator->AddApplicationToTreeView();
        tree.FullExpand();
        SortChildren(st, tree, nullptr, true);
        st.TOCViewType = view;
        RefreshTOCVisibility(st, tree);
    }

    // The shown leaves below a node as "id" or "id(nested)", space-separated; sections are looked
    // through.
    static std::string shownLeaves(const TVirtualNode* n) {
        std::string out;
        for (const TVirtualNode* c : n->Children()) {
            if (!c->IsVisible())
                continue;
            std::string item;
            if (c->Data().NodeType == ntLeaf && c->Data().LeafInfo) {
                item = c->Data().LeafInfo->ID.toStdString();
                const std::string nested = shownLeaves(c);
                if (!nested.empty())
                    item += '(' + nested + ')';
            } else {
                item = shownLeaves(c);
            }
            if (!item.empty())
                out += (out.empty() ? "" : " ") + item;
        }
        return out;
    }
    std::string shownLeaves() const { return shownLeaves(tree.RootNode()); }

    // Every leaf of every sequence whose status is current, and how often each is shown.
    void expectCurrentLeavesShownOnce(const std::string& label) {
        QSet<QString> current;
        for (int i = 0; i < parse.ApplicationInfo->GetSubmissionCount(); ++i) {
            for (const auto& rec : parse.ApplicationInfo->GetSubmissionByIndex(i)->ItemNodeInfoList) {
                if (rec->NodeType != ntLeaf || !rec->LeafInfo)
                    continue;
                if (isCurrentStatus(parse.GetLeafLifecycleStatus(rec->LeafInfo)))
                    current.insert(leafKey(*rec->LeafInfo));
            }
        }
        QMap<QString, int> shown;
        for (TVirtualNode* n : tree.Nodes())
            if (n->Data().NodeType == ntLeaf && n->Data().LeafInfo && isShown(n))
                ++shown[leafKey(*n->Data().LeafInfo)];
        ASSERT_FALSE(current.isEmpty()) << label;
        int missing = 0;
        for (const QString& key : current) {
            const int times = shown.value(key);
            missing += times == 0 ? 1 : 0;
            EXPECT_EQ(times, 1) << label << ": current leaf " << key.toStdString();
        }
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            EXPECT_TRUE(current.contains(it.key()))
                << label << ": leaf " << it.key().toStdString() << " is not current";
        EXPECT_EQ(missing, 0) << label << ": of " << current.size() << " current leaves";
    }
};

TEST_F(CurrentView, CurrentMembersOfAChainWithAHiddenHeadStayVisible) {
    const struct {
        const char* app;
        std::string cumulative; // the lifecycle nesting, everything shown
        std::string current;
    } cases[] = {
        // a (new, extended by the append b) hung under c, which replaced b and is deleted by d.
        {"deleted-head", "k c(a b d)", "k a"},
        // b and c both replace a; c wins the nesting, carries b, and is deleted by d.
        {"twice-replaced", "k c(b d a)", "k b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.app);
        open(kLifecycle + QLatin1String(c.app), vtCumulativeView);
        EXPECT_EQ(shownLeaves(), c.cumulative);
        open(kLifecycle + QLatin1String(c.app), vtCurrentView);
        EXPECT_EQ(shownLeaves(), c.current);
        expectCurrentLeavesShownOnce(c.app);
    }
}

TEST_F(CurrentView, StudyLeafAddedByALaterSequenceIsShown) {
    open(kLifecycle + QStringLiteral("study-app"), vtCurrentView);
    // s2 is new in 0001; s3 of 0001 replaces s1 of 0000.
    EXPECT_EQ(shownLeaves(), "s2 s0 s3");
    expectCurrentLeavesShownOnce("study-app");
    for (TVirtualNode* n : tree.Nodes()) {
        const TLeafInfo* leaf = n->Data().LeafInfo;
        if (n->Data().NodeType == ntLeaf && leaf && leaf->ID == QLatin1String("s2")) {
            ASSERT_NE(leaf->SubmInfo, nullptr);
            EXPECT_EQ(leaf->SubmInfo->SequenceNumber, QStringLiteral("0001"));
            EXPECT_TRUE(leaf->url.endsWith(QLatin1String("/0001/m4/tx-1/s2.pdf"))) << leaf->url.toStdString();
            ASSERT_NE(n->Parent(), nullptr);
            EXPECT_EQ(n->Parent()->Data().NodeType, ntStudySection);
        }
    }
}

// The replaced study document stays part of its study: hidden in the current view, shown once in
// the cumulative view.
TEST_F(CurrentView, ReplacedStudyLeafStaysInTheCumulativeView) {
    const auto shownCount = [&](const char* id) {
        int count = 0;
        for (TVirtualNode* n : tree.Nodes())
            if (n->Data().NodeType == ntLeaf && n->Data().LeafInfo && n->Data().LeafInfo->ID == QLatin1String(id) &&
                isShown(n))
                ++count;
        return count;
    };
    open(kLifecycle + QStringLiteral("study-app"), vtCumulativeView);
    EXPECT_EQ(shownCount("s1"), 1);
    EXPECT_EQ(shownCount("s3"), 1);
    open(kLifecycle + QStringLiteral("study-app"), vtCurrentView);
    EXPECT_EQ(shownCount("s1"), 0);
    EXPECT_EQ(shownCount("s3"), 1);
}

TEST_F(CurrentView, JapaneseSectionAddedByALaterSequenceIsShown) {
    open(kLifecycle + QStringLiteral("jp-app"), vtCurrentView);
    TVirtualNode* j2 = nullptr;
    for (TVirtualNode* n : tree.Nodes())
        if (n->Data().NodeType == ntLeaf && n->Data().LeafInfo && n->Data().LeafInfo->ID == QLatin1String("j2"))
            j2 = n;
    ASSERT_NE(j2, nullptr);
    EXPECT_TRUE(isShown(j2));
    EXPECT_EQ(j2->Data().LeafInfo->title, QStringLiteral("Document j2"));
    ASSERT_NE(j2->Parent(), nullptr);
    ASSERT_NE(j2->Parent()->Data().SectionInfo, nullptr);
    EXPECT_EQ(j2->Parent()->Data().SectionInfo->TagName, QStringLiteral("m2-3-quality-overall-summary"));
}

// A Japanese document in force stays visible in both views even when a later sequence exists; only
// an older entry for a file that a later sequence lists again gives way to the newer one.
TEST_F(CurrentView, JapaneseDocumentsInForceStayVisible) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString app = dir.filePath(QStringLiteral("jp"));
    readertest::CopyTree(kLifecycle + QStringLiteral("jp-app"), app);
    // 0001 lists the table of contents of 0000 again.
    const QString regional = app + QStringLiteral("/0001/m1/jp/jp-regional-index.xml");
    QFile f(regional);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray xml = f.readAll();
    f.close();
    const QByteArray relisted = "<content-block param=\"m1-1\"><block-title>1.1 Contents</block-title>"
                                "<doc-content xlink:href=\"../../../0000/m1/jp/toc.pdf\"><title>Table of contents</title>"
                                "<property name=\"operation\">new</property></doc-content></content-block>\n"
                                "      <content-block param=\"m1-2\">";
    ASSERT_TRUE(xml.contains("<content-block param=\"m1-2\">"));
    xml.replace("<content-block param=\"m1-2\">", relisted);

    const auto shownTitles = [&](const QString& folder, TTOCViewType view) {
        open(folder, view);
        QStringList titles;
        for (TVirtualNode* n : tree.Nodes())
            if (n->Data().NodeType == ntLeaf && n->Data().LeafInfo && isShown(n))
                titles << n->Data().LeafInfo->title;
        titles.sort();
        return titles;
    };
    for (TTOCViewType view : {vtCurrentView, vtCumulativeView}) {
        SCOPED_TRACE(view == vtCurrentView ? "current" : "cumulative");
        // Nobody lists the table of contents or j0 again: they are in force and shown.
        const QStringList before = shownTitles(app, view);
        EXPECT_EQ(before.count(QStringLiteral("Table of contents")), 1) << before.join(QLatin1String(", ")).toStdString();
        EXPECT_EQ(before.count(QStringLiteral("Document j0")), 1) << before.join(QLatin1String(", ")).toStdString();
    }
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml);
    f.close();
    const QStringList after = shownTitles(app, vtCurrentView);
    EXPECT_EQ(after.count(QStringLiteral("Table of contents")), 1) << after.join(QLatin1String(", ")).toStdString();
}

// Applications of random lifecycles: every operation, targets already replaced, appended to or
// deleted, several operations on one target, references into another section.
class TRandomApplication {
public:
    TRandomApplication(unsigned seed, int sequences, int leaves) : m_random(seed) {
        static const char* const sections[] = {"m2-2-introduction", "m2-3-quality-overall-summary",
                                               "m2-4-nonclinical-overview", "m2-5-clinical-overview"};
        for (int q = 0; q < sequences; ++q) {
            TSequence seq;
            seq.Number = QStringLiteral("%1").arg(q, 4, 10, QLatin1Char('0'));
            for (int i = 0; i < leaves; ++i) {
                TLeaf l;
                l.ID = QStringLiteral("s%1n%2").arg(q).arg(i);
                l.Section = int(pick(4));
                l.Operation = QStringLiteral("new");
                if (q > 0 && pick(100) >= 35) {
                    static const char* const ops[] = {"replace", "replace", "append", "append", "delete"};
                    l.Operation = QLatin1String(ops[pick(5)]);
                    // Mostly a leaf of the same section, sometimes one of any section.
                    const bool anywhere = pick(100) < 5;
                    std::vector<std::pair<int, int>> candidates;
                    for (int p = 0; p < q; ++p) {
                        for (int k = 0; k < int(m_sequences[size_t(p)].Leaves.size()); ++k) {
                            const TLeaf& target = m_sequences[size_t(p)].Leaves[size_t(k)];
                            // A delete leaf is no document a later sequence can act on.
                            if (target.Operation != QLatin1String("delete") &&
                                (anywhere || target.Section == l.Section))
                                candidates.emplace_back(p, k);
                        }
                    }
                    if (candidates.empty()) {
                        l.Operation = QStringLiteral("new");
                    } else {
                        const auto [p, k] = candidates[pick(candidates.size())];
                        l.Reference =
                            QStringLiteral("../%1/index.xml#%2")
                                .arg(m_sequences[size_t(p)].Number, m_sequences[size_t(p)].Leaves[size_t(k)].ID);
                    }
                }
                seq.Leaves.push_back(l);
            }
            m_sequences.push_back(seq);
        }
        for (const char* s : sections)
            m_sectionNames << QLatin1String(s);
    }

    bool write(const QString& folder) const {
        for (const TSequence& seq : m_sequences) {
            QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<ectd:ectd xmlns:ectd=\"http://www.ich.org/ectd\" "
                                         "xmlns:xlink=\"http://www.w3c.org/1999/xlink\" dtd-version=\"3.2\">\n"
                                         "<m1-administrative-information-and-prescribing-information/>\n"
                                         "<m2-common-technical-document-summaries>\n");
            for (int s = 0; s < m_sectionNames.size(); ++s) {
                QString body;
                for (const TLeaf& l : seq.Leaves) {
                    if (l.Section != s)
                        continue;
                    body += QStringLiteral(
                                "<leaf ID=\"%1\" operation=\"%2\" xlink:type=\"simple\" xlink:href=\"m2/%1.pdf\"")
                                .arg(l.ID, l.Operation);
                    if (!l.Reference.isEmpty())
                        body += QStringLiteral(" modified-file=\"%1\"").arg(l.Reference);
                    body += QStringLiteral("><title>%1</title></leaf>\n").arg(l.ID);
                }
                if (!body.isEmpty())
                    xml += QLatin1Char('<') + m_sectionNames[s] + QStringLiteral(">\n") + body + QStringLiteral("</") +
                           m_sectionNames[s] + QStringLiteral(">\n");
            }
            xml += QStringLiteral("</m2-common-technical-document-summaries>\n</ectd:ectd>\n");
            const QString dir = folder + QLatin1Char('/') + seq.Number;
            if (!QDir().mkpath(dir))
                return false;
            QFile f(dir + QStringLiteral("/index.xml"));
            if (!f.open(QIODevice::WriteOnly) || f.write(xml.toUtf8()) < 0)
                return false;
        }
        return true;
    }

private:
    struct TLeaf {
        QString ID;
        int Section = 0;
        QString Operation;
        QString Reference;
    };
    struct TSequence {
        QString Number;
        std::vector<TLeaf> Leaves;
    };
    std::mt19937 m_random;
    std::vector<TSequence> m_sequences;
    QStringList m_sectionNames;

    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }
};

TEST_F(CurrentView, RandomApplicationsShowEveryCurrentLeafOnceAndNothingElse) {
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(TRandomApplication(seed, 8, 40).write(dir.path()));
        open(dir.path(), vtCurrentView);
        expectCurrentLeavesShownOnce("seed " + std::to_string(seed));
        // The next repaint finds nothing left to move or hide.
        EXPECT_EQ(RefreshTOCVisibility(st, tree), 0);
        expectCurrentLeavesShownOnce("seed " + std::to_string(seed) + ", repainted");
    }
}

} // namespace
