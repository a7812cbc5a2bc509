// Single administrative headers of the Canadian, Taiwanese and Japanese regional backbones.

#include "regional/admintypes.h"
#include "regional/regionalparts.h"
#include "regional/regionalreaders.h"
#include "regional/xmlwalk.h"
#include "regional/xpathenvelope.h"

#include "app/log.h"

using namespace regional;

// ---- Canada ----

namespace {

QString childPath(const char* name) {
    return QStringLiteral("./*[local-name()='%1']").arg(QLatin1String(name));
}

// Text of the first child element of context with the given name; target keeps its value when
// there is none. Matched by local name: a file that binds the regional namespace as its default
// namespace puts the header's elements in it.
void copySingle(xmlNode* context, const char* name, QString& target) {
    // When several children match, only the first one's text is used.
    const QStringList texts = SelectXPathTexts(context, childPath(name));
    if (!texts.isEmpty())
        target = texts.front();
}

QString caModuleVersion(xmlNode* h) {
    for (const char* expression : {"../@schema-version", "../@dtd-version"}) {
        const QStringList texts = SelectXPathTexts(h, QString::fromLatin1(expression));
        if (!texts.isEmpty())
            return texts.front();
    }
    return QStringLiteral("1.0");
}

// Version 2.2 lays the header out flat and has no submission date.
void readCAHeader22(xmlNode* h, TSubmissionInfo* q) {
    // Each copy keeps the target's earlier value when the element is absent, so values already in
    // q survive a partial header.
    copySingle(h, "applicant", q->Applicant);
    copySingle(h, "product-name", q->ProductNameString);
    copySingle(h, "dossier-identifier", q->SubmissionIdentifier);
    copySingle(h, "dossier-type", q->dossierType);
    copySingle(h, "regulatory-activity-type", q->SubmissionType);
    copySingle(h, "regulatory-activity-lead", q->regulatoryActivityLead);
    copySingle(h, "sequence-number", q->SequenceNumber);
    copySingle(h, "sequence-description", q->SequenceDescription);
    // Every matching child is appended in document order after any entries the list already holds.
    q->RelatedSeqNumberList.append(SelectXPathTexts(h, childPath("related-sequence-number")));
}

// Walks direct children by name without XPath. A repeated element overwrites the earlier value,
// except related sequence numbers, which accumulate.
void readCAHeaderBefore22(const xmlNode* h, TSubmissionInfo* q) {
    for (const xmlNode* c = h->children; c; c = c->next) {
        if (isNamed(c, "applicant")) {
            q->Applicant = text(c);
        } else if (isNamed(c, "product-name")) {
            q->ProductNameString = text(c);
        } else if (isNamed(c, "ectd-submission-info")) {
            // In this layout the submission type is an attribute of ectd-submission-info, not a
            // child element.
            q->SubmissionType = attr(c, "submission-type");
            for (const xmlNode* d = c->children; d; d = d->next) {
                if (isNamed(d, "submission-identifier"))
                    q->SubmissionIdentifier = text(d);
                else if (isNamed(d, "submission-date"))
                    q->SubmissionDate = text(d);
                else if (isNamed(d, "sequence-number"))
                    q->SequenceNumber = text(d);
                else if (isNamed(d, "related-sequence-number"))
                    q->RelatedSeqNumberList.append(text(d));
            }
        }
    }
}

} // namespace

// A null header or submission returns at once and leaves CAAdmin untouched.
void ParseCAAdminInfo(xmlNode* header, TSubmissionInfo* q) {
    if (!header || !q)
        return;
    try {
        q->M1DTDVersion = caModuleVersion(header);
        // This is a string compare, not a numeric one. "1.0" sorts before "2.2" and uses the old
        // reader, and so would "2.10". "3.0" sorts after, so nothing is read; M1DTDVersion is
        // still stored.
        const int order = q->M1DTDVersion.compare(QLatin1String("2.2"));
        if (order == 0)
            readCAHeader22(header, q);
        else if (order < 0)
            readCAHeaderBefore22(header, q);
        // A later version is not understood: nothing is read.
    } catch (const TXPathError& e) {
        // Only TXPathError is caught. After logging, the mirroring below still runs with whatever
        // was read before the failure.
        WriteLog(QStringLiteral("Error message: ") + QString::fromUtf8(e.what()));
    }
    // Needs q->CAAdmin to be non-null. Runs outside the try, so CAAdmin always ends up mirroring
    // q's fields, including those that were set before this call.
    TCAAdmin& admin = *q->CAAdmin;
    admin.Applicant = q->Applicant;
    admin.ProductName = q->ProductNameString;
    admin.DossierIdentifier = q->SubmissionIdentifier;
    admin.DossierType = q->dossierType;
    admin.SubmissionType = q->SubmissionType;
    admin.RegulatoryActivityLead = q->regulatoryActivityLead;
    admin.SequenceNumber = q->SequenceNumber;
    admin.SequenceDescription = q->SequenceDescription;
    // The whole list is copied, including entries appended by earlier calls.
    admin.RelatedSequenceNumber = q->RelatedSeqNumberList;
    admin.SubmissionDate = q->SubmissionDate;
}

