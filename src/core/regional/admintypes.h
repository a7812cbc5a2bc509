#pragma once
// Administrative data of the regional backbones: one object tree per region, owned by the sequence.
// Field order is the order the metadata nodes show the fields in.

#include "model/model.h"

#include <QString>
#include <QStringList>
#include <libxml/tree.h>
#include <memory>
#include <vector>

struct TClassInfo; // regional/fieldtable.h

// Common base of every envelope so a sequence can list its envelopes region-neutrally.
struct TEnvelope {
    virtual ~TEnvelope() = default;
    // Field table of the envelope's own class, for the generic readers and the metadata walk.
    virtual const TClassInfo& ClassInfo() const = 0;
    // Country the envelope is for; empty for envelopes that carry none.
    virtual QString EnvelopeCountry() const { return {}; }
};

struct TUSSubmissionDate {
    QString DateFormat;
    QString DateValue;
};

struct TUSApplicantInfo {
    QString CompanyName;
    TUSSubmissionDate SubmissionDate;
};

struct TUSProd {
    QString ProdType;
    QString ProdName;
};

struct TUSProductDescription {
    QString ApplicationNumber;
    std::vector<std::unique_ptr<TUSProd>> ProdNames;
};

struct TUSSubmission {
    QString SubmissionType;
    QString SubmissionSubType; // regional 3.3 only: what the sequence does within its submission
    QString SequenceNumber;
    QStringList RelatedSequenceNumbers;
};

struct TUSApplicationInformation {
    QString ApplicationType;
    TUSSubmission Submission;
};

struct TUSAdmin {
    TUSApplicantInfo ApplicantInfo;
    TUSProductDescription ProductDescription;
    TUSApplicationInformation ApplicationInformation;
};

struct TEuEnvelope final : TEnvelope {
    const TClassInfo& ClassInfo() const override;
    QString EnvelopeCountry() const override { return Country; }

    QString Country;
    QStringList ApplicationNumbers;
    QString Applicant;
    QString AgencyCode;
    QStringList AgencyNames;
    QStringList Atcs;
    QString SubmissionType;
    QString ProcedureType;
    QStringList InventedNames;
    QStringList Inns;
    QString SeqNumber;
    QStringList RelatedSeqNumbers;
    QString SubmissionDesc;
    QStringList TrackingNumbers;
    QString SubmissionNumber;
    QString SubmissionMode;
};

struct TCAAdmin {
    QString Applicant;
    QString ProductName;
    QString DossierIdentifier;
    QString DossierType;
    QString SubmissionType;
    QString RegulatoryActivityLead;
    QString SequenceNumber;
    QString SequenceDescription;
    QStringList RelatedSequenceNumber;
    QString SubmissionDate;
};

struct TTWSubmission {
    QString CompanyName;
    QString SubmDate;
    QString ApplicationNum;
    std::vector<TProductName> ProductNameList;
    QString ApplicationType;
    QString SubmType;
    QString SupplementType;
    QString OtherType;
    QString SequenceNum;
    QStringList RelatedSeqNumList;

    // Reads the applicant-information blocks below h; writes no field of the sequence.
    void FromXML(xmlNode* h);
};

// Applicant block of a Taiwanese 2.0 envelope.
struct TTWApplicant {
    QString Name;
    QString CorporateCertificationAuthority;
    QStringList PhoneNumbers;
    QStringList EmailAddresses;
};

// One product of a Taiwanese 2.0 envelope: its name with its licence and application numbers.
struct TTWInventedName {
    QString Name;
    QStringList DrugPermitLicenses;
    QString PreAssignedApplicationNumber;
    QStringList Codes;
};

// The envelope of a Taiwanese 2.0 regional backbone (tw-envelope/envelope); codes as written.
struct TTWEnvelope final : TEnvelope {
    const TClassInfo& ClassInfo() const override;

    QString Identifier;
    QString SubmissionTier1;
    QString SubmissionTier2;
    QString SubmissionTier3;
    QString SubmissionTier4;
    QString SubmissionTier5;
    QString SubmissionObjective;
    QString SubmissionUnitType;
    TTWApplicant Applicant;
    QString ProcedureType;
    std::vector<std::unique_ptr<TTWInventedName>> InventedNames;
    QStringList Inns;
    QString SeqNumber;
    QStringList RelatedSeqNumbers;
    QString SubmissionDesc;

    // The tier codes that are present, from tier 1 to tier 5.
    QStringList SubmissionTiers() const;
};

struct TJPCommonName {
    QString SequenceNumber;
    QString GenericName;
};

struct TJPHeader {
    QString DocTitle;
    QString DocID;
    QString SubmissionNumber;
    QString BrandName;
    QString Applicant;
    QString SubmissionDate;
    QString SubmissionType;
    std::vector<std::unique_ptr<TJPCommonName>> CommonNameList;
    QString AdminCaption;
    QString SubmissionNumberCaption;
    QString BrandNameCaption;
    QString ApplicantCaption;
    QString SubmissionDateCaption;
    QString SubmissionTypeCaption;
    QString CommonNameCaption;
};

struct TGalenicName {
    QString Language;
    QString Name;
};

struct TGalenicForm {
    QString Name;
    QString SwissmedicNumber;
    QStringList GalenicNames;
    TGalenicName GalenicName;
};

struct TCHEnvelope final : TEnvelope {
    const TClassInfo& ClassInfo() const override;
    QString EnvelopeCountry() const override { return Country; }

    QString Country;
    QStringList ApplicationNumbers;
    QString SubmissionDesc;
    QStringList InventedNames;
    QString DmfNumber;
    QString PmfNumber;
    QStringList Inns;
    QString Applicant;
    QString DmfHolder;
    QString PmfHolder;
    QString Agency;
    QStringList SubmissionType;
    QString Paragraph13Ltp;
    QString Paragraph13Tpa;
    QString ECTDSequence;
    QStringList RelatedECTDSequences;
    std::vector<std::unique_ptr<TGalenicForm>> GalenicForms;
};

struct TGCEnvelope final : TEnvelope {
    const TClassInfo& ClassInfo() const override;
    QString EnvelopeCountry() const override { return Country; }

    QString Country;
    QStringList ApplicationNumbers;
    QString Applicant;
    QString AgencyCode;
    QString SubmissionType;
    QString ProcedureType;
    QStringList InventedNames;
    QString SequenceNumber;
    QString SubmissionDesc;
    QStringList Atcs;
    QStringList Inns;
    QStringList RelatedSequences;
    QString TrackingNumber;
};

struct TEfficacy {
    QString Desc;
    QString DataType;
};

struct TZASubmissionType {
    QString SubmissionType;
    std::vector<std::unique_ptr<TEfficacy>> Efficacies;
};

struct TMultipleApplication {
    QString ProprietaryNames;
    QString DateOfApplications;
};

struct TZAEnvelope final : TEnvelope {
    const TClassInfo& ClassInfo() const override;

    QStringList ApplicationNumbers;
    QString Applicant;
    QStringList ProprietaryNames;
    QStringList DosageForms;
    QStringList Inns;
    QString SequenceNumber;
    TZASubmissionType ZASubmissionType;
    QStringList RelatedSequences;
    std::vector<std::unique_ptr<TMultipleApplication>> MultipleApplications;
};
