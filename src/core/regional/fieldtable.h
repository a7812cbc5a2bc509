#pragma once
// Ordered field tables of the regional administrative classes. The generic XPath envelope reader
// and the metadata walk visit an object's fields through these tables, in declaration order, so
// the order here is the order the fields are read and shown in.

#include <QString>
#include <QStringList>
#include <vector>

enum class TFieldKind {
    String,     // QString
    StringList, // QStringList
    ObjectList, // list of objects of ElementClass
    Object      // nested object of ElementClass
};

struct TClassInfo;
using TClassInfoFn = const TClassInfo& (*)();

// One field of a class. The accessors take the owning object; only those of the field's kind are set.
struct TFieldInfo {
    const char* Name = nullptr;
    TFieldKind Kind = TFieldKind::String;
    QString* (*String)(void* object) = nullptr;
    QStringList* (*StringList)(void* object) = nullptr;
    TClassInfoFn ElementClass = nullptr;                // ObjectList, Object
    int (*Count)(void* object) = nullptr;               // ObjectList
    void* (*At)(void* object, int index) = nullptr;     // ObjectList
    void* (*Append)(void* object) = nullptr;            // ObjectList: adds a new element and returns it
    void* (*Nested)(void* object) = nullptr;            // Object
};

struct TClassInfo {
    const char* Name = nullptr; // class name, also the section name of the mapping and label files
    std::vector<TFieldInfo> Fields;
};

// Field table of a class. Defined for every regional administrative class and its parts.
template <class T>
const TClassInfo& ClassInfoOf();

struct TUSAdmin;
struct TUSApplicantInfo;
struct TUSSubmissionDate;
struct TUSProductDescription;
struct TUSProd;
struct TUSApplicationInformation;
struct TUSSubmission;
struct TEuEnvelope;
struct TCAAdmin;
struct TTWSubmission;
struct TProductName;
struct TTWEnvelope;
struct TTWApplicant;
struct TTWInventedName;
struct TJPHeader;
struct TJPCommonName;
struct TCHEnvelope;
struct TGalenicForm;
struct TGalenicName;
struct TGCEnvelope;
struct TZAEnvelope;
struct TZASubmissionType;
struct TEfficacy;
struct TMultipleApplication;

template <> const TClassInfo& ClassInfoOf<TUSAdmin>();
template <> const TClassInfo& ClassInfoOf<TUSApplicantInfo>();
template <> const TClassInfo& ClassInfoOf<TUSSubmissionDate>();
template <> const TClassInfo& ClassInfoOf<TUSProductDescription>();
template <> const TClassInfo& ClassInfoOf<TUSProd>();
template <> const TClassInfo& ClassInfoOf<TUSApplicationInformation>();
template <> const TClassInfo& ClassInfoOf<TUSSubmission>();
template <> const TClassInfo& ClassInfoOf<TEuEnvelope>();
template <> const TClassInfo& ClassInfoOf<TCAAdmin>();
template <> const TClassInfo& ClassInfoOf<TTWSubmission>();
template <> const TClassInfo& ClassInfoOf<TProductName>();
template <> const TClassInfo& ClassInfoOf<TTWEnvelope>();
template <> const TClassInfo& ClassInfoOf<TTWApplicant>();
template <> const TClassInfo& ClassInfoOf<TTWInventedName>();
template <> const TClassInfo& ClassInfoOf<TJPHeader>();
template <> const TClassInfo& ClassInfoOf<TJPCommonName>();
template <> const TClassInfo& ClassInfoOf<TCHEnvelope>();
template <> const TClassInfo& ClassInfoOf<TGalenicForm>();
template <> const TClassInfo& ClassInfoOf<TGalenicName>();
template <> const TClassInfo& ClassInfoOf<TGCEnvelope>();
template <> const TClassInfo& ClassInfoOf<TZAEnvelope>();
template <> const TClassInfo& ClassInfoOf<TZASubmissionType>();
template <> const TClassInfo& ClassInfoOf<TEfficacy>();
template <> const TClassInfo& ClassInfoOf<TMultipleApplication>();

// Field of the given name, or nullptr.
const TFieldInfo* FindField(const TClassInfo& info, const char* name);
