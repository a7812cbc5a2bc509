/*
 * Builds the properties panel's content: a fixed table of detail pages, each a named tab whose
 * groups hold labelled fields, some marked multi-line and some tables with column headers, and
 * functions that fill a TDetailContent with values and tables keyed by those same field names.
 * GetSequenceDetail picks a region helper that chooses the pages, fills values and tables, hides
 * fields and, for EU and GC, lists the envelope countries with the chosen index. GetLeafDetail
 * fills the leaf and technical pages for a leaf, or only path and size for a plain file.
 * ResolvePropertiesTarget maps a tree node to the kind of panel and the object it describes.
 */
#include "regional/properties.h"

#include "app/langmodule.h"
#include "app/settings.h"
#include "model/displaylookup.h"
#include "model/lifecyclestatus.h"
#include "model/regions.h"
#include "regional/admintypes.h"
#include "regional/captions.h"
#include "stf/stftypes.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// A plain single-line field: the name is the key the fill helpers use in Values, and the label
// goes through fromUtf8 so the Japanese labels below keep their characters.
TDetailField F(const char* name, const char* label) {
    return {QLatin1String(name), QString::fromUtf8(label), {}, false};
}
// Differs from F only in setting the last flag to true; the page table gives it to titles and
// descriptions.
TDetailField M(const char* name, const char* label) {
    return {QLatin1String(name), QString::fromUtf8(label), {}, true};
}
// A table field: columns are the header texts, and every row a fill helper pushes for this name
// carries the same number of cells in the same order.
TDetailField T(const char* name, const char* label, QStringList columns) {
    return {QLatin1String(name), QString::fromUtf8(label), std::move(columns), false};
}