// ---- Taiwan ----

void TTWSubmission::FromXML(xmlNode* h) {
    // A null node leaves the object as it was. Only applicant-information children of the header
    // are examined.
    if (!h)
        return;
    for (const xmlNode* c = h->children; c; c = c->next) {
        if (!isNamed(c, "applicant-information"))
            continue;
        for (const xmlNode* d = c->children; d; d = d->next) {
            if (isNamed(d, "company-name")) {
                CompanyName = text(d);
            } else if (isNamed(d, "date-of-submission")) {
                for (const xmlNode* e = d->children; e; e = e->next)
                    if (isNamed(e, "date"))
                        SubmDate = text(e);
            } else if (isNamed(d, "product-description")) {
                // Each prod-name appends a {text, type attribute} pair, so calling FromXML twice
                // duplicates the product list.
                for (const xmlNode* e = d->children; e; e = e->next) {
                    if (isNamed(e, "application-number"))
                        ApplicationNum = text(e);
                    else if (isNamed(e, "prod-name"))
                        ProductNameList.push_back({text(e), attr(e, "type")});
                }
            } else if (isNamed(d, "application-information")) {
                // The application type is an attribute of application-information, not a child
                // element.
                ApplicationType = attr(d, "application-type");
                for (const xmlNode* e = d->children; e; e = e->next) {
                    if (!isNamed(e, "submission"))
                        continue;
                    // With several submission elements, the last one's types and sequence number
                    // win. Related sequence numbers from all of them accumulate.
                    SubmType = attr(e, "submission-type");
                    SupplementType = attr(e, "supplement-type");
                    OtherType = attr(e, "other-type");
                    for (const xmlNode* f = e->children; f; f = f->next) {
                        if (isNamed(f, "sequence-number"))
                            SequenceNum = text(f);
                        else if (isNamed(f, "related-sequence-number"))
                            RelatedSeqNumList.append(text(f));
                    }
                }
            }
        }
    }
}

// Needs TWSubmInfo to be non-null; a null header is handled inside FromXML.
void ParseTWSubmission(xmlNode* header, TSubmissionInfo* submission) {
    if (submission)
        submission->TWSubmInfo->FromXML(header);
}

// ---- Japan ----

namespace {

// The value a property of a Japanese header block names, with the caption it is shown under.
void readJPProperties(const xmlNode* docContent, TJPHeader& h, const QString& caption) {
    // Only property elements that have a name attribute are considered, and unknown names are
    // ignored. Each value is stored with the caption in effect when it is read.
    for (const xmlNode* p = docContent->children; p; p = p->next) {
        if (!isNamed(p, "property") || !hasAttr(p, "name"))
            continue;
        const QString name = attr(p, "name");
        if (name == QLatin1String("brand-name")) {
            h.BrandName = text(p);
            h.BrandNameCaption = caption;
        } else if (name == QLatin1String("applicant")) {
            h.Applicant = text(p);
            h.ApplicantCaption = caption;
        } else if (name == QLatin1String("submission-date")) {
            h.SubmissionDate = text(p);
            h.SubmissionDateCaption = caption;
        } else if (name == QLatin1String("submission-type")) {
            h.SubmissionType = text(p);
            h.SubmissionTypeCaption = caption;
        }
    }
}

// A node without a param attribute never matches, whatever value is asked for.
bool paramIs(const xmlNode* n, const char* value) {
    return hasAttr(n, "param") && attr(n, "param") == QLatin1String(value);
}

} // namespace

