#pragma once
// Product-information packages: zip archives holding "Pim.xml" and the files it refers to. They are
// unpacked into the user's data folder (never next to the archive) and shown through "Pim.xml".

#include <QString>
#include <QtGlobal>

struct TPimUnpackLimits {
    quint64 MaxTotalBytes = quint64(1) << 30; // uncompressed bytes of all entries
    quint64 MaxEntries = 10000;
    quint64 MaxEntryBytes = quint64(1) << 30;
    // An entry declaring more than this many bytes per compressed byte is refused (deflate's own
    // limit is about 1032).
    quint64 MaxRatio = 2000;
};

// The folder an archive unpacks into: a subfolder of pimsFolder named after the archive and its
// full path, so two archives never share a folder.
QString PimUnpackFolder(const QString& archive, const QString& pimsFolder);

// Unpacks archive into a fresh PimUnpackFolder (an earlier unpacking of the same archive is
// removed first). Entries that would land outside that folder (absolute names, "..", drive
// letters) refuse the whole archive; symbolic links are skipped; an archive beyond the limits,
// or an entry yielding more bytes than it declares, stops the unpacking. On any failure the
// folder is removed again.
// When the program folder has "system/pim/eu-pim-2-6.xsl" it is copied to
// "util/style/eu-pim-2-6.xsl" inside the folder so "Pim.xml" finds its style sheet.
// Returns true with *pimXml set to the unpacked "Pim.xml". Returns false with *error empty when
// the archive holds no "Pim.xml" (nothing to show, nothing to say), with *error set otherwise.
bool UnpackPimArchive(const QString& archive, const QString& pimsFolder, const QString& programFolder, QString* pimXml,
                      QString* error, const TPimUnpackLimits& limits = TPimUnpackLimits());
