// The current view built again (collapse and expand, switching views, after Add Sequence) must
// be node for node the tree a fresh build gives, whatever the build keeps from the last time.

#include "app/config.h"
#include "app/langmodule.h"
#include "model/addsequence.h"
#include "model/dmparse.h"
#include "nav/population.h"
#include "nav/virtualtree.h"
#include "stf/stftypes.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples");

void copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + QLatin1Char('/') + QDir(from).relativeFilePath(src);
        QDir().mkpath(QFileInfo(dst).absolutePath());
        ASSERT_TRUE(QFile::copy(src, dst)) << dst.toStdString();
    }
}

QString sequenceOf(const TSubmissionInfo* s) {
    return s ? s->SequenceNumber : QStringLiteral("-");
}

// One line per node in tree order: depth, kind, flags, the record's links (by position) and what
// the node's model object says.
QStringList snapshot(const TVirtualTree& tree) {
    std::vector<const TItemNodeInfo*> records;
    for (const TVirtualNode* n : tree.Nodes())
        records.push_back(&n->Data());
    const auto position = [&](const TItemNodeInfo* r) {
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i] == r)
                return int(i);
        return -1;
    };
    QStringList lines;
    for (const TVirtualNode* n : tree.Nodes()) {
        const TItemNodeInfo& r = n->Data();
        QStringList f{QString::number(n->Level()),
                      QString::number(int(r.NodeType)),
                      QString::number(r.orderIndex),
                      QString::number(int(n->IsVisible())),
                      QString::number(int(n->IsExpanded())),
                      QString::number(int(r.isUnderCurrentView)),
                      QString::number(position(r.ParentItemNodeInfo))};
        if (const TSectionInfo* s = r.SectionInfo) {
            f << s->TagName << s->FriendlyName << s->CompositeName << sequenceOf(s->SubmInfo)
              << QString::number(int(s->IsM1SectionNode)) << QString::number(int(s->EmptySection))
              << QString::number(int(s->HasEmptySection)) << QString::number(int(s->ChildECTDsList.size()))
              << QString::number(int(s->PropertyValueObjectList.size()));
        }
        if (const TLeafInfo* l = r.LeafInfo) {
            f << l->ID << l->title << l->operation << l->modified_file << l->xlink_href << l->url << l->containerFile
              << l->checksum << l->elementName << sequenceOf(l->SubmInfo) << QString::number(int(l->Status));
        }
        if (const TStudySection* s = r.StudySection)
            f << QStringLiteral("study") << QString::number(int(s->ChildECTDsList.size()));
        lines << f.join(QLatin1Char('|'));
    }
    return lines;
}

// Empty when both trees are the same, else the first node that differs.
std::string difference(const QStringList& actual, const QStringList& expected) {
    for (int i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const QString a = i < actual.size() ? actual[i] : QStringLiteral("(none)");
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("(none)");
        if (a != e)
            return QStringLiteral("node %1\n  actual:   %2\n  expected: %3").arg(i).arg(a, e).toStdString();
    }
    return {};
}

struct CurrentViewRebuild : ::testing::Test {
    QTemporaryDir dir;
    QString app;
    QString inProgress;
    TConfigItem cfg;

    void SetUp() override {
        app = dir.filePath(QStringLiteral("app"));
        for (const char* seq : {"0000", "0001", "0002"})
            copyTree(kSamples + QStringLiteral("/eu-demo/") + QLatin1String(seq),
                     app + QLatin1Char('/') + QLatin1String(seq));
        inProgress = dir.filePath(QStringLiteral("work/0003"));
        copyTree(kSamples + QStringLiteral("/eu-demo/0003"), inProgress);
    }
    void TearDown() override { DmLang().SetSettings(nullptr); }

    // A parse module with the application open, and a table of contents over it.
    struct TView {
        TDmParse parse;
        TVirtualTree tree;
        std::unique_ptr<TTreePopulator> toc;
        int fills = 0;