// Fills the shared JPHeader from one admin content block. Values and captions are assigned as they
// are met, so later elements override earlier ones.
void ParseJPAdminBlock(xmlNode* block, TSubmissionInfo* q) {
    if (!block || !q)
        return;
    TJPHeader& h = *q->JPHeader;
    QString caption; // set by the block titles of "03" blocks, kept for the values after them
    for (const xmlNode* c = block->children; c; c = c->next) {
        // A block-title directly under the block is the admin caption; the last one wins.
        if (isNamed(c, "block-title")) {
            h.AdminCaption = text(c);
        } else if (isNamed(c, "doc-content")) {
            // Properties of a "01" doc-content use the current caption, which stays empty unless a
            // "03" block came before it.
            if (paramIs(c, "01")) {
                readJPProperties(c, h, caption);
                continue;
            }
            // Any other doc-content supplies the submission number and the caption shown above it.
            for (const xmlNode* d = c->children; d; d = d->next) {
                if (isNamed(d, "title"))
                    h.SubmissionNumberCaption = text(d);
                else if (isNamed(d, "property") && attr(d, "name") == QLatin1String("submission-number"))
                    h.SubmissionNumber = text(d);
            }
        } else if (isNamed(c, "content-block")) {
            // In a "03" block each block-title changes the caption for the doc-contents after it.
            // The caption carries over to later blocks too.
            if (paramIs(c, "03")) {
                for (const xmlNode* d = c->children; d; d = d->next) {
                    if (isNamed(d, "block-title"))
                        caption = text(d);
                    else if (isNamed(d, "doc-content"))
                        readJPProperties(d, h, caption);
                }
                continue;
            }
            // Every other content-block is read as the common-name list. Each doc-content yields
            // one TJPCommonName, appended even when none of its properties match.
            for (const xmlNode* d = c->children; d; d = d->next) {
                if (isNamed(d, "block-title")) {
                    h.CommonNameCaption = text(d);
                } else if (isNamed(d, "doc-content")) {
                    auto name = std::make_unique<TJPCommonName>();
                    for (const xmlNode* p = d->children; p; p = p->next) {
                        if (!isNamed(p, "property"))
                            continue;
                        const QString propertyName = attr(p, "name");
                        // The property name "sequencenumber" has no hyphen and is compared
                        // exactly.
                        if (propertyName == QLatin1String("sequencenumber"))
                            name->SequenceNumber = text(p);
                        else if (propertyName == QLatin1String("generic-name"))
                            name->GenericName = text(p);
                    }
                    h.CommonNameList.push_back(std::move(name));
                }
            }
        }
    }
}

// DocID defaults to the two folder names joined by a hyphen, for example "app1" and "0003" give
// "app1-0003". A doc-id element overrides it.
void ParseJPHeader(xmlNode* root, TSubmissionInfo* q, const QString& appFolderName, const QString& seqFolderName) {
    if (!root || !q)
        return;
    TJPHeader& h = *q->JPHeader;
    h.DocID = appFolderName + QLatin1Char('-') + seqFolderName;
    for (const xmlNode* c = root->children; c; c = c->next) {
        if (isNamed(c, "document-identifier")) {
            for (const xmlNode* d = c->children; d; d = d->next) {
                if (!isSignificant(d))
                    continue;
                // Only element children set the title or the ID, and the names are matched
                // case-insensitively. The sequence-number update below runs for every significant
                // child and takes DocID's last four characters, so "app1-0003" gives "0003". A
                // shorter ID is taken whole.
                if (d->type == XML_ELEMENT_NODE) {
                    const QString name = qx::name(d);
                    if (name.compare(QLatin1String("title"), Qt::CaseInsensitive) == 0)
                        h.DocTitle = text(d);
                    else if (name.compare(QLatin1String("doc-id"), Qt::CaseInsensitive) == 0)
                        h.DocID = text(d);
                }
                // The identifier ends with the sequence number.
                if (!h.DocID.isEmpty())
                    q->SequenceNumber = h.DocID.right(4);
            }
        } else if (isNamed(c, "document")) {
            // Only direct content-block children whose param is "admin" are parsed. Other blocks
            // under document are skipped.
            for (xmlNode* d = c->children; d; d = d->next)
                if (isNamed(d, "content-block") && paramIs(d, "admin"))
                    ParseJPAdminBlock(d, q);
            // Only non-empty header values are copied into the submission, so an empty header
            // value leaves q's earlier value in place.
            if (!h.SubmissionNumber.isEmpty())
                q->ApplicationNumber = h.SubmissionNumber;
            if (!h.DocTitle.isEmpty())
                q->SubmissionIdentifier = h.DocTitle;
            if (!h.Applicant.isEmpty())
                q->Applicant = h.Applicant;
            if (!h.SubmissionDate.isEmpty())
                q->SubmissionDate = h.SubmissionDate;
            if (!h.SubmissionType.isEmpty())
                q->SubmissionType = h.SubmissionType;
        }
    }
}
