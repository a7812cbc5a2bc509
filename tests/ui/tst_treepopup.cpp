// The table-of-contents and sequences popup as the window shows it, node kind by node kind, on the
// lifecycle fixture applications: which items are visible and which can be chosen.

#include "model/dmparse.h"
#include "nav/revisions.h"
#include "nav/virtualtree.h"
#include "ui/mainwindow.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "ui_support.h"

#include <QAction>
#include <QtTest>

namespace {

// Fixture dossiers are found under the source tree; QUELLON_SOURCE_DIR is joined to the literal at
// compile time, so the path is fixed when the test is built.
const QString kFixtures = QStringLiteral(QUELLON_SOURCE_DIR "/tests/fixtures/lifecycle");
using P = TTreePopupItem;

// One letter per item: '-' hidden, 'd' shown but disabled, 'E' shown and enabled. Items, in order:
// Open, New window, Copy link, Revisions, Properties, Expand, Collapse, Verify, View switch,
// This section only, Cover letter, Application form.
QString signature(TTreePopup* popup) {
    // Builds one letter per item, in the fixed order listed above, so each case compares a single
    // twelve-letter string rather than twelve actions.
    QString s;
    for (P item :
         {P::Open, P::OpenInNewWindow, P::CopyLink, P::ViewRevisions, P::Properties, P::ExpandAll, P::CollapseAll,
          P::VerifyChecksum, P::SwitchViewType, P::ViewSectionOnly, P::OpenCoverLetter, P::OpenApplicationForm}) {
        QAction* a = popup->Action(item);
        // Visibility is tested before the enabled state, so a hidden action reads '-' whatever its
        // enabled flag. For example, the application root's "----EdEE----" means the first four
        // items are hidden, Properties is enabled, Expand is disabled, and Collapse and Verify are
        // enabled.
        s += !a->isVisible() ? QLatin1Char('-') : a->isEnabled() ? QLatin1Char('E') : QLatin1Char('d');
    }
    return s;
}

// Returns the first node of the given kind in Nodes() order, or nullptr when there is none.
// popupFor turns a nullptr into the text "no node", so a missing kind shows up as a mismatch.
TVirtualNode* firstOfType(TVirtualTree& tree, TNodeType type) {
    for (TVirtualNode* n : tree.Nodes())
        if (n->Data().NodeType == type)
            return n;
    return nullptr;
}

// Sections without SectionInfo are skipped. The first section whose Module 1 flag equals module1
// is returned, so false picks the first section of any other module.
TVirtualNode* section(TVirtualTree& tree, bool module1) {
    for (TVirtualNode* n : tree.Nodes())
        if (n->Data().NodeType == ntSection && n->Data().SectionInfo &&
            n->Data().SectionInfo->IsM1SectionNode == module1)
            return n;
    return nullptr;
}

// Looks up the leaf in the parsed model by sequence number and leaf ID, then maps that model
// record to its tree node with FindVersionNode. The result is nullptr when the sequence is unknown
// or holds no such leaf.
TVirtualNode* leafNode(TVirtualTree& tree, const TDmParse& parse, const char* seq, const char* id) {
    const TSubmissionInfo* s = parse.ApplicationInfo->GetSubmissionBySequenceNum(QLatin1String(seq));
    if (s)
        for (const auto& rec : s->ItemNodeInfoList)
            if (rec->NodeType == ntLeaf && rec->LeafInfo && rec->LeafInfo->ID == QLatin1String(id))
                return FindVersionNode(tree, rec->LeafInfo);
    return nullptr;
}

} // namespace

class TestTreePopup : public QObject {
    Q_OBJECT
private:
    // Scratch home directory that initTestCase points the application at; it lives for the whole
    // test run.
    QTemporaryDir m_home;

    // Returns nullptr when the window is never exposed, so callers QVERIFY the result before using
    // it.
    std::unique_ptr<TFrmMain> openWindow(const QString& folder) {
        auto window = std::make_unique<TFrmMain>(QStringList{QStringLiteral("quellon")});
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        window->OpenApplication(folder, true);
        // Lets queued work from opening the dossier run before the trees are read.
        QCoreApplication::processEvents();
        return window;
    }

