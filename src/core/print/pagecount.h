#pragma once
// Page counts of the documents on the print list. PDF files are counted by poppler; a file poppler
// cannot read falls back to counting page objects in its raw text. Word files: ".docx" from the
// page count their document properties record, ".doc" through a LibreOffice conversion when
// LibreOffice is installed. Counting never fails: what cannot be counted reads as one page.

#include <QByteArray>
#include <QString>
#include <functional>

// Matches of "/Type\s*/Page[^s]" (case-insensitive) in raw PDF bytes; no match counts as 1.
int CountPdfPagesByPattern(const QByteArray& bytes);
// poppler's page count, or the pattern count when poppler cannot read the file.
int CountPdfPages(const QString& path);
// The "Pages" property of docProps/app.xml in a .docx; 1 when missing or unreadable.
int CountDocxPages(const QString& path);
// A .doc converted to PDF by officeProgram (LibreOffice) and counted; 1 without a converter or on
// failure. keepAlive runs now and then while the conversion runs.
int CountDocPages(const QString& path, const QString& officeProgram, const std::function<void()>& keepAlive = {});

// The "Pages" cell of a file: the count for .pdf, .doc and .docx (by lower-cased extension), empty
// for any other type and for anything that is not an existing regular file.
QString PageCountText(const QString& path, const QString& officeProgram, const std::function<void()>& keepAlive = {});
