#pragma once
// Small US dossiers with study tagging files, written into a temporary folder by the study view and
// cross-reference tests. Each sequence holds the regional leaf and a Module 5 section whose leaves
// the test writes out.

#include "reader_support.h"

namespace studytest {

// index.xml of one sequence: m5Leaves go into the clinical study reports section, otherSections
// (whole module elements) after it.
inline QByteArray IndexXml(const QString& seq, const QString& m5Leaves, const QString& otherSections = {}) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<ectd:ectd xmlns:ectd="http://www.ich.org/ectd" xmlns:xlink="http://www.w3c.org/1999/xlink" dtd-version="3.2">
  <m1-administrative-information-and-prescribing-information>
    <leaf ID="regional-%1" operation="new" xlink:type="simple" xlink:href="m1/us/us-regional.xml"><title>Regional</title></leaf>
  </m1-administrative-information-and-prescribing-information>
  %3
  <m5-clinical-study-reports>
    <m5-3-clinical-study-reports-and-related-information>
      %2
    </m5-3-clinical-study-reports-and-related-information>
  </m5-clinical-study-reports>
</ectd:ectd>
)")
        .arg(seq, m5Leaves, otherSections)
        .toUtf8();
}

inline QByteArray RegionalXml() {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<fda-regional:fda-regional xmlns:fda-regional="http://www.ich.org/fda" xmlns:xlink="http://www.w3c.org/1999/xlink" dtd-version="3.3">
  <admin><applicant-info><company-name>Study Test Inc.</company-name></applicant-info></admin>
  <m1-regional/>
</fda-regional:fda-regional>
)";
}

// A leaf element.
inline QString Leaf(const QString& id, const QString& href, const QString& title, const QString& operation = "new",
                    const QString& modifiedFile = {}) {
    const QString modified =
        modifiedFile.isEmpty() ? QString() : QStringLiteral(" modified-file=\"%1\"").arg(modifiedFile);
    return QStringLiteral(
               R"(<leaf ID="%1" operation="%2"%3 xlink:type="simple" xlink:href="%4"><title>%5</title></leaf>)")
        .arg(id, operation, modified, href, title);
}

// A study tagging file of layout 2.2; documents are doc-content elements.
inline QByteArray StfXml(const QString& studyId, const QString& title, const QString& categories,
                         const QString& documents) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<ectd:study xmlns:ectd="http://www.ich.org/ectd" xmlns:xlink="http://www.w3.org/1999/xlink" dtd-version="2.2">
  <study-identifier><title>%2</title><study-id>%1</study-id>%3</study-identifier>
  <study-document>%4</study-document>
</ectd:study>
)")
        .arg(studyId, title, categories, documents)
        .toUtf8();
}

// A doc-content element linking href (relative to the tagging file) with the given tags.
inline QString Doc(const QString& href, const QString& title, const QString& tags = {}) {
    return QStringLiteral(R"(<doc-content xlink:href="%1"><title>%2</title>%3</doc-content>)").arg(href, title, tags);
}

inline QString Tag(const QString& name, const QString& infoType = "ich") {
    return QStringLiteral(R"(<file-tag name="%1" info-type="%2"/>)").arg(name, infoType);
}

inline QString Category(const QString& name, const QString& infoType, const QString& value) {
    return QStringLiteral(R"(<category name="%1" info-type="%2">%3</category>)").arg(name, infoType, value);
}

// Writes one sequence folder: its backbone, regional file and the given extra files.
inline void WriteSequence(const QString& app, const QString& seq, const QString& m5Leaves,
                          const QList<QPair<QString, QByteArray>>& files = {}, const QString& otherSections = {}) {
    const QString root = app + QLatin1Char('/') + seq;
    readertest::WriteFile(root, QStringLiteral("index.xml"), IndexXml(seq, m5Leaves, otherSections));
    readertest::WriteFile(root, QStringLiteral("m1/us/us-regional.xml"), RegionalXml());
    for (const auto& f : files)
        readertest::WriteFile(root, f.first, f.second);
}

} // namespace studytest
