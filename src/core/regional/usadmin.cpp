// US administrative block (applicant, product and application information) of us-regional.xml, in
// the older layout and in the 3.3 layout (applicant-info and application-set).

#include "app/settings.h"
#include "model/displaylookup.h"
#include "regional/admintypes.h"
#include "regional/regionalreaders.h"
#include "regional/xmlwalk.h"

using namespace regional;

namespace {

// Each value goes both to the sequence field and to q->USAdmin, which must already exist; a
// repeated company-name keeps the last one.
void readApplicantInfo(const xmlNode* c, TSubmissionInfo* q) {
    TUSApplicantInfo& info = q->USAdmin->ApplicantInfo;
    for (const xmlNode* d = c->children; d; d = d->next) {
        if (isNamed(d, "company-name")) {
            q->CompanyName = text(d);
            info.CompanyName = q->CompanyName;
        } else if (isNamed(d, "date-of-submission")) {
            // Only the plain shape, one date element and nothing else, is understood.
            q->SubmissionDate.clear();
            // The date and format are reset for every date-of-submission, so one with two
            // children, or with a lone child that is not a date element, leaves both empty.
            QString format;
            const xmlNode* only = nullptr;
            // Comments and blank text are not counted, but non-blank text is, so a date element
            // followed by stray text counts 2.
            if (significantChildCount(d) == 1)
                for (const xmlNode* e = d->children; e && !only; e = e->next)
                    if (isSignificant(e))
                        only = e;
            if (only && isNamed(only, "date")) {
                q->SubmissionDate = text(only);
                format = attr(only, "format");
            }
            info.SubmissionDate.DateValue = q->SubmissionDate;
            info.SubmissionDate.DateFormat = format;
        }
    }
}

// Every prod-name is added to both product lists in document order; a repeated application-number
// keeps the last one.
void readProductDescription(const xmlNode* c, TSubmissionInfo* q) {
    TUSProductDescription& product = q->USAdmin->ProductDescription;
    for (const xmlNode* d = c->children; d; d = d->next) {
        if (isNamed(d, "application-number")) {
            q->ApplicationNumber = text(d);
            product.ApplicationNumber = q->ApplicationNumber;
        } else if (isNamed(d, "prod-name")) {
            const QString name = text(d);
            const QString type = attr(d, "type");
            q->ProductNameList.push_back({name, type});
            auto prod = std::make_unique<TUSProd>();
            prod->ProdType = type;
            prod->ProdName = name;
            product.ProdNames.push_back(std::move(prod));
        }
    }
}

// Related sequence numbers collect across all submission elements, while the submission type and
// sequence number keep the last submission's values.
void readApplicationInformation(const xmlNode* c, TSubmissionInfo* q) {
    TUSApplicationInformation& app = q->USAdmin->ApplicationInformation;
    for (const xmlNode* d = c->children; d; d = d->next) {
        if (!isSignificant(d))
            continue;
        // The type sits on the block but is taken while its children are visited, so a block
        // without children leaves it empty.
        q->ApplicationType = attr(c, "application-type");
        app.ApplicationType = q->ApplicationType;
        // Any other significant child still sets the application type above but adds nothing else.
        if (!isNamed(d, "submission"))
            continue;
        q->SubmissionType = attr(d, "submission-type");
        app.Submission.SubmissionType = q->SubmissionType;
        for (const xmlNode* e = d->children; e; e = e->next) {
            if (isNamed(e, "sequence-number")) {
                q->SequenceNumber = text(e);
                app.Submission.SequenceNumber = q->SequenceNumber;
            } else if (isNamed(e, "related-sequence-number")) {
                const QString related = text(e);
                q->RelatedSeqNumberList.append(related);
                app.Submission.RelatedSequenceNumbers.append(related);
            }
        }
    }
}

// ---- regional 3.3 ----

QString codeValue(const TSettings* settings, const QString& code) {
    // Without settings the code is returned unchanged; with them it is looked up through the
    // "us_v3_codes" tables.
    return settings ? LookupDisplayValue(settings->USv3Codes, settings->USv3CodeValues, code) : code;
}

// The application whose files the sequence holds; the first one when none says so.
const xmlNode* applicationWithFiles(const xmlNode* set) {
    // The flag must read exactly "true" after trimming; "True" does not match. The result is
    // nullptr when the set has no application at all.
    const xmlNode* first = nullptr;
    for (const xmlNode* a = set->children; a; a = a->next) {
        if (!isNamed(a, "application"))
            continue;
        if (attr(a, "application-containing-files").trimmed() == QLatin1String("true"))
            return a;
        if (!first)
            first = a;
    }
    return first;
}

// Only the single application chosen above is read; the others in the set are ignored.
void readApplicationSet(const xmlNode* set, TSubmissionInfo* q, const TSettings* settings) {
    const xmlNode* application = applicationWithFiles(set);
    if (!application)
        return;
    TUSApplicationInformation& app = q->USAdmin->ApplicationInformation;
    for (const xmlNode* c = application->children; c; c = c->next) {
        if (isNamed(c, "application-information")) {
            for (const xmlNode* d = c->children; d; d = d->next) {
                if (!isNamed(d, "application-number"))
                    continue;
                // The 3.3 values are trimmed, unlike the older layout's.
                q->ApplicationNumber = text(d).trimmed();
                q->USAdmin->ProductDescription.ApplicationNumber = q->ApplicationNumber;
                q->ApplicationType = codeValue(settings, attr(d, "application-type").trimmed());
                app.ApplicationType = q->ApplicationType;
            }
        } else if (isNamed(c, "submission-information")) {
            QString submissionId;
            for (const xmlNode* d = c->children; d; d = d->next) {
                if (isNamed(d, "submission-id")) {
                    submissionId = text(d).trimmed();
                    q->SubmissionType = codeValue(settings, attr(d, "submission-type").trimmed());
                    app.Submission.SubmissionType = q->SubmissionType;
                } else if (isNamed(d, "sequence-number")) {
                    q->SequenceNumber = text(d).trimmed();
                    app.Submission.SequenceNumber = q->SequenceNumber;
                    // The sub-type is stored only in the US block, with no field on the sequence
                    // itself.
                    app.Submission.SubmissionSubType = codeValue(settings, attr(d, "submission-sub-type").trimmed());
                }
            }
            // The submission is named by the sequence that began it: for every later sequence of
            // the submission that is the related sequence of the older layout.
            if (!submissionId.isEmpty() && submissionId != q->SequenceNumber) {
                q->RelatedSeqNumberList.append(submissionId);
                app.Submission.RelatedSequenceNumbers.append(submissionId);
            }
        }
    }
}

} // namespace

// Both layouts can appear in one block and their values add up, and the lists are appended to
// without being cleared.
void ParseUSAdminInfo(xmlNode* admin, TSubmissionInfo* submission, const TSettings* settings) {
    if (!admin || !submission)
        return;
    for (const xmlNode* c = admin->children; c; c = c->next) {
        if (isNamed(c, "applicant-info"))
            readApplicantInfo(c, submission);
        else if (isNamed(c, "product-description"))
            readProductDescription(c, submission);
        else if (isNamed(c, "application-information"))
            readApplicationInformation(c, submission);
        else if (isNamed(c, "application-set"))
            readApplicationSet(c, submission, settings);
    }
}
