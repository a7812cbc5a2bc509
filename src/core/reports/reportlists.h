#pragma once
// The rows of the list reports: regulatory activities, studies and sections with attributes.

#include "reports/listexport.h"
#include "stf/stftypes.h"

#include <vector>

class TDmParse;
class TVirtualNode;
class TVirtualTree;
struct TSettings;

// ---- Regulatory activities ----

struct TReguActListItem {
    QString actTitle;                       // the activity's submission identifier (its title without date and type)
    QStringList actSequenceList;            // the numbers of its sequences, ascending
    TSubmissionInfo* actSubmInfo = nullptr; // the lowest sequence, whose date and type describe it
};

// Every activity of the application, each once, in the order of their lowest sequences.
std::vector<TReguActListItem> BuildReguActList(const TApplicationInfo& app);
// An icon column, then "Submission ID", "Submission Type", "Submission Date" (as YYYY/MM/DD) and
// "Submission Unit(s)".
TListViewData ReguActListRows(const std::vector<TReguActListItem>& items);
// A date in the form YYYY-MM-DD (after the usual normalisation) shown as YYYY/MM/DD; other texts
// unchanged.
QString ActivityDateText(const QString& submissionDate);

// ---- Studies ----

struct TStudyListItem {
    QString StudyID;
    QString StudyTitle;
    QString StudyType; // "Nonclinical" or "Clinical"
    std::vector<TSTFCategory> Categories;
    QString FileName;          // the study tagging file
    TLeafInfo* Leaf = nullptr; // the backbone leaf pointing at it
};

// The studies of every sequence's study tagging files (Module 4 nonclinical, Module 5 clinical),
// read through their headers. A study listed again by a later sequence (a replaced file) appears
// once, with the newest file. Unreadable files are skipped. In the regions whose study view shows
// the section extensions (node-extension) of Modules 4 and 5, each such extension holding documents
// is listed once per title, with StudyID "node-extension" and its title.
std::vector<TStudyListItem> CollectStudies(TDmParse& parse);
// Whether a study passes the type boxes and, when text is not blank, whose ID, title or any
// category name, info-type or value contains the trimmed text (upper-cased comparison).
bool StudyMatches(const TStudyListItem& study, bool nonclinical, bool clinical, const QString& text);
// An icon column, "Study Type", "Study ID" (or idHeader when not empty) and "Title", for the given
// studies; each row's icon cell holds "0" for nonclinical and "1" for clinical.
TListViewData StudyListRows(const std::vector<const TStudyListItem*>& studies, const QString& idHeader = {});
// The study's node in the study view's outline: a study node of the same study ID whose versions
// include the study's leaf or file, else the first one of that ID; for a section extension, the
// extension's section node of that title. Hidden nodes are passed over; nullptr when there is none.
TVirtualNode* FindStudyListNode(const TVirtualTree& outline, const TStudyListItem& study);
// The studies list as HTML: bold header, the application number line, every column but the icon.
bool ExportStudyListToHtml(const QString& fileName, const TListViewData& list, const QString& caption,
                           QString* error = nullptr);

// ---- Section attributes ----

struct TSectionAttrGroup {
    QString SequenceNumber;
    std::vector<const TSectionInfo*> Sections;
};

// The sections of every sequence that carry attributes, in sequence order and, within a sequence,
// in backbone order.
std::vector<const TSectionInfo*> CollectAttributeSections(const TApplicationInfo& app);
// One group per distinct sequence number, in order of first occurrence; sections without a
// sequence are skipped.
std::vector<TSectionAttrGroup> GroupSectionAttributes(const std::vector<const TSectionInfo*>& sections);
// The node showing section in the sequences tree: under the section's sequence, the section
// reached through the same element names and attributes. Only the branch of that sequence is
// filled on the way (its nodes load lazily); other sequences and studies are passed over.
// nullptr when the tree does not show the section.
TVirtualNode* FindSequenceSectionNode(TVirtualTree& tree, const TSectionInfo* section);
// Name of a section in the list (useFriendly: the spreadsheet's form); a Japanese Module 1 section
// reads "1. " before its name.
QString SectionAttrText(const TSectionInfo& section, const QString& region, bool useFriendly = false);
// The proposed export name: application type (upper-cased), number and the window caption.
QString SectionAttrExportName(const std::vector<TSectionAttrGroup>& groups, const QString& windowCaption);
bool ExportSectionAttributesToHtml(const QString& fileName, const std::vector<TSectionAttrGroup>& groups,
                                   const QString& region, const QString& title, QString* error = nullptr);
// Column A only: the title, then per sequence its number and per section its name followed by its
// non-empty attribute values, one cell each.
bool ExportSectionAttributesToExcel(const QString& fileName, const std::vector<TSectionAttrGroup>& groups,
                                    const QString& region, const QString& title, QString* error = nullptr);
