/*
 * Builds the field tables that let generic code read and list the regional administrative classes
 * through opaque pointers. MakeField inspects a member pointer's type at compile time and fills a
 * TFieldInfo with captureless lambdas. Each lambda casts the untyped object back to its owning
 * class and reaches the member. QCLASS turns a list of such fields into the ClassInfoOf
 * specialization for one class, built once on first call. The envelope ClassInfo overrides forward
 * to those tables, and FindField looks a field up by name.
 */
#include "regional/fieldtable.h"

#include "regional/admintypes.h"

#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// Left undefined on purpose: only the pointer-to-data-member specialization below exists, so
// handing MakeField anything else fails to compile.
template <class M>
struct MemberTraits;
// Splits a member pointer type T C::* into the owning class C, used for the casts, and the member
// type T, used to pick the field kind.
template <class C, class T>
struct MemberTraits<T C::*> {
    using Class = C;
    using Type = T;
};

// Any type without a specialization counts as a non-list, so MakeField falls through to the
// nested-object branch for it.
template <class T>
struct ListTraits {
    static constexpr bool IsList = false;
};
// Lists holding elements by unique_ptr. The vector owns the elements, and the pointers handed out
// stay valid across later appends because only the unique_ptrs move.
template <class E>
struct ListTraits<std::vector<std::unique_ptr<E>>> {
    static constexpr bool IsList = true;
    using Element = E;
    // No bounds check: the index must lie in [0, Count) as reported by the field's Count accessor.
    static E* At(std::vector<std::unique_ptr<E>>& v, int i) { return v[size_t(i)].get(); }
    static E* Append(std::vector<std::unique_ptr<E>>& v) {
        // A default-constructed element is allocated and appended, so the reader can fill it in
        // place through the returned pointer.
        v.push_back(std::make_unique<E>());
        return v.back().get();
    }
};
// Lists holding elements by value. Here a pointer from At or Append can be invalidated by a later
// Append that makes the vector reallocate.
template <class E>
struct ListTraits<std::vector<E>> {
    static constexpr bool IsList = true;
    using Element = E;
    static E* At(std::vector<E>& v, int i) { return &v[size_t(i)]; }
    // emplace_back returns a reference to the new default-constructed element, whose address is
    // handed back.
    static E* Append(std::vector<E>& v) { return &v.emplace_back(); }
};

// Describes the member M; its kind follows from the member's type.
template <auto M>
TFieldInfo MakeField(const char* name) {
    using C = typename MemberTraits<decltype(M)>::Class;
    using T = typename MemberTraits<decltype(M)>::Type;
    // Accessors of the other kinds stay nullptr, so a caller must branch on Kind before calling
    // any of them.
    TFieldInfo f;
    f.Name = name;
    // Checked in order: QString, then QStringList, then vector lists. Every other member type is
    // treated as a nested object and needs a ClassInfoOf specialization for it.
    if constexpr (std::is_same_v<T, QString>) {
        f.Kind = TFieldKind::String;
        // The lambda captures nothing; the member comes from the template parameter M. It
        // therefore converts to the plain function pointer that TFieldInfo stores.
        f.String = [](void* o) { return &(static_cast<C*>(o)->*M); };
    } else if constexpr (std::is_same_v<T, QStringList>) {
        f.Kind = TFieldKind::StringList;
        f.StringList = [](void* o) { return &(static_cast<C*>(o)->*M); };
    } else if constexpr (ListTraits<T>::IsList) {
        using L = ListTraits<T>;
        f.Kind = TFieldKind::ObjectList;
        // Stores the table function rather than the table itself, so the element class's table is
        // only built when a walker first calls it.
        f.ElementClass = &ClassInfoOf<typename L::Element>;
        // The vector size is narrowed to int, which is the index type used by At.
        f.Count = [](void* o) { return int((static_cast<C*>(o)->*M).size()); };
        f.At = [](void* o, int i) -> void* { return L::At(static_cast<C*>(o)->*M, i); };
        f.Append = [](void* o) -> void* { return L::Append(static_cast<C*>(o)->*M); };
    } else {
        f.Kind = TFieldKind::Object;
        f.ElementClass = &ClassInfoOf<T>;
        f.Nested = [](void* o) -> void* { return &(static_cast<C*>(o)->*M); };
    }
    return f;
}

} // namespace

