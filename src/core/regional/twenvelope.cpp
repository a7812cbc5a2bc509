// The envelope of Taiwanese 2.0 regional backbones (root tw:tw-backbone, container tw-envelope).
// The older doh:doh header is read by TTWSubmission::FromXML.

#include "regional/admintypes.h"
#include "regional/regionalparts.h"
#include "regional/regionalreaders.h"
#include "regional/xmlwalk.h"

using namespace regional;

namespace {

// The objective is set only when the attribute is there. Each "type" child sets just the tiers it
// carries, so with two type elements a tier missing from the second keeps the first one's value.
void readSubmission(const xmlNode* c, TTWEnvelope& env) {
    if (hasAttr(c, "objective"))
        env.SubmissionObjective = attr(c, "objective");
    for (const xmlNode* d = c->children; d; d = d->next) {
        if (!isNamed(d, "type"))
            continue;
        // The two arrays pair by index: tiers[i] takes the attribute names[i].
        QString* tiers[] = {&env.SubmissionTier1, &env.SubmissionTier2, &env.SubmissionTier3, &env.SubmissionTier4,
                            &env.SubmissionTier5};
        const char* names[] = {"tier1", "tier2", "tier3", "tier4", "tier5"};
        for (int i = 0; i < 5; ++i)
            if (hasAttr(d, names[i]))
                *tiers[i] = attr(d, names[i]);
    }
}

// The name and the certification authority are overwritten by a repeated element, while phone
// numbers and e-mail addresses collect in document order.
void readApplicant(const xmlNode* c, TTWApplicant& applicant) {
    for (const xmlNode* d = c->children; d; d = d->next) {
        if (isNamed(d, "name"))
            applicant.Name = text(d);
        else if (isNamed(d, "corporate-certification-authority"))
            applicant.CorporateCertificationAuthority = text(d);
        else if (isNamed(d, "phone-number"))
            applicant.PhoneNumbers.append(text(d));
        else if (isNamed(d, "email-address"))
            applicant.EmailAddresses.append(text(d));
    }
}

// Each call returns a new object that the envelope takes over; the lists collect every occurrence,
// and a repeated name or number keeps the last one.
std::unique_ptr<TTWInventedName> readInventedName(const xmlNode* c) {
    auto name = std::make_unique<TTWInventedName>();
    for (const xmlNode* d = c->children; d; d = d->next) {
        if (isNamed(d, "name"))
            name->Name = text(d);
        else if (isNamed(d, "drug-permit-license"))
            name->DrugPermitLicenses.append(text(d));
        else if (isNamed(d, "pre-assigned-application-number"))
            name->PreAssignedApplicationNumber = text(d);
        else if (isNamed(d, "code"))
            name->Codes.append(text(d));
    }
    return name;
}

// The older header object still feeds the views that predate the 2.0 layout (application caption,
// drug names, information bar), so it gets the envelope's matching values.
void fillTWSubmission(const TTWEnvelope& e, TTWSubmission& tw) {
    // The envelope's second tier becomes the application type and its objective the submission
    // type.
    tw.CompanyName = e.Applicant.Name;
    tw.ApplicationType = e.SubmissionTier2;
    tw.SubmType = e.SubmissionObjective;
    tw.RelatedSeqNumList = e.RelatedSeqNumbers;
    // Clearing first makes the list hold only this envelope's names, so with several envelopes the
    // last call decides; the product type stays empty because the envelope has none.
    tw.ProductNameList.clear();
    for (const auto& n : e.InventedNames)
        tw.ProductNameList.push_back({n->Name, QString()});
}

} // namespace

// Tiers are kept in tier order and blank ones are dropped, but the kept values stay untrimmed:
// tier1 "A", tier2 " ", tier3 "C" gives ["A", "C"].
QStringList TTWEnvelope::SubmissionTiers() const {
    QStringList tiers;
    for (const QString* t : {&SubmissionTier1, &SubmissionTier2, &SubmissionTier3, &SubmissionTier4, &SubmissionTier5})
        if (!t->trimmed().isEmpty())
            tiers.append(*t);
    return tiers;
}

// Unknown children are ignored, and single-valued elements that repeat keep the last value.
std::unique_ptr<TTWEnvelope> ReadTWEnvelope(xmlNode* envelope) {
    if (!envelope)
        return nullptr;
    auto env = std::make_unique<TTWEnvelope>();
    for (const xmlNode* c = envelope->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (isNamed(c, "identifier")) {
            env->Identifier = text(c);
        } else if (isNamed(c, "submission")) {
            readSubmission(c, *env);
        } else if (isNamed(c, "submission-unit")) {
            if (hasAttr(c, "type"))
                env->SubmissionUnitType = attr(c, "type");
        } else if (isNamed(c, "applicant")) {
            readApplicant(c, env->Applicant);
        } else if (isNamed(c, "procedure")) {
            // The agency's DTD fixes the value; a file read without its DTD may leave it out.
            env->ProcedureType = hasAttr(c, "type") ? attr(c, "type") : QStringLiteral("national");
        } else if (isNamed(c, "invented-name")) {
            // Each invented-name element adds a separately owned entry, even when the name
            // repeats.
            env->InventedNames.push_back(readInventedName(c));
        } else if (isNamed(c, "inn")) {
            env->Inns.append(text(c));
        } else if (isNamed(c, "sequence")) {
            env->SeqNumber = text(c);
        } else if (isNamed(c, "related-sequence")) {
            env->RelatedSeqNumbers.append(text(c));
        } else if (isNamed(c, "submission-description")) {
            env->SubmissionDesc = text(c);
        }
    }
    return env;
}

// Only children named "envelope", in any letter case, are read. Each one is owned by
// TWEnvelopeList, and EnvelopeList holds a raw pointer to the same object.
void ParseTWEnvelopes(xmlNode* container, TSubmissionInfo* q) {
    if (!container || !q)
        return;
    q->EnvelopeList.clear();
    for (xmlNode* c = container->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || qx::name(c).toLower() != QLatin1String("envelope"))
            continue;
        std::unique_ptr<TTWEnvelope> env = ReadTWEnvelope(c);
        // The pointer is taken before the move; moving the unique_ptr does not move the envelope,
        // so e stays valid.
        TTWEnvelope* e = env.get();
        q->TWEnvelopeList.push_back(std::move(env));
        q->EnvelopeList.push_back(e);

        // Within an envelope the first invented name with a non-blank pre-assigned number wins,
        // and a later envelope with one overwrites it.
        for (const auto& name : e->InventedNames) {
            if (!name->PreAssignedApplicationNumber.trimmed().isEmpty()) {
                q->ApplicationNumber = name->PreAssignedApplicationNumber.trimmed();
                break;
            }
        }
        // A sequence element is required; without one the folder name keeps numbering the sequence
        // rather than leaving it without a number.
        if (!e->SeqNumber.trimmed().isEmpty())
            q->SequenceNumber = e->SeqNumber.trimmed();
        // These fields are copied for every envelope without checks, so the last envelope decides,
        // even when its values are blank.
        q->SubmissionType = e->SubmissionObjective;
        q->ApplicationType = e->SubmissionTier2;
        q->Applicant = e->Applicant.Name;
        q->CompanyName = e->Applicant.Name;
        q->SubmissionIdentifier = e->Identifier;
        q->SequenceDescription = e->SubmissionDesc;
        q->RelatedSeqNumberList = e->RelatedSeqNumbers;
        // q->TWSubmInfo must point at an object, because it is dereferenced without a check.
        fillTWSubmission(*e, *q->TWSubmInfo);
    }
}
