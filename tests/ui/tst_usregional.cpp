// The sequences tab on the bundled US dossier (regional 3.3): the captions and metadata rows the
// window shows. With QUELLON_SCREENSHOT_DIR set, the window is also saved there as an image.

#include "app/folders.h"
#include "model/dmparse.h"
#include "model/model.h"
#include "nav/virtualtree.h"
#include "ui/mainwindow.h"
#include "ui/nav/treemodel.h"
#include "ui/navtree.h"
#include "ui_support.h"

#include <QAction>
#include <QDir>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// Bundled sample dossiers, addressed through the source tree.
const QString kSamples = QStringLiteral(QUELLON_SOURCE_DIR "/samples");

// Reads a caption as the view shows it, through the model's DisplayRole for the node's index, not
// from the node data.
QString shownText(TNavTree* tree, TVirtualNode* node) {
    return tree->Model()->data(tree->Model()->IndexOf(node), Qt::DisplayRole).toString();
}

} // namespace

class TestUsRegional : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() {
        uitest::UseScratchHomeAndBuildData(m_home);
    }
    void cleanupTestCase() { SetAppFolderOverride(QString()); }

    void sequencesShowTypesSubTypesAndMetadata() {
        TFrmMain window({QStringLiteral("quellon")});
        window.resize(1200, 800);
        window.show();
        window.OpenApplication(kSamples + QStringLiteral("/us-demo"), true);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Page 1 of the left pages is selected so the sequences tab is the one on screen.
        window.LeftPages()->setCurrentIndex(1);
        TNavTree* seq = window.SequenceTree();
        TVirtualTree& tree = seq->Tree();
        // The first top-level node is the application, captioned with its application number.
        TVirtualNode* app = tree.GetFirst();
        QVERIFY(app);
        QCOMPARE(shownText(seq, app), QStringLiteral("219876"));

        QStringList captions;
        TVirtualNode* amendment = nullptr;
        // Collects every sequence caption and remembers the node of sequence 0001.
        for (int i = 0; i < int(app->ChildCount()); ++i) {
            TVirtualNode* child = app->Child(i);
            captions << shownText(seq, child);
            if (child->Data().SubmInfo && child->Data().SubmInfo->SequenceNumber == QLatin1String("0001"))
                amendment = child;
        }
        // Sorted before the comparison, so the order in which the children were added does not
        // matter.
        captions.sort();
        QCOMPARE(captions, QStringList({QStringLiteral("0000 <Original Application, Application>"),
                                        QStringLiteral("0001 <Original Application, Amendment>"),
                                        QStringLiteral("0002 <Original Application, Amendment>"),
                                        QStringLiteral("0003 <Labeling Supplement, Application>")}));

        QVERIFY(amendment);
        // Expand All is triggered with the amendment focused, so its metadata branch is open
        // before its rows are read.
        seq->FocusNode(amendment);
        window.Menus().TbExpandAll->trigger();
        // The metadata branch is the sequence's first child.
        TVirtualNode* branch = amendment->Child(0);
        // Checked first, so the walk below starts at the metadata root and not at a leaf.
        QCOMPARE(branch->Data().NodeType, ntMetadataRoot);
        QStringList metadata;
        // Walks in GetNext order from the branch and stops at the first node that is neither the
        // branch nor one of its descendants, so only the metadata subtree is collected.
        for (TVirtualNode* n = branch; n && (n == branch || tree.IsAncestorOf(branch, n)); n = tree.GetNext(n))
            metadata << shownText(seq, n);
        // Each row need only appear somewhere in the list. On failure the message shows the
        // missing row followed by every row that was read.
        for (const char* row :
             {"Company name: Halvern Therapeutics, Inc.", "Application number: 219876",
              "Application type: New Drug Application (NDA)", "Submission Type: Original Application",
              "Submission sub-type: Amendment", "Sequence number: 0001", "Related sequence number: 0000"})
            QVERIFY2(metadata.contains(QLatin1String(row)),
                     qPrintable(row + QStringLiteral(" | ") + metadata.join(QStringLiteral(" | "))));

        seq->FocusNode(amendment);
        QCoreApplication::processEvents();
        // An empty value means no screenshot. The splitter is resized only when a picture is
        // taken, so ordinary runs keep the default layout.
        const QByteArray dir = qgetenv("QUELLON_SCREENSHOT_DIR");
        // A wider pane for the picture, so the metadata rows are read whole.
        if (auto* splitter = qobject_cast<QSplitter*>(window.NavigationPane()->parentWidget());
            splitter && !dir.isEmpty()) {
            splitter->setSizes({560, 640});
            QCoreApplication::processEvents();
        }
        // save returns false when the image cannot be written, which fails the test.
        if (!dir.isEmpty())
            QVERIFY(window.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("sequences-us.png"))));
        window.close();
    }
};

QTEST_MAIN(TestUsRegional)
#include "tst_usregional.moc"
