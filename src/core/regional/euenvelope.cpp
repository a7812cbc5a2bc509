// EU envelopes of eu-regional.xml: one object per envelope element.

#include "regional/admintypes.h"
#include "regional/regionalparts.h"
#include "regional/regionalreaders.h"
#include "regional/xmlwalk.h"

using namespace regional;

namespace {

// Texts of the content-carrying children of n, in order.
void appendChildTexts(const xmlNode* n, QStringList& out) {
    // Appends without clearing, so the texts of several matching elements collect in one list.
    for (const xmlNode* c = n->children; c; c = c->next)
        if (isSignificant(c))
            out.append(text(c));
}

// An attribute overwrites its field only when it is present. A later number element replaces an
// earlier one, while tracking numbers from every tracking block accumulate.
void readSubmission(const xmlNode* c, TEuEnvelope& env) {
    if (hasAttr(c, "type"))
        env.SubmissionType = attr(c, "type");
    if (hasAttr(c, "mode"))
        env.SubmissionMode = attr(c, "mode");
    for (const xmlNode* d = c->children; d; d = d->next) {
        if (isNamed(d, "number"))
            env.SubmissionNumber = text(d);
        // Module 1 version 3 renamed the element; the numbers inside are the same kind.
        else if (isNamed(d, "tracking") || isNamed(d, "procedure-tracking"))
            appendChildTexts(d, env.TrackingNumbers);
    }
}

} // namespace

// Reads one envelope element into a new object, or returns null for a null node or a skipped
// common envelope. Single-valued fields keep the last matching child and list fields append every
// one. Non-element and unknown children are ignored.
std::unique_ptr<TEuEnvelope> ReadEUEnvelope(xmlNode* envelope, const QString& backboneDtdVersion) {
    if (!envelope)
        return nullptr;
    auto env = std::make_unique<TEuEnvelope>();
    if (hasAttr(envelope, "country")) {
        env->Country = attr(envelope, "country");
        // For backbone versions 1.4 and 2.0, a country of "common" in any letter case yields no
        // object, so ParseEUEnvelopes leaves that envelope out of the sequence. Other versions
        // keep it.
        if ((backboneDtdVersion == QLatin1String("1.4") || backboneDtdVersion == QLatin1String("2.0")) &&
            env->Country.toLower() == QLatin1String("common"))
            return nullptr;
    }
    for (const xmlNode* c = envelope->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (isNamed(c, "application"))
            appendChildTexts(c, env->ApplicationNumbers);
        else if (isNamed(c, "sequence"))
            env->SeqNumber = text(c);
        else if (isNamed(c, "applicant"))
            env->Applicant = text(c);
        else if (isNamed(c, "related-sequence"))
            env->RelatedSeqNumbers.append(text(c));
        else if (isNamed(c, "submission"))
            readSubmission(c, *env);
        else if (isNamed(c, "inn"))
            env->Inns.append(text(c));
        else if (isNamed(c, "procedure")) {
            if (hasAttr(c, "type"))
                env->ProcedureType = attr(c, "type");
        } else if (isNamed(c, "agency-name"))
            env->AgencyNames.append(text(c));
        else if (isNamed(c, "agency")) {
            if (hasAttr(c, "code"))
                env->AgencyCode = attr(c, "code");
        } else if (isNamed(c, "atc"))
            env->Atcs.append(text(c));
        else if (isNamed(c, "invented-name"))
            env->InventedNames.append(text(c));
        else if (isNamed(c, "submission-description"))
            env->SubmissionDesc = text(c);
    }
    return env;
}

// Each kept envelope is owned by EuEnvelopeList and also listed as a plain pointer in
// EnvelopeList. The sequence's number and type come from the last kept envelope, and its
// application number from the last one that lists any. DTDVersion must be set before this call.
void ParseEUEnvelopes(xmlNode* container, TSubmissionInfo* submission, TBackboneInfoManager& manager) {
    if (!container || !submission)
        return;
    // Set from the container's name before any envelope is read, even when no envelope is kept.
    manager.isCroatia = isNamed(container, "hr-envelope");
    submission->EnvelopeList.clear();
    for (xmlNode* c = container->children; c; c = c->next) {
        // Envelope children are matched by their lowercased name, so any letter case of "envelope"
        // is read.
        if (c->type != XML_ELEMENT_NODE || qx::name(c).toLower() != QLatin1String("envelope"))
            continue;
        std::unique_ptr<TEuEnvelope> env = ReadEUEnvelope(c, submission->DTDVersion);
        if (!env)
            continue;
        TEuEnvelope* e = env.get();
        submission->EuEnvelopeList.push_back(std::move(env));
        submission->EnvelopeList.push_back(e);
        if (!e->ApplicationNumbers.isEmpty())
            submission->ApplicationNumber = e->ApplicationNumbers.first();
        submission->SequenceNumber = e->SeqNumber;
        submission->SubmissionType = e->SubmissionType;
    }
}
