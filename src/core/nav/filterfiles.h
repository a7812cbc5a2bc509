#pragma once
// The files behind the section filters: the per-region section filter settings (a default copy in
// the installation folder, the user's copy in the per-user folder) and the subject-matter presets.

#include "nav/filters.h"

#include <QString>
#include <QStringList>
#include <vector>

// One element of a section filter settings file: a module (top level) or a section below it.
struct TSectionFilterNode {
    QString Tag;       // the element name
    QString Title;     // attribute "title"
    bool Shown = true; // attribute "filtered" is not "0"
    std::vector<TSectionFilterNode> Children;
};

// File name of the region's settings; tw by the backbone encoding ("big5" gives the Chinese one).
QString GetSectionFilterSettingsFileName(const QString& region, const QString& backboneEncoding);
QString DefaultSectionFilterFile(const QString& fileName);
QString UserSectionFilterFile(const QString& fileName);

// The user's copy, copied from the default when missing. Returns the user's file, or empty when
// neither exists.
QString EnsureUserSectionFilterFile(const QString& fileName);
// Opening a dossier starts from the shipped defaults: the user's copy goes.
void ResetUserSectionFilterFile(const QString& fileName);

// Every element below the document element, at any depth, whose "filtered" is "0": its name.
// A missing or unreadable file gives an empty list (error filled when unreadable).
QStringList ReadHiddenSectionTags(const QString& path, QString* error = nullptr);
// The module elements with their sections; empty for a missing file or one without a root.
std::vector<TSectionFilterNode> ReadSectionFilterTree(const QString& path, QString* error = nullptr);
// Writes "filtered" ("1" shown, "0" hidden) on each element at the same position as its node.
bool WriteSectionFilterTree(const QString& path, const std::vector<TSectionFilterNode>& modules, QString* error);
// The names (trimmed, without duplicates) of every hidden node below the module nodes.
QStringList HiddenSectionTagsOf(const std::vector<TSectionFilterNode>& modules);

// "admin.xml", "CMC.xml", "nonclinical.xml", "clinical.xml"; empty for All.
QString SubjectMatterFileBaseName(TSubjectMatter preset);
// The preset's file for the region in the installation folder.
QString SubjectMatterFile(const QString& region, TSubjectMatter preset);
// The element names of all grandchildren of the root and below. A missing file gives nothing
// silently; a parse error is logged and gives nothing.
QStringList ReadSubjectMatterTags(const QString& path);
// Preset by its command-line or menu word (admin, quality, nonclinical, clinical, all).
bool ParseSubjectMatter(const QString& word, TSubjectMatter& preset);
