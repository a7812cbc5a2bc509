#pragma once
// What a search looks for, as the search dialog collects it. An empty list of checked items means
// "no restriction", not "nothing matches": unticking everything switches a filter off.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

struct TSettings;

// A search of the table of contents: document titles and, optionally, section headings.
struct TTocSearchCriteria {
    QString Text; // as typed: a leading or trailing blank is part of what is looked for
    bool IncludeSections = false;
    bool IncludeReplaced = false; // also leaves that a later sequence replaced or deleted
    QStringList Modules;          // checked module codes "m1".."m5"; empty: any module
    QStringList SubmissionTypes;  // checked display texts of the region's submission types
    QStringList Sequences;        // checked sequence numbers; empty: any sequence
    QString Region;               // selects the submission-type tables
};

// A search of the study view: study numbers and titles.
struct TStudySearchCriteria {
    QString Text;
    bool NonClinical = true; // studies under module 4
    bool Clinical = true;    // studies under module 5
    // Checked category values as (category name, value), and how many values the tree offers.
    std::vector<std::pair<QString, QString>> CheckedCategoryValues;
    int AllCategoryValues = 0;
    // Checked document file tags (their values) and how many the list offers.
    QStringList CheckedFileTags;
    int AllFileTags = 0;
};

// The reasons a search does not start; the dialog shows the message key and keeps its page open.
enum class TSearchRefusal { None, EmptyText, NoClinicalOption };
// The text is checked first, so an empty study search reports the text even with no module ticked.
TSearchRefusal CheckTocCriteria(const TTocSearchCriteria& criteria);
TSearchRefusal CheckStudyCriteria(const TStudySearchCriteria& criteria);
// "msg.searchunit.input.searchstring" or "msg.searchunit.must.choose.clinical.option"; empty for None.
QString SearchRefusalKey(TSearchRefusal refusal);

// The submission-type code and display lists of a region (lower-case code such as "eu"); both
// empty for an unknown region.
std::pair<const QStringList*, const QStringList*> SubmissionTypeTables(const TSettings& settings,
                                                                       const QString& region);

class TApplicationInfo;
// The region whose submission types the dialog offers: that of the first sequence, "us" without one.
QString SearchRegion(const TApplicationInfo* application);