// Each page is its enum value, a widget name, a caption and its groups (group name, group caption,
// fields). Pages without a group box use one group with empty name and caption. DetailPageDef
// indexes this vector by the enum's numeric value, so pushes must stay in enum order or a page
// returns another page's definition.
std::vector<TDetailPageDef> buildPages() {
    std::vector<TDetailPageDef> pages;
    pages.push_back({TDetailPage::SubmissionInfo,
                     QStringLiteral("tsSubmissionInfo"),
                     QStringLiteral("Submission Information"),
                     {{QString(),
                       QString(),
                       {F("CompanyName", "Company Name:"), F("SubmissionDate", "Submission Date:"),
                        F("ApplicationNumber", "Application Number:"), F("ApplicationType", "Application Type:"),
                        F("SubmissionType", "Submission Type:"), F("SequenceNumber", "Sequence Number:"),
                        T("Products", "Products:", {QStringLiteral("Type"), QStringLiteral("Product Name")}),
                        F("RelatedSequences", "Related Sequence(s):")}}}});
    // The only page with two named groups; fillEU and fillCH set FrontGroup to gbEU or gbCH to
    // pick the one in front.
    pages.push_back(
        {TDetailPage::Envelopes,
         QStringLiteral("tsEnvelopes"),
         QStringLiteral("Envelopes"),
         {{QStringLiteral("gbEU"),
           QStringLiteral("EU Envelope"),
           {F("EUApplication", "Application:"), F("EUApplicant", "Applicant:"), F("EUAgencyName", "Agency Name:"),
            F("EUAtc", "ATC:"), F("EUSubmissionType", "Submission Type:"), F("EUProcedureType", "Procedure Type:"),
            F("EUInventedName", "Invented Name:"), F("EUInn", "INN:"), F("EUSequence", "eCTD Sequence:"),
            F("EURelatedSequences", "Related Sequence(s):"), F("EUSubmissionDesc", "Submission Desc:"),
            F("EUTrackingNumber", "Tracking Number:"), F("EUSubmissionNumber", "Submission Number:"),
            F("EUSubmissionMode", "Submission Mode:"), F("EUIndication", "Indication:"),
            F("EUStrength", "Strength/Dosage/ROA:")}},
          {QStringLiteral("gbCH"),
           QStringLiteral("Swiss Envelope"),
           {F("CHApplication", "Application:"), F("CHParagraph13", "Paragraph 13 TPA:"),
            F("CHRelatedSequences", "Related Sequence(s):"), F("CHApplicant", "Applicant:"),
            F("CHAgencyName", "Agency Name:"), F("CHInventedName", "Invented Name:"), F("CHInn", "INN:"),
            F("CHDmfNumber", "DMF Number:"), F("CHDmfHolder", "DMF Holder:"), F("CHPmfNumber", "PMF Number:"),
            F("CHPmfHolder", "PMF Holder:"), F("CHSequence", "eCTD Sequence:"),
            F("CHSubmissionType", "Submission Type:"),
            T("CHGalenicForms", "Galenic Forms:",
              {QStringLiteral("Name"), QStringLiteral("Swissmedic.#"), QStringLiteral("Galenic Name")}),
            M("CHDescription", "Description:")}}}});
    // Shared by every leaf: GetLeafDetail always lists it together with the Technical page below.
    pages.push_back(
        {TDetailPage::LeafDocument,
         QStringLiteral("tsLeafDocument"),
         QStringLiteral("Leaf Document Properties"),
         {{QString(),
           QString(),
           {F("LeafSequence", "Sequence:"), F("LeafID", "Leaf ID:"), M("LeafTitle", "Document Title:"),
            M("LeafSection", "Section Heading:"), F("RootPath", "Root Path:"), F("RelativePath", "Relative Path:"),
            F("FileSize", "File Size:"), F("LifecycleStatus", "Lifecycle Status:")}}}});
    pages.push_back(
        {TDetailPage::Technical,
         QStringLiteral("tsTechnical"),
         QStringLiteral("eCTD Technical Properties"),
         {{QString(),
           QString(),
           {F("Operation", "operation:"), F("Version", "version:"), F("AppVersion", "app-version:"),
            F("FontLibrary", "font-library:"), F("ModifiedFile", "modified-file:"), F("Checksum", "checksum:"),
            F("ChecksumType", "checksum-type:"), F("Keywords", "keywords:"), F("XmlnsXlink", "xmlns:xlink:"),
            F("XlinkType", "xlink:type:"), F("XlinkRole", "xlink:role:"), F("XlinkHref", "xlink:href:"),
            F("XlinkShow", "xlink:show:"), F("XlinkActuate", "xlink:actuate:"), F("XmlLang", "xml:lang:"),
            F("ContainerFile", "Container File:"), F("VerifyResult", "Verification Result:")}}}});
    pages.push_back({TDetailPage::CASubmission,
                     QStringLiteral("tsCASubmission"),
                     QStringLiteral("Submission Information"),
                     {{QString(),
                       QString(),
                       {F("CAApplicant", "Applicant:"), F("CAProductName", "Product Name:"),
                        F("CASubmissionType", "Submission Type:"), F("CASubmissionId", "Submission Identifier:"),
                        F("CASequence", "Sequence Number:"), F("CARelatedSequences", "Related Sequence(s):"),
                        F("CASubmissionDate", "Submission Date:"), M("CADescription", "Description:")}}}});
    pages.push_back(
        {TDetailPage::StudyLeaf,
         QStringLiteral("tsStudyLeaf"),
         QStringLiteral("Study Leaf Properties"),
         {{QString(),
           QString(),
           {F("StudyID", "Study ID:"), M("StudyTitle", "Study Title:"),
            T("StudyTags", "Leaf Tags:", {QStringLiteral("Name"), QStringLiteral("InfoType"), QStringLiteral("Value")}),
            T("StudyProperties",
              "Properties:", {QStringLiteral("Name"), QStringLiteral("InfoType"), QStringLiteral("Value")})}}}});
    // Japanese caption and labels; they are written as UTF-8 literals and converted by F, M and T.
    pages.push_back(
        {TDetailPage::JPHeader,
         QStringLiteral("tsJPHeader"),
         QStringLiteral("管理情報"),
         {{QString(),
           QString(),
           {M("JPDocTitle", "文書タイトル:"), F("JPDocID", "文書 ID:"), F("JPSubmissionNumber", "申請番号:"),
            F("JPBrandName", "販売名:"),
            T("JPCommonNames", "一般名:", {QStringLiteral("Sequence#"), QStringLiteral("Generic Name")}),
            F("JPApplicant", "申請者名:"), F("JPSubmissionDate", "申請日:"), F("JPSubmissionType", "申請区分:")}}}});
    // No groups and so no fields; none of the fill helpers here put this page in Pages.
    pages.push_back(
        {TDetailPage::RecordDescriptor, QStringLiteral("tsRecordDescriptor"), QStringLiteral("Record Descriptor"), {}});
    pages.push_back(
        {TDetailPage::GCSubmission,
         QStringLiteral("tsGCSubmission"),
         QStringLiteral("GC Submission Information"),
         {{QString(),
           QString(),
           {F("GCApplicationNumber", "Application Number:"), F("GCApplicant", "Applicant:"),
            F("GCAgencyCode", "Agency Code:"), F("GCAtc", "ATC:"), F("GCSubmissionType", "Submission Type:"),
            F("GCProcedureType", "Procedure Type:"), F("GCInventedName", "Invented Name:"), F("GCInns", "INNs:"),
            F("GCSequence", "Sequence Number:"), F("GCRelatedSequences", "Related Sequences:"),
            M("GCDescription", "Description:")}}}});
    pages.push_back(
        {TDetailPage::ZASubmission,
         QStringLiteral("tsZASubmission"),
         QStringLiteral("ZA Submission Information"),
         {{QString(),
           QString(),
           {F("ZAApplicationNumber", "Application Number:"), F("ZAApplicant", "Applicant:"),
            F("ZAProprietaryName", "Proprietary Name:"), F("ZADosageForm", "Dosage Form:"), F("ZAInns", "INNs:"),
            F("ZASequence", "Sequence Number:"), F("ZARelatedSequences", "Related Sequences:"),
            F("ZASubmissionType", "Submission Type:"),
            T("ZAMultipleApplications",
              "Multiple Applications:", {QStringLiteral("Proprietary Name"), QStringLiteral("Date Of Applications")}),
            T("ZAEfficacies", "Efficacy:", {QStringLiteral("Description"), QStringLiteral("Data Type")})}}}});
    return pages;
}

