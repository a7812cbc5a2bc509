// Valid-values files of the study search: the two file layouts and the installed lists.

#include "model/model.h"
#include "stf/validvalues.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kInstalled = QStringLiteral(QUELLON_DATA_DIR "/system/");

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

QStringList shown(const TValidValueItemList& items) {
    QStringList out;
    for (const auto& item : items)
        out << item->Realm + QLatin1Char(':') + item->Value;
    return out;
}

} // namespace

TEST(STFValidValues, StandardLayout) {
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("vv.xml"), R"(<?xml version="1.0"?>
<ectd:study-values xmlns:ectd="http://www.ich.org/ectd">
  <category name="species">
    <valid-value realm="ich" value="rat"/>
    <!-- a comment between two values -->
    <valid-value realm="ich" value="dog"/>
  </category>
  <property><valid-value realm="us" value="old"/></property>
  <category name="empty"/>
  <file-tag>
    <valid-value realm="ich" value="synopsis"/>
    <value realm="ich" value="not-a-valid-value-element"/>
    <valid-value value="no-realm"/>
  </file-tag>
  <property><valid-value realm="us" value="site-identifier"/></property>
  <category><valid-value realm="ich" value="unnamed"/></category>
  <leaf-tag><valid-value realm="ich" value="other-layout"/></leaf-tag>
</ectd:study-values>)");
    QString error;
    std::unique_ptr<TValidValueObject> vv = ReadValidValueFile(file, &error);
    ASSERT_TRUE(vv);
    EXPECT_TRUE(error.isEmpty());

    ASSERT_EQ(vv->ValidValueCategoryList.size(), 3u);
    const TValidValueCategory& species = *vv->ValidValueCategoryList[0];
    EXPECT_EQ(species.name, QStringLiteral("species"));
    EXPECT_EQ(shown(species.ValidValueItemList), QStringList({"ich:rat", "ich:dog"}));
    for (const auto& item : species.ValidValueItemList) {
        EXPECT_EQ(item->ValidValueCategory, &species);
        EXPECT_EQ(item->ValidValueProperty, nullptr);
        EXPECT_EQ(item->ValidValueFileTag, nullptr);
    }
    EXPECT_TRUE(vv->ValidValueCategoryList[1]->ValidValueItemList.empty());
    EXPECT_EQ(vv->ValidValueCategoryList[2]->name, QString());

    // The later property list replaces the earlier one.
    ASSERT_TRUE(vv->ValidValueProperty);
    EXPECT_EQ(shown(vv->ValidValueProperty->ValidValueItemList), QStringList({"us:site-identifier"}));
    EXPECT_EQ(vv->ValidValueProperty->ValidValueItemList[0]->ValidValueProperty, vv->ValidValueProperty.get());

    ASSERT_TRUE(vv->ValidValueFileTag);
    EXPECT_EQ(shown(vv->ValidValueFileTag->ValidValueItemList), QStringList({"ich:synopsis", ":no-realm"}));
    EXPECT_EQ(vv->ValidValueFileTag->ValidValueItemList[1]->ValidValueFileTag, vv->ValidValueFileTag.get());

    // Look-ups by code are exact.
    EXPECT_NE(vv->FindCategory(QStringLiteral("species")), nullptr);
    EXPECT_EQ(vv->FindCategory(QStringLiteral("Species")), nullptr);
    EXPECT_EQ(vv->FindCategoryValue(QStringLiteral("species"), QStringLiteral("dog"))->Realm, QStringLiteral("ich"));
    EXPECT_EQ(vv->FindCategoryValue(QStringLiteral("species"), QStringLiteral("synopsis")), nullptr);
    EXPECT_NE(vv->FindFileTag(QStringLiteral("synopsis")), nullptr);
    EXPECT_EQ(vv->FindFileTag(QStringLiteral("other-layout")), nullptr);
    EXPECT_EQ(vv->FindProperty(QStringLiteral("old")), nullptr);
}

TEST(STFValidValues, CategoryLayout) {
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("vv33.xml"), R"(<valid-values>
  <category name="species"><valid-value info-type="ich" name="rat"/><valid-value info-type="ich" name="dog"/></category>
  <category name="leaf-tag"><valid-value info-type="ich" name="synopsis"/><!-- c --></category>
  <category name="property"><valid-value info-type="us" name="site-identifier"/></category>
  <category name="Leaf-Tag"><valid-value info-type="ich" name="x"/></category>
  <file-tag><valid-value realm="ich" value="standard-layout-only"/></file-tag>
  <category name="duration"><valid-value realm="us" value="short"/></category>
</valid-values>)");
    QString error;
    std::unique_ptr<TValidValueObject> vv = ReadValidValueFile33(file, &error);
    ASSERT_TRUE(vv);
    EXPECT_TRUE(error.isEmpty());

    // "leaf-tag" and "property" are lists of their own, never categories; other names are categories.
    QStringList names;
    for (const auto& c : vv->ValidValueCategoryList)
        names << c->name;
    EXPECT_EQ(names, QStringList({"species", "Leaf-Tag", "duration"}));
    EXPECT_EQ(shown(vv->ValidValueCategoryList[0]->ValidValueItemList), QStringList({"ich:rat", "ich:dog"}));
    ASSERT_TRUE(vv->ValidValueFileTag);
    EXPECT_EQ(shown(vv->ValidValueFileTag->ValidValueItemList), QStringList({"ich:synopsis"}));
    ASSERT_TRUE(vv->ValidValueProperty);
    EXPECT_EQ(shown(vv->ValidValueProperty->ValidValueItemList), QStringList({"us:site-identifier"}));
    // This layout names its values with info-type and name only.
    EXPECT_EQ(shown(vv->ValidValueCategoryList[2]->ValidValueItemList), QStringList({":"}));
}

