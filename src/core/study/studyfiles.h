#pragma once
// The list of a study's tagging files that the study frame shows: every study tagging file leaf of
// every sequence whose file names the same study.

#include <QString>
#include <vector>

class TDmParse;
class TLeafInfo;

struct TStudyFileRow {
    TLeafInfo* Leaf = nullptr; // a leaf of the model
    QString SequenceId;        // "0001/leaf-id", or for a Module 1 file "0001-href"
    QString Title;
    QString Operation;
    QString Path;
    QString Status;
    int StatusImage = -1; // -1: none
};

struct TStudyFileList {
    std::vector<TStudyFileRow> Rows;
    // The first column names the sequence and the link (a Module 1 file of the first sequence is listed).
    bool LinkCaption = false;
};

// Sequences oldest first, each in reading order. Files that cannot be read are skipped (and listed
// by the parse module as unreadable).
TStudyFileList BuildStudyFileList(TDmParse& parse, const QString& studyId);