// Comma plus space between items; an empty list gives an empty string, so the field shows blank.
QString joined(const QStringList& list) {
    return list.join(QStringLiteral(", "));
}

// Sets *exists to whether path names a regular file (a directory or missing path gives false) and
// returns the formatted size only then, otherwise an empty string. exists must not be null.
QString sizeOfFile(const QString& path, bool* exists) {
    const QFileInfo info(path);
    *exists = info.isFile();
    return *exists ? FormatFileSizeText(info.size()) : QString();
}

// Adds a trailing slash so that cutting root.size() characters also drops the separator: root
// "/data/0003" and file "/data/0003/m1/a.pdf" give "/data/0003/" and "m1/a.pdf". An empty path
// stays empty rather than becoming "/".
QString withSlash(QString path) {
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// One country entry per envelope as "code - display name"; the chosen envelope fills the fields.
// EUAtc is filled but always listed as hidden.
void fillEU(const TSettings& settings, const TSubmissionInfo& q, int index, TDetailContent& c) {
    c.Pages = {TDetailPage::Envelopes};
    c.FrontGroup = QStringLiteral("gbEU");
    c.HiddenFields << QStringLiteral("EUAtc");
    for (const auto& e : q.EuEnvelopeList)
        c.Countries << e->Country + QStringLiteral(" - ") + GetDestinationDisplay(settings, e->Country);
    if (q.EuEnvelopeList.empty()) {
        c.Countries << QStringLiteral("<none>");
        c.Values[QStringLiteral("EUSubmissionNumber")] = q.SequenceNumber;
        return;
    }
    // An index outside the list falls back to the first envelope: with 3 envelopes, 5 or -1 both
    // give 0.
    c.CountryIndex = (index >= 0 && size_t(index) < q.EuEnvelopeList.size()) ? index : 0;
    const TEuEnvelope& e = *q.EuEnvelopeList[size_t(c.CountryIndex)];
    auto& v = c.Values;
    v[QStringLiteral("EUApplication")] = joined(e.ApplicationNumbers);
    v[QStringLiteral("EUApplicant")] = e.Applicant;
    v[QStringLiteral("EUAgencyName")] = joined(e.AgencyNames);
    v[QStringLiteral("EUAtc")] = joined(e.Atcs);
    v[QStringLiteral("EUSubmissionType")] = GetEUSubmissionTypeDisplay(settings, e.SubmissionType);
    v[QStringLiteral("EUProcedureType")] = e.ProcedureType;
    v[QStringLiteral("EUInventedName")] = joined(e.InventedNames);
    v[QStringLiteral("EUInn")] = joined(e.Inns);
    v[QStringLiteral("EUSequence")] = e.SeqNumber;
    v[QStringLiteral("EURelatedSequences")] = joined(e.RelatedSeqNumbers);
    v[QStringLiteral("EUSubmissionDesc")] = e.SubmissionDesc;
    // Only the first tracking number is shown; the emptiness check avoids calling first() on an
    // empty list.
    v[QStringLiteral("EUTrackingNumber")] = e.TrackingNumbers.isEmpty() ? QString() : e.TrackingNumbers.first();
    v[QStringLiteral("EUSubmissionNumber")] = e.SubmissionNumber;
    v[QStringLiteral("EUSubmissionMode")] = e.SubmissionMode;
}

// Only the first Swiss envelope is read and no country list is built; with no envelope only the
// sequence number is shown.
void fillCH(const TSettings& settings, const TSubmissionInfo& q, TDetailContent& c) {
    c.Pages = {TDetailPage::Envelopes};
    c.FrontGroup = QStringLiteral("gbCH");
    auto& v = c.Values;
    if (q.CHEnvelopeList.empty()) {
        v[QStringLiteral("CHSequence")] = q.SequenceNumber;
        return;
    }
    const TCHEnvelope& e = *q.CHEnvelopeList.front();
    v[QStringLiteral("CHApplication")] = joined(e.ApplicationNumbers);
    // Backbones before 1.2 name the paragraph 13 field differently.
    v[QStringLiteral("CHParagraph13")] =
        q.DTDVersion.compare(QLatin1String("1.2")) < 0 ? e.Paragraph13Ltp : e.Paragraph13Tpa;
    v[QStringLiteral("CHRelatedSequences")] = joined(e.RelatedECTDSequences);
    v[QStringLiteral("CHApplicant")] = e.Applicant;
    v[QStringLiteral("CHAgencyName")] = e.Agency;
    v[QStringLiteral("CHInventedName")] = joined(e.InventedNames);
    v[QStringLiteral("CHInn")] = joined(e.Inns);
    v[QStringLiteral("CHDmfNumber")] = e.DmfNumber;
    v[QStringLiteral("CHDmfHolder")] = e.DmfHolder;
    v[QStringLiteral("CHPmfNumber")] = e.PmfNumber;
    v[QStringLiteral("CHPmfHolder")] = e.PmfHolder;
    v[QStringLiteral("CHSequence")] = e.ECTDSequence;
    // The submission type comes from the sequence, not from the envelope, and is formatted with
    // the CH region.
    v[QStringLiteral("CHSubmissionType")] = GetFormatedSubmissionType(settings, q.SubmissionType, Regions::CH);
    // Three cells per row in the order of the CHGalenicForms columns: name, Swissmedic number,
    // galenic name.
    TDetailTable forms;
    for (const auto& g : e.GalenicForms)
        forms.Rows.push_back({g->Name, g->SwissmedicNumber, g->GalenicName.Name});
    c.Tables[QStringLiteral("CHGalenicForms")] = forms;
    v[QStringLiteral("CHDescription")] = e.SubmissionDesc;
}

// Same shape as fillEU but on its own page, with no front group or hidden field. The empty-list
// entry wraps the language text for "none" in angle brackets.
void fillGC(const TSettings& settings, const TSubmissionInfo& q, int index, TDetailContent& c) {
    c.Pages = {TDetailPage::GCSubmission};
    for (const auto& e : q.GCEnvelopeList)
        c.Countries << e->Country + QStringLiteral(" - ") + GetDestinationDisplay(settings, e->Country);
    auto& v = c.Values;
    if (q.GCEnvelopeList.empty()) {
        c.Countries << QStringLiteral("<") + LangStrOr(QStringLiteral("str.none"), QStringLiteral("none")) +
                           QStringLiteral(">");
        v[QStringLiteral("GCSequence")] = q.SequenceNumber;
        return;
    }
    // Out-of-range index falls back to envelope 0, as in fillEU.
    c.CountryIndex = (index >= 0 && size_t(index) < q.GCEnvelopeList.size()) ? index : 0;
    const TGCEnvelope& e = *q.GCEnvelopeList[size_t(c.CountryIndex)];
    v[QStringLiteral("GCApplicationNumber")] = joined(e.ApplicationNumbers);
    v[QStringLiteral("GCApplicant")] = e.Applicant;
    v[QStringLiteral("GCAgencyCode")] = e.AgencyCode;
    v[QStringLiteral("GCAtc")] = joined(e.Atcs);
    v[QStringLiteral("GCSubmissionType")] = GetGCSubmissionTypeDisplay(settings, e.SubmissionType);
    v[QStringLiteral("GCProcedureType")] = GetProcedureTypeDisplay(settings, e.ProcedureType);
    v[QStringLiteral("GCInventedName")] = joined(e.InventedNames);
    v[QStringLiteral("GCInns")] = joined(e.Inns);
    v[QStringLiteral("GCSequence")] = e.SequenceNumber;
    v[QStringLiteral("GCRelatedSequences")] = joined(e.RelatedSequences);
    v[QStringLiteral("GCDescription")] = e.SubmissionDesc;
}

// Only the first envelope is read. With none, the page is selected but no value or table is set,
// unlike CH, EU and GC, which fall back to the sequence number.
void fillZA(const TSettings& settings, const TSubmissionInfo& q, TDetailContent& c) {
    c.Pages = {TDetailPage::ZASubmission};
    if (q.ZAEnvelopeList.empty())
        return;
    const TZAEnvelope& e = *q.ZAEnvelopeList.front();
    // ZA lists are joined with a bare comma, not the ", " that joined() uses elsewhere.
    const QString comma = QStringLiteral(",");
    auto& v = c.Values;
    v[QStringLiteral("ZAApplicationNumber")] = e.ApplicationNumbers.join(comma);
    v[QStringLiteral("ZAApplicant")] = e.Applicant;
    v[QStringLiteral("ZAProprietaryName")] = e.ProprietaryNames.join(comma);
    v[QStringLiteral("ZADosageForm")] = e.DosageForms.join(comma);
    v[QStringLiteral("ZAInns")] = e.Inns.join(comma);
    v[QStringLiteral("ZASequence")] = e.SequenceNumber;
    v[QStringLiteral("ZARelatedSequences")] = e.RelatedSequences.join(comma);
    v[QStringLiteral("ZASubmissionType")] = GetZASubmissionTypeDisplay(settings, e.ZASubmissionType.SubmissionType);
    // Two cells per row, matching the Proprietary Name and Date Of Applications columns.
    TDetailTable apps;
    for (const auto& m : e.MultipleApplications)
        apps.Rows.push_back({m->ProprietaryNames, m->DateOfApplications});
    c.Tables[QStringLiteral("ZAMultipleApplications")] = apps;
    // Description plus the display text of the data type, matching the Efficacy table's two
    // columns.
    TDetailTable efficacies;
    for (const auto& f : e.ZASubmissionType.Efficacies)
        efficacies.Rows.push_back({f->Desc, GetEfficacyDataTypeDisplay(settings, f->DataType)});
    c.Tables[QStringLiteral("ZAEfficacies")] = efficacies;
}

// Shared by US and TW, whose envelopes carry the same set of fields; the caller passes either the
// sequence's fields or the TW submission's. The application type is upper-cased for display.
void fillUSLike(const QString& company, const QString& date, const QString& number, const QString& appType,
                const QString& submType, const QString& sequence, const std::vector<TProductName>& products,
                const QStringList& related, TDetailContent& c) {
    c.Pages = {TDetailPage::SubmissionInfo};
    auto& v = c.Values;
    v[QStringLiteral("CompanyName")] = company;
    v[QStringLiteral("SubmissionDate")] = date;
    v[QStringLiteral("ApplicationNumber")] = number;
    v[QStringLiteral("ApplicationType")] = appType.toUpper();
    v[QStringLiteral("SubmissionType")] = getFormatedSubmissionType(submType);
    v[QStringLiteral("SequenceNumber")] = sequence;
    TDetailTable table;
    // Two cells per product, type then name, as the Products table's columns.
    for (const TProductName& p : products)
        table.Rows.push_back({p.ProdType, p.ProdName});
    c.Tables[QStringLiteral("Products")] = table;
    v[QStringLiteral("RelatedSequences")] = joined(related);
}

// Canada's fields come straight from the sequence, not from an envelope list.
void fillCA(const TSubmissionInfo& q, TDetailContent& c) {
    c.Pages = {TDetailPage::CASubmission};
    auto& v = c.Values;
    v[QStringLiteral("CAApplicant")] = q.Applicant;
    v[QStringLiteral("CAProductName")] = q.ProductNameString;
    v[QStringLiteral("CASubmissionType")] = getFormatedSubmissionType(q.SubmissionType);
    v[QStringLiteral("CASubmissionId")] = q.SubmissionIdentifier;
    v[QStringLiteral("CASequence")] = q.SequenceNumber;
    v[QStringLiteral("CARelatedSequences")] = joined(q.RelatedSeqNumberList);
    // Version 2.2 headers carry a description instead of a date.
    if (q.M1DTDVersion == QLatin1String("2.2")) {
        v[QStringLiteral("CADescription")] = q.SequenceDescription;
        c.HiddenFields << QStringLiteral("CASubmissionDate");
    } else {
        v[QStringLiteral("CASubmissionDate")] = q.SubmissionDate;
        c.HiddenFields << QStringLiteral("CADescription");
    }
}

// Without a header the JP page is still selected but left empty.
void fillJP(const TSubmissionInfo& q, TDetailContent& c) {
    c.Pages = {TDetailPage::JPHeader};
    const TJPHeader* h = q.JPHeader.get();
    if (!h)
        return;
    auto& v = c.Values;
    v[QStringLiteral("JPDocTitle")] = h->DocTitle;
    v[QStringLiteral("JPDocID")] = h->DocID;
    v[QStringLiteral("JPSubmissionNumber")] = h->SubmissionNumber;
    v[QStringLiteral("JPBrandName")] = h->BrandName;
    v[QStringLiteral("JPApplicant")] = h->Applicant;
    v[QStringLiteral("JPSubmissionDate")] = h->SubmissionDate;
    v[QStringLiteral("JPSubmissionType")] = h->SubmissionType;
    TDetailTable names;
    for (const auto& n : h->CommonNameList)
        names.Rows.push_back({n->SequenceNumber, n->GenericName});
    c.Tables[QStringLiteral("JPCommonNames")] = names;
}

// The status's integer value indexes two parallel arrays, so both must keep the enum's order. A
// value outside 0..4 gives an empty string; otherwise the language text, or the English fallback
// when the key is missing.
QString verifyStatusText(TChecksumVerifyStatus status) {
    static const char* const keys[] = {"msg.mainunit.verify.status.notverified", "msg.mainunit.verify.status.emptyurl",
                                       "msg.mainunit.verify.status.filenotfound",
                                       "msg.mainunit.verify.status.successful", "msg.mainunit.verify.status.failed"};
    static const char* const fallbacks[] = {"Not verified", "No file reference", "File not found", "Checksum verified",
                                            "Checksum does not match"};
    const int i = int(status);
    if (i < 0 || i > 4)
        return QString();
    return LangStrOr(QLatin1String(keys[i]), QLatin1String(fallbacks[i]));
}

// Works for any list of pointer-like items that have Name, InfoType and Value, giving the three
// cells the StudyTags and StudyProperties tables declare.
template <typename List> TDetailTable tagRows(const List& list) {
    TDetailTable table;
    for (const auto& item : list)
        table.Rows.push_back({item->Name, item->InfoType, item->Value});
    return table;
}

// An STF study passed in wins over the leaf's own study section. For an STF study the tag and
// property tables come from the document content at StudyDocContentIndex; an out-of-range index
// still shows ID and title but no tables. With neither source the study page is not added.
void fillStudy(const TLeafDetailInput& in, TDetailContent& c) {
    const TLeafInfo* leaf = in.Leaf;
    if (in.Study) {
        const TSTFLeafInfo& study = *in.Study;
        c.Values[QStringLiteral("StudyID")] = study.STFStudyID;
        c.Values[QStringLiteral("StudyTitle")] = study.STFTitle;
        const int i = in.StudyDocContentIndex;
        if (i >= 0 && size_t(i) < study.STFDocContentList.size()) {
            const TSTFDocContent& doc = *study.STFDocContentList[size_t(i)];
            c.Tables[QStringLiteral("StudyTags")] = tagRows(doc.STFFileTagList);
            c.Tables[QStringLiteral("StudyProperties")] = tagRows(doc.STFPropertyList);
        }
    } else if (leaf && leaf->StudySection) {
        c.Values[QStringLiteral("StudyID")] = leaf->StudySection->StudyID;
        c.Values[QStringLiteral("StudyTitle")] = leaf->StudySection->StudyTitle;
        c.Tables[QStringLiteral("StudyTags")] = tagRows(leaf->STFFileTagList);
        c.Tables[QStringLiteral("StudyProperties")] = tagRows(leaf->STFPropertyList);
    } else {
        return;
    }
    // Appended, so it follows the leaf and technical pages that GetLeafDetail set first.
    c.Pages.push_back(TDetailPage::StudyLeaf);
}

} // namespace