        TView(const QString& folder, TConfigItem& cfg) {
            DmLang().SetSettings(&parse.UserSettings);
            DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
            parse.Config = &cfg;
            EXPECT_EQ(parse.OpenDossier(folder), btApplication);
            toc = std::make_unique<TTreePopulator>(parse, tree, TPopulatedTree::TableOfContents, &cfg);
            toc->Attach();
            toc->OnFilled = [this](TVirtualNode*) { ++fills; };
        }
        void populate() {
            toc->AddApplicationToTreeView();
            tree.FullExpand();
        }
        TVirtualNode* viewRoot() const { return tree.GetFirst()->FirstChild(); }
        // Collapsing the view root drops its nodes; expanding it builds them again.
        void collapseAndExpand() {
            tree.SetExpanded(viewRoot(), false);
            EXPECT_TRUE(viewRoot()->HasUnloadedChildren());
            tree.FullExpand();
        }
    };
};

TEST_F(CurrentViewRebuild, ExpandingAgainAndAfterAddSequenceGivesTheFreshTree) {
    for (const bool logical : {false, true}) {
        SCOPED_TRACE(logical ? "sections in logical order" : "sections as in the backbones");
        cfg.ShowSectionInLogical = logical;
        TView view(app, cfg);
        view.populate();
        const QStringList first = snapshot(view.tree);
        ASSERT_GT(first.size(), 50);

        // Built twice more from one open: each time the same nodes.
        for (int round = 0; round < 2; ++round) {
            view.collapseAndExpand();
            EXPECT_EQ(difference(snapshot(view.tree), first), "") << "round " << round;
        }
        EXPECT_EQ(view.fills, 3);
        {
            TView fresh(app, cfg);
            fresh.populate();
            EXPECT_EQ(difference(snapshot(fresh.tree), first), "");
        }

        // A sequence added while the view was built must show at once.
        DmLang().SetSettings(&view.parse.UserSettings);
        ASSERT_EQ(AddInProcessSequence(view.parse, inProgress), TAddSequenceVerdict::Accepted);
        view.populate();
        const QStringList added = snapshot(view.tree);
        EXPECT_NE(added, first);
        view.collapseAndExpand();
        EXPECT_EQ(difference(snapshot(view.tree), added), "");

        TView fresh(app, cfg);
        ASSERT_EQ(AddInProcessSequence(fresh.parse, inProgress), TAddSequenceVerdict::Accepted);
        fresh.populate();
        EXPECT_EQ(difference(snapshot(fresh.tree), added), "");
    }
}

// The current view reads every leaf again from the backbones; its records share the texts that equal
// the model's record of the same leaf instead of holding copies (a large application has tens of
// thousands of them in each view).
TEST_F(CurrentViewRebuild, ViewLeavesShareEqualTextsWithTheModel) {
    TView view(app, cfg);
    view.populate();
    int compared = 0;
    int shared = 0;
    for (const TVirtualNode* n : view.tree.Nodes()) {
        const TItemNodeInfo& r = n->Data();
        const TLeafInfo* leaf = r.LeafInfo;
        if (r.NodeType != ntLeaf || !r.NeedFreeManually || !leaf || !leaf->SubmInfo)
            continue;
        const TLeafInfo* twin = nullptr;
        for (const auto& m : leaf->SubmInfo->Leaves())
            if (m->ID == leaf->ID) {
                twin = m.get();
                break;
            }
        ASSERT_NE(twin, nullptr) << leaf->ID.toStdString();
        ASSERT_NE(twin, leaf);
        const std::pair<const QString*, const QString*> texts[] = {
            {&leaf->ID, &twin->ID},       {&leaf->checksum, &twin->checksum}, {&leaf->xlink_href, &twin->xlink_href},
            {&leaf->title, &twin->title}, {&leaf->url, &twin->url},           {&leaf->modified_file, &twin->modified_file}};
        for (const auto& [mine, model] : texts) {
            if (mine->isEmpty() || *mine != *model)
                continue;
            ++compared;
            EXPECT_EQ(mine->constData(), model->constData()) << leaf->ID.toStdString() << ": " << mine->toStdString();
            shared += mine->constData() == model->constData() ? 1 : 0;
        }
    }
    EXPECT_GT(compared, 100);
    EXPECT_EQ(shared, compared);
}

} // namespace