// The field name is spelled once, so a table entry cannot drift from its member.
#define QF(Class, Member) MakeField<&Class::Member>(#Member)
// The table is a function-local static, built on the first call and shared by every later call.
// The class name is stringized into TClassInfo::Name.
#define QCLASS(Class, ...)                                                                                         \
    template <>                                                                                                    \
    const TClassInfo& ClassInfoOf<Class>() {                                                                       \
        static const TClassInfo info{#Class, {__VA_ARGS__}};                                                       \
        return info;                                                                                               \
    }

// The order of the QF arguments becomes the field order of each table. A misspelled member fails
// to compile, because QF takes its address.
QCLASS(TUSAdmin, QF(TUSAdmin, ApplicantInfo), QF(TUSAdmin, ProductDescription), QF(TUSAdmin, ApplicationInformation))
QCLASS(TUSApplicantInfo, QF(TUSApplicantInfo, CompanyName), QF(TUSApplicantInfo, SubmissionDate))
QCLASS(TUSSubmissionDate, QF(TUSSubmissionDate, DateFormat), QF(TUSSubmissionDate, DateValue))
QCLASS(TUSProductDescription, QF(TUSProductDescription, ApplicationNumber), QF(TUSProductDescription, ProdNames))
QCLASS(TUSProd, QF(TUSProd, ProdType), QF(TUSProd, ProdName))
QCLASS(TUSApplicationInformation, QF(TUSApplicationInformation, ApplicationType),
       QF(TUSApplicationInformation, Submission))
QCLASS(TUSSubmission, QF(TUSSubmission, SubmissionType), QF(TUSSubmission, SubmissionSubType),
       QF(TUSSubmission, SequenceNumber), QF(TUSSubmission, RelatedSequenceNumbers))

QCLASS(TEuEnvelope, QF(TEuEnvelope, Country), QF(TEuEnvelope, ApplicationNumbers), QF(TEuEnvelope, Applicant),
       QF(TEuEnvelope, AgencyCode), QF(TEuEnvelope, AgencyNames), QF(TEuEnvelope, Atcs),
       QF(TEuEnvelope, SubmissionType), QF(TEuEnvelope, ProcedureType), QF(TEuEnvelope, InventedNames),
       QF(TEuEnvelope, Inns), QF(TEuEnvelope, SeqNumber), QF(TEuEnvelope, RelatedSeqNumbers),
       QF(TEuEnvelope, SubmissionDesc), QF(TEuEnvelope, TrackingNumbers), QF(TEuEnvelope, SubmissionNumber),
       QF(TEuEnvelope, SubmissionMode))

QCLASS(TCAAdmin, QF(TCAAdmin, Applicant), QF(TCAAdmin, ProductName), QF(TCAAdmin, DossierIdentifier),
       QF(TCAAdmin, DossierType), QF(TCAAdmin, SubmissionType), QF(TCAAdmin, RegulatoryActivityLead),
       QF(TCAAdmin, SequenceNumber), QF(TCAAdmin, SequenceDescription), QF(TCAAdmin, RelatedSequenceNumber),
       QF(TCAAdmin, SubmissionDate))

QCLASS(TTWSubmission, QF(TTWSubmission, CompanyName), QF(TTWSubmission, SubmDate),
       QF(TTWSubmission, ApplicationNum), QF(TTWSubmission, ProductNameList), QF(TTWSubmission, ApplicationType),
       QF(TTWSubmission, SubmType), QF(TTWSubmission, SupplementType), QF(TTWSubmission, OtherType),
       QF(TTWSubmission, SequenceNum), QF(TTWSubmission, RelatedSeqNumList))
QCLASS(TProductName, QF(TProductName, ProdName), QF(TProductName, ProdType))
QCLASS(TTWEnvelope, QF(TTWEnvelope, Identifier), QF(TTWEnvelope, SubmissionTier1), QF(TTWEnvelope, SubmissionTier2),
       QF(TTWEnvelope, SubmissionTier3), QF(TTWEnvelope, SubmissionTier4), QF(TTWEnvelope, SubmissionTier5),
       QF(TTWEnvelope, SubmissionObjective), QF(TTWEnvelope, SubmissionUnitType), QF(TTWEnvelope, Applicant),
       QF(TTWEnvelope, ProcedureType), QF(TTWEnvelope, InventedNames), QF(TTWEnvelope, Inns),
       QF(TTWEnvelope, SeqNumber), QF(TTWEnvelope, RelatedSeqNumbers), QF(TTWEnvelope, SubmissionDesc))
QCLASS(TTWApplicant, QF(TTWApplicant, Name), QF(TTWApplicant, CorporateCertificationAuthority),
       QF(TTWApplicant, PhoneNumbers), QF(TTWApplicant, EmailAddresses))
QCLASS(TTWInventedName, QF(TTWInventedName, Name), QF(TTWInventedName, DrugPermitLicenses),
       QF(TTWInventedName, PreAssignedApplicationNumber), QF(TTWInventedName, Codes))

QCLASS(TJPHeader, QF(TJPHeader, DocTitle), QF(TJPHeader, DocID), QF(TJPHeader, SubmissionNumber),
       QF(TJPHeader, BrandName), QF(TJPHeader, Applicant), QF(TJPHeader, SubmissionDate),
       QF(TJPHeader, SubmissionType), QF(TJPHeader, CommonNameList), QF(TJPHeader, AdminCaption),
       QF(TJPHeader, SubmissionNumberCaption), QF(TJPHeader, BrandNameCaption), QF(TJPHeader, ApplicantCaption),
       QF(TJPHeader, SubmissionDateCaption), QF(TJPHeader, SubmissionTypeCaption),
       QF(TJPHeader, CommonNameCaption))
QCLASS(TJPCommonName, QF(TJPCommonName, SequenceNumber), QF(TJPCommonName, GenericName))

QCLASS(TCHEnvelope, QF(TCHEnvelope, Country), QF(TCHEnvelope, ApplicationNumbers), QF(TCHEnvelope, SubmissionDesc),
       QF(TCHEnvelope, InventedNames), QF(TCHEnvelope, DmfNumber), QF(TCHEnvelope, PmfNumber),
       QF(TCHEnvelope, Inns), QF(TCHEnvelope, Applicant), QF(TCHEnvelope, DmfHolder), QF(TCHEnvelope, PmfHolder),
       QF(TCHEnvelope, Agency), QF(TCHEnvelope, SubmissionType), QF(TCHEnvelope, Paragraph13Ltp),
       QF(TCHEnvelope, Paragraph13Tpa), QF(TCHEnvelope, ECTDSequence), QF(TCHEnvelope, RelatedECTDSequences),
       QF(TCHEnvelope, GalenicForms))
QCLASS(TGalenicForm, QF(TGalenicForm, Name), QF(TGalenicForm, SwissmedicNumber), QF(TGalenicForm, GalenicNames),
       QF(TGalenicForm, GalenicName))
QCLASS(TGalenicName, QF(TGalenicName, Language), QF(TGalenicName, Name))

QCLASS(TGCEnvelope, QF(TGCEnvelope, Country), QF(TGCEnvelope, ApplicationNumbers), QF(TGCEnvelope, Applicant),
       QF(TGCEnvelope, AgencyCode), QF(TGCEnvelope, SubmissionType), QF(TGCEnvelope, ProcedureType),
       QF(TGCEnvelope, InventedNames), QF(TGCEnvelope, SequenceNumber), QF(TGCEnvelope, SubmissionDesc),
       QF(TGCEnvelope, Atcs), QF(TGCEnvelope, Inns), QF(TGCEnvelope, RelatedSequences),
       QF(TGCEnvelope, TrackingNumber))

QCLASS(TZAEnvelope, QF(TZAEnvelope, ApplicationNumbers), QF(TZAEnvelope, Applicant),
       QF(TZAEnvelope, ProprietaryNames), QF(TZAEnvelope, DosageForms), QF(TZAEnvelope, Inns),
       QF(TZAEnvelope, SequenceNumber), QF(TZAEnvelope, ZASubmissionType), QF(TZAEnvelope, RelatedSequences),
       QF(TZAEnvelope, MultipleApplications))
QCLASS(TZASubmissionType, QF(TZASubmissionType, SubmissionType), QF(TZASubmissionType, Efficacies))
QCLASS(TEfficacy, QF(TEfficacy, Desc), QF(TEfficacy, DataType))
QCLASS(TMultipleApplication, QF(TMultipleApplication, ProprietaryNames), QF(TMultipleApplication, DateOfApplications))

#undef QCLASS
#undef QF

const TClassInfo& TEuEnvelope::ClassInfo() const { return ClassInfoOf<TEuEnvelope>(); }
// Each envelope returns the table of its own class. Code holding only a TEnvelope pointer, such as
// the metadata walk, can then visit the derived class's fields.
const TClassInfo& TCHEnvelope::ClassInfo() const { return ClassInfoOf<TCHEnvelope>(); }
const TClassInfo& TGCEnvelope::ClassInfo() const { return ClassInfoOf<TGCEnvelope>(); }
const TClassInfo& TZAEnvelope::ClassInfo() const { return ClassInfoOf<TZAEnvelope>(); }
const TClassInfo& TTWEnvelope::ClassInfo() const { return ClassInfoOf<TTWEnvelope>(); }

// Linear scan with a case-sensitive strcmp. The first entry in table order wins, and the name must
// be a null-terminated string.
const TFieldInfo* FindField(const TClassInfo& info, const char* name) {
    for (const TFieldInfo& f : info.Fields)
        if (std::strcmp(f.Name, name) == 0)
            return &f;
    return nullptr;
}