// Built on the first call and kept for the program's life; C++ makes that first initialisation
// happen once even with concurrent callers.
const std::vector<TDetailPageDef>& DetailPages() {
    static const std::vector<TDetailPageDef> pages = buildPages();
    return pages;
}

// No range check: page must be one of the values pushed in buildPages.
const TDetailPageDef& DetailPageDef(TDetailPage page) {
    return DetailPages()[size_t(page)];
}

// The caption is chosen before the region branch, so a region that matches none of the branches
// still gets a caption but an empty Pages list. envelopeIndex is read only for EU and GC.
TDetailContent GetSequenceDetail(const TSettings& settings, const TSubmissionInfo& q, int envelopeIndex) {
    TDetailContent c;
    c.Caption = q.Region == Regions::JP
                    ? LangStrOr(QStringLiteral("msg.mainunit.jpheader.caption"), QStringLiteral("Header Information"))
                    : LangStrOr(QStringLiteral("ectd.subm.info"), QStringLiteral("Submission Information"));
    if (q.Region == Regions::US) {
        fillUSLike(q.CompanyName, q.SubmissionDate, q.ApplicationNumber, q.ApplicationType, q.SubmissionType,
                   q.SequenceNumber, q.ProductNameList, q.RelatedSeqNumberList, c);
    } else if (q.Region == Regions::TW) {
        // A TW sequence with a TW submission block is filled from that block; without it, from the
        // sequence's own fields.
        if (const TTWSubmission* t = q.TWSubmInfo.get())
            fillUSLike(t->CompanyName, t->SubmDate, t->ApplicationNum, t->ApplicationType, t->SubmType, t->SequenceNum,
                       t->ProductNameList, t->RelatedSeqNumList, c);
        else // a 2.0 envelope: the sequence's own fields
            fillUSLike(q.CompanyName, q.SubmissionDate, q.ApplicationNumber, q.ApplicationType, q.SubmissionType,
                       q.SequenceNumber, q.ProductNameList, q.RelatedSeqNumberList, c);
    } else if (q.Region == Regions::CA) {
        fillCA(q, c);
    } else if (q.Region == Regions::JP) {
        fillJP(q, c);
    } else if (q.Region == Regions::EU) {
        fillEU(settings, q, envelopeIndex, c);
    } else if (q.Region == Regions::CH) {
        fillCH(settings, q, c);
    } else if (q.Region == Regions::GC) {
        fillGC(settings, q, envelopeIndex, c);
    } else if (q.Region == Regions::ZA) {
        fillZA(settings, q, c);
    }
    return c;
}