TEST(STFValidValues, FilesThatGiveNoObject) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray content; // empty: the file is not written
        bool failure;       // the error text is filled
    };
    const Case cases[] = {
        {"missing.xml", {}, true},
        {"malformed.xml", "<values><category name=\"a\"></values>", true},
        {"not-xml.xml", "just text", true},
        {"empty-root.xml", "<values/>", false},
        {"blank-root.xml", "<values>\n   \n</values>", false},
    };
    for (const Case& c : cases) {
        const QString file = c.content.isEmpty() ? dir.filePath(QLatin1String(c.name))
                                                 : writeFile(dir, QLatin1String(c.name), c.content);
        for (bool layout33 : {false, true}) {
            QString error;
            std::unique_ptr<TValidValueObject> vv =
                layout33 ? ReadValidValueFile33(file, &error) : ReadValidValueFile(file, &error);
            EXPECT_FALSE(vv) << c.name;
            EXPECT_EQ(!error.isEmpty(), c.failure) << c.name << " " << error.toStdString();
        }
    }
    // A root holding only a comment has a child: an object without lists.
    const QString commentOnly = writeFile(dir, QStringLiteral("comment.xml"), "<values><!-- none --></values>");
    std::unique_ptr<TValidValueObject> vv = ReadValidValueFile(commentOnly);
    ASSERT_TRUE(vv);
    EXPECT_TRUE(vv->ValidValueCategoryList.empty());
    EXPECT_FALSE(vv->ValidValueFileTag);
}

// The files installed with the program are in the layout their reader expects.
TEST(STFValidValues, InstalledFilesMatchTheirLayout) {
    struct Case {
        const char* file;
        bool layout33;
    };
    const Case cases[] = {
        {"STF-Valid-Values.xml", false},
        {"STF-Valid-Values-1.0a.xml", false},
        {"STF-Valid-Values-3.3.xml", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = kInstalled + QLatin1String(c.file);
        QString error;
        std::unique_ptr<TValidValueObject> vv =
            c.layout33 ? ReadValidValueFile33(path, &error) : ReadValidValueFile(path, &error);
        ASSERT_TRUE(vv) << error.toStdString();
        for (const char* category : {"species", "route-of-admin", "duration", "type-of-control"}) {
            const TValidValueCategory* found = vv->FindCategory(QLatin1String(category));
            ASSERT_NE(found, nullptr) << category;
            EXPECT_FALSE(found->ValidValueItemList.empty()) << category;
            for (const auto& item : found->ValidValueItemList) {
                EXPECT_FALSE(item->Realm.isEmpty()) << category;
                EXPECT_FALSE(item->Value.isEmpty()) << category;
            }
        }
        EXPECT_EQ(vv->FindCategoryValue(QStringLiteral("species"), QStringLiteral("rat"))->Realm, QStringLiteral("ich"));
        EXPECT_EQ(vv->FindProperty(QStringLiteral("site-identifier"))->Realm, QStringLiteral("us"));
        ASSERT_TRUE(vv->ValidValueFileTag);
        for (const char* tag : {"synopsis", "study-report-body", "protocol-or-amendment", "pre-clinical-study-report"})
            EXPECT_NE(vv->FindFileTag(QLatin1String(tag)), nullptr) << tag;
        for (const auto& item : vv->ValidValueFileTag->ValidValueItemList) {
            EXPECT_FALSE(item->Realm.isEmpty());
            EXPECT_FALSE(item->Value.isEmpty());
        }
        // Neither list leaks into the categories.
        EXPECT_EQ(vv->FindCategory(QStringLiteral("leaf-tag")), nullptr);
        EXPECT_EQ(vv->FindCategory(QStringLiteral("property")), nullptr);
    }
}

TEST(STFValidValues, ApplicationWithA33Backbone) {
    struct Case {
        std::vector<const char*> versions;
        bool expected;
    };
    const Case cases[] = {
        {{}, false},
        {{"3.2"}, false},
        {{"3.2", "3.3"}, true},
        {{"3.3.1"}, true},
        {{" 3.3"}, false},
        {{"4.0", "13.3"}, false},
    };
    for (const Case& c : cases) {
        TApplicationInfo app;
        int n = 0;
        for (const char* v : c.versions) {
            auto s = std::make_unique<TSubmissionInfo>();
            s->SequenceNumber = QString::number(n++).rightJustified(4, QLatin1Char('0'));
            s->DTDVersion = QLatin1String(v);
            app.AddToSubmissionList(s);
        }
        EXPECT_EQ(HasDTDVersion33(app), c.expected) << c.versions.size();
    }
}
