// US administrative block (applicant, product and application information) of us-regional.xml.

#include "regional/admintypes.h"
#include "regional/regionalreaders.h"
#include "regional/xmlwalk.h"

using namespace regional;

namespace {

void readApplicantInfo(const xmlNode* c, TSubmissionInfo* q) {
    TUSApplicantInfo& info = q->USAdmin->ApplicantInfo;
    for (const xmlNode* d = c->children; d; d = d->next) {
        if (isNamed(d, "company-name")) {
            q->CompanyName = text(d);
            info.CompanyName = q->CompanyName;
        } else if (isNamed(d, "date-of-submission")) {
            // Only the plain shape, one date element and nothing else, is understood.
            q->SubmissionDate.clear();
            QString format;
            const xmlNode* only = nullptr;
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

void readApplicationInformation(const xmlNode* c, TSubmissionInfo* q) {
    TUSApplicationInformation& app = q->USAdmin->ApplicationInformation;
    for (const xmlNode* d = c->children; d; d = d->next) {
        if (!isSignificant(d))
            continue;
        // The type sits on the block but is taken while its children are visited, so a block
        // without children leaves it empty.
        q->ApplicationType = attr(c, "application-type");
        app.ApplicationType = q->ApplicationType;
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

} // namespace

void ParseUSAdminInfo(xmlNode* admin, TSubmissionInfo* submission) {
    if (!admin || !submission)
        return;
    for (const xmlNode* c = admin->children; c; c = c->next) {
        if (isNamed(c, "applicant-info"))
            readApplicantInfo(c, submission);
        else if (isNamed(c, "product-description"))
            readProductDescription(c, submission);
        else if (isNamed(c, "application-information"))
            readApplicationInformation(c, submission);
    }
}