QString FormatFileSizeText(qint64 size) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (size <= 1024)
        return english.toString(size) + QStringLiteral(" Bytes");
    if (size <= 1048576)
        return QString::asprintf("%.1f KB", double(size) / 1024.0);
    return QString::asprintf("%.1f MB", double(size) / 1048576.0);
}

// Both pages are listed even on the plain-file path, which fills only path and size values.
TDetailContent GetLeafDetail(const TLeafDetailInput& in) {
    TDetailContent c;
    c.Pages = {TDetailPage::LeafDocument, TDetailPage::Technical};
    auto& v = c.Values;
    const TLeafInfo* leaf = in.Leaf;
    // A non-empty FilePath takes this path even when a leaf is present. Here a missing file leaves
    // FileSize empty rather than showing the not-found text, and c.Leaf stays unset.
    if (!leaf || !in.FilePath.isEmpty()) {
        const QString root = withSlash(in.BackbonePath);
        v[QStringLiteral("RootPath")] = root;
        // When the root is empty every path starts with it, so mid(0) gives the full path
        // unchanged.
        v[QStringLiteral("RelativePath")] = in.FilePath.startsWith(root) ? in.FilePath.mid(root.size()) : in.FilePath;
        bool exists = false;
        v[QStringLiteral("FileSize")] = sizeOfFile(in.FilePath, &exists);
        c.Caption =
            LangStrOr(QStringLiteral("msg.mainunit.leaf.doc.properties"), QStringLiteral("Leaf Document Properties"));
        return c;
    }
    c.Leaf = leaf;
    // A leaf without a sequence gets an empty sequence number; the caption then reads like "Leaf
    // Document Properties - 0003: <leaf ID>", or with an empty space for the number.
    const TSubmissionInfo* q = leaf->SubmInfo;
    const QString sequence = q ? q->SequenceNumber : QString();
    c.Caption =
        LangStrOr(QStringLiteral("msg.mainunit.leaf.doc.properties"), QStringLiteral("Leaf Document Properties")) +
        QStringLiteral(" - ") + sequence + QStringLiteral(": ") + leaf->ID;
    v[QStringLiteral("LeafSequence")] = sequence;
    v[QStringLiteral("LeafID")] = leaf->ID;
    v[QStringLiteral("LeafTitle")] = leaf->title;
    v[QStringLiteral("LeafSection")] = leaf->SectionValue;
    // The root is the backbone's root URL with a trailing slash; no sequence or backbone gives an
    // empty root, and then the full URL is shown as relative path.
    const QString root = withSlash(q && q->BackboneInfo ? q->BackboneInfo->BackboneRootUrl : QString());
    v[QStringLiteral("RootPath")] = root;
    v[QStringLiteral("RelativePath")] =
        !root.isEmpty() && leaf->url.startsWith(root) ? leaf->url.mid(root.size()) : leaf->url;
    // A delete operation has no file behind it, so its size is not read, FileMissing keeps its
    // default and the status shows "N/A".
    if (leaf->operation == QLatin1String("delete")) {
        v[QStringLiteral("LifecycleStatus")] = LangStrOr(QStringLiteral("str.na"), QStringLiteral("N/A"));
    } else {
        bool exists = false;
        const QString size = sizeOfFile(leaf->url, &exists);
        // Set only for leaves that are not deletes, from the same existence check that chose the
        // size text.
        c.FileMissing = !exists;
        v[QStringLiteral("FileSize")] =
            exists ? size : LangStrOr(QStringLiteral("msg.mainunit.file.not.found"), QStringLiteral("File not found"));
        const QString key = LifecycleStatusTextKey(in.LifecycleStatus);
        // The English fallback is picked from the key's ending, so a key ending in "replaced"
        // falls back to "Replaced"; any other key falls back to "Current". An empty key leaves the
        // status blank.
        const QString fallback = key.endsWith(QLatin1String("replaced"))  ? QStringLiteral("Replaced")
                                 : key.endsWith(QLatin1String("deleted")) ? QStringLiteral("Deleted")
                                                                          : QStringLiteral("Current");
        v[QStringLiteral("LifecycleStatus")] = key.isEmpty() ? QString() : LangStrOr(key, fallback);
    }
    v[QStringLiteral("Operation")] = leaf->operation;
    v[QStringLiteral("Version")] = leaf->version;
    v[QStringLiteral("AppVersion")] = leaf->application_version;
    v[QStringLiteral("FontLibrary")] = leaf->font_library;
    v[QStringLiteral("ModifiedFile")] = leaf->modified_file;
    v[QStringLiteral("Checksum")] = leaf->checksum;
    v[QStringLiteral("ChecksumType")] = leaf->checksum_type;
    v[QStringLiteral("Keywords")] = leaf->keywords;
    v[QStringLiteral("XmlnsXlink")] = leaf->xmlns_xlink;
    v[QStringLiteral("XlinkType")] = leaf->xlink_type;
    v[QStringLiteral("XlinkRole")] = leaf->xlink_role;
    v[QStringLiteral("XlinkHref")] = leaf->xlink_href;
    v[QStringLiteral("XlinkShow")] = leaf->xlink_show;
    v[QStringLiteral("XlinkActuate")] = leaf->xlink_actuate;
    v[QStringLiteral("XmlLang")] = leaf->xml_lang;
    v[QStringLiteral("ContainerFile")] = leaf->containerFile;
    // A status given in the input overrides the one stored on the leaf.
    v[QStringLiteral("VerifyResult")] = verifyStatusText(in.ChecksumStatus.value_or(leaf->ChecksumVerifyStatus));

    // A new leaf nothing later touches has no history to show; neither has a lone sequence.
    c.LifecycleButtonVisible = true;
    c.LifecycleStatus = in.LifecycleStatus;
    // Enabled only for an application backbone and a leaf whose status is not Current.
    c.LifecycleButtonEnabled = in.BackboneType == btApplication && in.LifecycleStatus != LeafStatus::Current;
    // Last, so that a study page, when added, comes after the two leaf pages.
    fillStudy(in, c);
    return c;
}