    // Returns marker text instead of a signature when the node is missing, or when focusing or
    // preparing the popup fails. Such a case then appears by name in the mismatch list.
    QString popupFor(TFrmMain* window, TNavTree* tree, TVirtualNode* node) {
        if (!node)
            return QStringLiteral("no node");
        tree->FocusNode(node);
        if (tree->FocusedNode() != node || !window->PrepareTreePopup(tree))
            return QStringLiteral("not focused");
        return signature(window->TreePopup());
    }

private Q_SLOTS:
    void initTestCase() { uitest::UseScratchHomeAndBuildData(m_home); }
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    void popupByNodeKind() {
        auto window = openWindow(kFixtures + QStringLiteral("/us-app"));
        QVERIFY(window);
        // The expected signatures below are those of the cumulative view, so it is selected before
        // any node is looked up.
        window->SetTOCViewType(vtCumulativeView);
        TDmParse& parse = *window->DmParse;
        TNavTree* toc = window->TocTree();
        TNavTree* seq = window->SequenceTree();
        TVirtualNode* viewRoot = firstOfType(toc->Tree(), ntCurrent);
        QVERIFY(viewRoot);
        // Expanded before the case table is built, because the cases look up section and leaf
        // nodes beneath the view root.
        toc->Tree().SetExpanded(viewRoot, true);
        // Each case names a node kind, its tree, the node and the expected signature. Every node
        // is looked up while the array is initialised, before any popup is prepared.
        struct Case {
            const char* name;
            TNavTree* tree;
            TVirtualNode* node;
            const char* expected;
        } cases[] = {
            {"application root", toc, firstOfType(toc->Tree(), ntApplication), "----EdEE----"},
            {"view root", toc, viewRoot, "----dEEEE---"},
            // A Module 1 section has no properties item in this tab; the others have one.
            {"Module 1 section", toc, section(toc->Tree(), true), "-----EEE-E--"},
            {"other section", toc, section(toc->Tree(), false), "----dEEE-E--"},
            {"new leaf never changed", toc, leafNode(toc->Tree(), parse, "0000", "e0"), "EEEdE--E----"},
            {"replacing leaf", toc, leafNode(toc->Tree(), parse, "0001", "b1"), "EEEEE--E----"},
            {"delete leaf", toc, leafNode(toc->Tree(), parse, "0001", "d1"), "dd-dE--d----"},
            {"sequence (us)", seq, firstOfType(seq->Tree(), ntSubmission), "----EEEE-EEE"},
        };
        // Mismatches are collected rather than failing on the first, so one run reports every
        // wrong node kind with what it got and what was expected.
        QStringList wrong;
        for (const Case& c : cases) {
            const QString got = popupFor(window.get(), c.tree, c.node);
            if (got != QLatin1String(c.expected))
                wrong.append(QStringLiteral("%1: %2 (expected %3)").arg(QLatin1String(c.name), got, QLatin1String(c.expected)));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));

        // While a verification runs nothing can be verified from the popup.
        window->isVerifing = true;
        QCOMPARE(popupFor(window.get(), toc, leafNode(toc->Tree(), parse, "0001", "b1")),
                 QStringLiteral("EEEEE--d----"));
        QCOMPARE(popupFor(window.get(), seq, firstOfType(seq->Tree(), ntSubmission)), QStringLiteral("----EEEd-EEE"));
        // Cleared again so the window is left as it was before the verifying state was faked.
        window->isVerifing = false;
    }

    void japaneseSequenceOffersTheFormButNoCoverLetter() {
        auto window = openWindow(kFixtures + QStringLiteral("/jp-app"));
        QVERIFY(window);
        QCOMPARE(window->DmParse->ApplicationInfo->Region, QStringLiteral("jp"));
        TNavTree* seq = window->SequenceTree();
        const QString s = popupFor(window.get(), seq, firstOfType(seq->Tree(), ntSubmission));
        // The last two letters are Cover letter and Application form, so this expects the cover
        // letter hidden and the form shown and enabled. Regulatory activity is not part of the
        // signature and is checked separately below.
        QCOMPARE(s.right(2), QStringLiteral("-E"));
        // No regulatory activities for Japan.
        QVERIFY(!window->TreePopup()->Action(P::RegulatoryActivityView)->isVisible());
    }
};

QTEST_MAIN(TestTreePopup)
#include "tst_treepopup.moc"
