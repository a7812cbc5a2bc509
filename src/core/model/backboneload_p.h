#pragma once
// Parsing the backbones of one sequence. Nothing here touches the model or any shared state, so
// the parse of the next sequence can run on a worker thread while the current one is read.

#include "app/xmlutil.h"
#include "model/model.h"

#include <QString>
#include <QStringList>

struct TLoadedDoc {
    qx::DocPtr Doc;
    QString ParseError;   // why the document did not load
    QStringList Validity; // validity errors, first first; empty when valid or not validated
};

// Parses a backbone, validating it against its DTD when asked: one parse gives the document and
// the verdict. DTDs come from local files only and entity limits stay on.
TLoadedDoc LoadBackboneFile(const QString& fileName, bool validate);

// The href of the leaf that points at the regional backbone: the first leaf of the first child
// of the index root when that child's name starts with "m1". Empty otherwise.
QString Module1Href(xmlNode* indexRoot, bool* found);
// Full path of the regional backbone from a sequence folder and that href.
QString Module1FileNameFromHref(const QString& backboneRootUrl, const QString& href);

struct TSequenceDocs {
    bool IndexExists = false;
    TLoadedDoc Index;
    QString RegionalPath; // as located from index.xml; empty when index.xml names none
    bool RegionalLoaded = false;
    TLoadedDoc Regional;
};

TSequenceDocs LoadSequenceDocs(const TBackboneInfo& info, bool validate);
