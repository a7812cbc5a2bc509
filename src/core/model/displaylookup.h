#pragma once
// Code-to-display look-ups over the parallel lists of the program vocabulary, and the date
// normalisation the opening code needs.

#include <QString>

struct TSettings;
#include <QStringList>

// The display text of code: the entry of displays at the position of the code's first
// case-insensitive occurrence in codes; the code itself when it is not listed or displays is shorter.
QString LookupDisplayValue(const QStringList& codes, const QStringList& displays, const QString& code);
// Display text of a destination (country) code.
QString GetDestinationDisplay(const TSettings& settings, const QString& code);
// Name of a document language code.
QString GetLanguageDisplay(const TSettings& settings, const QString& code);
// Normalised submission date: "12-Jan-13" and "20130112" become "2013-01-12"; other texts with "-" stay.
QString getFormattedSubmissionDate(const QString& date);
