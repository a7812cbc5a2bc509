#include "app/folders.h"
#include "app/layoutfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString write(const QTemporaryDir& dir, const QByteArray& xml) {
    const QString path = dir.filePath(QStringLiteral("FrmX.xml"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
    return path;
}
} // namespace

TEST(LayoutFile, ReadsItemsOfTheFirstChildInOrder) {
    QTemporaryDir dir;
    const QString path = write(dir, R"(<layout><controls>
        <lblName height="20" left="8" top="10" width="120"/>
        <!-- comments do not count -->
        <lblName height="1" left="1" top="1" width="1"/>
        <edtName height="24" left="140" top="8" width="200"/>
      </controls><ignored><x height="1" left="1" top="1" width="1"/></ignored></layout>)");
    std::vector<TPositionItem> items;
    QString error;
    ASSERT_TRUE(GetPositionItems(path, items, &error)) << error.toStdString();
    ASSERT_EQ(items.size(), 3u);
    const TPositionItem* first = FindPositionItem(items, QStringLiteral("lblName"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 120) << "the first entry for a control wins";
    EXPECT_EQ(FindPositionItem(items, QStringLiteral("edtName"))->left, 140);
    EXPECT_EQ(FindPositionItem(items, QStringLiteral("x")), nullptr);
    EXPECT_EQ(FindPositionItem(items, QStringLiteral("LBLNAME")), nullptr) << "names compare exactly";
}

TEST(LayoutFile, AnyBrokenEntryAppliesNothing) {
    const std::vector<QByteArray> bad = {
        R"(<l><c><a height="1" left="1" top="1"/></c></l>)",           // width missing
        R"(<l><c><a height="1" left="x" top="1" width="2"/></c></l>)", // not a number
        R"(<l><c><a height="1" left="1" top="1" width="2"></c></l>)",  // not well-formed
    };
    for (const QByteArray& xml : bad) {
        QTemporaryDir dir;
        std::vector<TPositionItem> items;
        QString error;
        EXPECT_FALSE(GetPositionItems(write(dir, xml), items, &error)) << xml.constData();
        EXPECT_TRUE(items.empty());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(LayoutFile, FileNamePerLanguage) {
    SetAppFolderOverride(QStringLiteral("/opt/q"));
    EXPECT_EQ(GetLayoutFileName(QStringLiteral("FrmConfig"), QStringLiteral("de")),
              QStringLiteral("/opt/q/positions/de/FrmConfig.xml"));
    EXPECT_EQ(GetLayoutFileName(QStringLiteral("FrmConfig"), QStringLiteral("  ")),
              QStringLiteral("/opt/q/positions/en/FrmConfig.xml"));
    SetAppFolderOverride(QString());
}
