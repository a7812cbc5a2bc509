#pragma once
// Parsing the backbones of one sequence. Nothing here touches the model or any shared state, so
// the parse of the next sequence can run on a worker thread while the current one is read.

#include "app/xmlutil.h"
#include "model/model.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct TLoadedDoc {
    qx::DocPtr Doc;
    QString ParseError;   // why the document did not load
    QStringList Validity; // validity errors, first first; empty when valid or not validated
};

// DTDs read once and used for every backbone that names them: the sequences of an application
// all name the same few DTD files, and reading a DTD costs about as much as a whole backbone.
class TDtdCache final {
public:
    TDtdCache();
    ~TDtdCache();
    TDtdCache(const TDtdCache&) = delete;
    TDtdCache& operator=(const TDtdCache&) = delete;

    // Validates doc against the DTD its DOCTYPE names. Returns false with the validity errors (first
    // first) when it is not valid. A document with declarations of its own is not handled here:
    // handled is then false.
    bool Validate(xmlDoc* doc, QStringList& errors, bool& handled);

private:
    struct TEntry;
    struct TImpl;
    std::unique_ptr<TImpl> d;
};

// Parses a backbone, validating it against its DTD when asked. DTDs come from local files only and
// entity limits stay on. With a cache the document is parsed once and its tree validated against
// the cached DTD; without one a single validating parse gives both.
TLoadedDoc LoadBackboneFile(const QString& fileName, bool validate, TDtdCache* dtds = nullptr);

// The Module 1 element of index.xml and what its leaves name: the regional backbone is the first
// leaf naming an XML file; any other leaf there (a cover letter PDF, say) is not read.
struct TModule1Pointer {
    xmlNode* Element = nullptr;      // nullptr when index.xml has no Module 1
    xmlNode* RegionalLeaf = nullptr; // nullptr when no leaf names an XML file
    std::vector<xmlNode*> OtherLeaves;
};
TModule1Pointer FindModule1Pointer(xmlNode* indexRoot);
// The href of the leaf that points at the regional backbone; found is false without one.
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

TSequenceDocs LoadSequenceDocs(const TBackboneInfo& info, bool validate, TDtdCache* dtds = nullptr);