// The first row is the localised Attribute/Value header; then one row per property in list order,
// so an empty list gives only the header.
TSectionDetail GetSectionDetail(const TSectionInfo& section) {
    TSectionDetail d;
    d.Title = section.FriendlyName;
    d.Rows.push_back({LangStrOr(QStringLiteral("str.attribute"), QStringLiteral("Attribute")),
                      LangStrOr(QStringLiteral("str.value"), QStringLiteral("Value"))});
    for (const TPropertyValueObject& p : section.PropertyValueObjectList)
        d.Rows.push_back({p.DisplayName, p.Value});
    return d;
}

namespace {
// Shared by both GetStudyDetail overloads. The first row is the localised header; each category's
// value is shown with its info type in brackets, e.g. InfoType "species" and Value "rat" give
// "[species] rat".
TStudyDetail studyDetail(const QString& id, const QString& title, const std::vector<TSTFCategory>& categories) {
    TStudyDetail d;
    d.Caption = LangStrOr(QStringLiteral("msg.mainunit.study.properties"), QStringLiteral("Study Properties"));
    d.StudyNumber = id;
    d.Title = title;
    d.Rows.push_back({LangStrOr(QStringLiteral("str.property"), QStringLiteral("Property")),
                      LangStrOr(QStringLiteral("str.value"), QStringLiteral("Value"))});
    for (const TSTFCategory& cat : categories)
        d.Rows.push_back({cat.Name, QStringLiteral("[") + cat.InfoType + QStringLiteral("] ") + cat.Value});
    return d;
}
} // namespace

// Reads the study section's ID, title and categories.
TStudyDetail GetStudyDetail(const TStudySection& study) {
    return studyDetail(study.StudyID, study.StudyTitle, study.STFCategoryList);
}

// Reads the STF leaf's ID, title and categories; the output has the same shape as for a study
// section.
TStudyDetail GetStudyDetail(const TSTFLeafInfo& study) {
    return studyDetail(study.STFStudyID, study.STFTitle, study.STFCategoryList);
}

// t starts default-constructed and each case fills it only when the node carries the object it
// needs; otherwise t is returned as it started.
TPropertiesTarget ResolvePropertiesTarget(const TItemNodeInfo& node) {
    TPropertiesTarget t;
    switch (node.NodeType) {
    case ntApplication:
        t.Kind = TPropertiesKind::Chronology;
        break;
    case ntSubmission:
        if (node.SubmInfo) {
            t.Kind = TPropertiesKind::Sequence;
            t.Sequence = node.SubmInfo;
        }
        break;
    case ntSection:
        if (!node.SectionInfo)
            break;
        // An M1 section shows its sequence's properties: the section's own sequence first, then
        // the node's; with neither, Kind is None.
        if (node.SectionInfo->IsM1SectionNode) {
            t.Sequence = node.SectionInfo->SubmInfo ? node.SectionInfo->SubmInfo : node.SubmInfo;
            t.Kind = t.Sequence ? TPropertiesKind::Sequence : TPropertiesKind::None;
        } else {
            t.Kind = TPropertiesKind::Section;
            t.Section = node.SectionInfo;
        }
        break;
    case ntLeaf:
        // A non-empty NotLeafInfo holds a file path and wins over LeafInfo, giving a plain-file
        // panel.
        if (!node.NotLeafInfo.isEmpty()) {
            t.Kind = TPropertiesKind::File;
            t.FilePath = node.NotLeafInfo;
        } else if (node.LeafInfo) {
            t.Kind = TPropertiesKind::Leaf;
            t.Leaf = node.LeafInfo;
        }
        break;
    case ntPhysicsFile:
        if (node.PhysicsFileInfo) {
            t.Kind = TPropertiesKind::File;
            t.FilePath = node.PhysicsFileInfo->LongFileName;
        }
        break;
    // Only the kind is set; no object is stored in t for this case.
    case ntSTFCompositeSection:
        if (node.STFLeafInfo)
            t.Kind = TPropertiesKind::Study;
        break;
    case ntSTFLeaf:
        // The index must lie inside the document content list; the leaf is that content's linked
        // leaf, and a null link gives None. An out-of-range index leaves t unchanged.
        if (node.STFLeafInfo && node.STFDocContentIndex >= 0 &&
            size_t(node.STFDocContentIndex) < node.STFLeafInfo->STFDocContentList.size()) {
            t.Leaf = node.STFLeafInfo->STFDocContentList[size_t(node.STFDocContentIndex)]->LinkLeafInfo;
            t.Kind = t.Leaf ? TPropertiesKind::StudyLeaf : TPropertiesKind::None;
        }
        break;
    // As with the study case, only the kind is set.
    case ntStudySection:
        if (node.StudySection)
            t.Kind = TPropertiesKind::StudySection;
        break;
    default:
        break;
    }
    return t;
}
