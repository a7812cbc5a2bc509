/*
 * Test helpers for the dossier readers write and copy files under a temporary folder, run the
 * command-line tool with a time limit and build backbone and leaf XML as text. Reader wraps a
 * TDmParse and sets up the global language module for its lifetime. Leaves and TopSections then
 * read back what a parse produced, in model order.
 */
#pragma once
// Small dossiers written into a temporary folder, for the reader tests.

#include "app/config.h"
#include "app/xmlutil.h"
#include "app/langmodule.h"
#include "model/dmparse.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace readertest {

inline QString S(const char* s) { return QString::fromUtf8(s); }

// Writes text to root/relPath, creating the folders on the way.
inline void WriteFile(const QString& root, const QString& relPath, const QByteArray& text) {
    const QString path = root + QLatin1Char('/') + relPath;
    // ASSERT_* in a void helper returns only from the helper; the calling test goes on after a
    // failed write unless it checks HasFatalFailure().
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

// Copies every file below from to the same place below to.
inline void CopyTree(const QString& from, const QString& to) {
    // Only files are visited, so empty folders are not recreated; QFile::copy does not overwrite,
    // so an existing target fails the assertion.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + QLatin1Char('/') + QDir(from).relativeFilePath(src);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(dst).absolutePath())) << dst.toStdString();
        ASSERT_TRUE(QFile::copy(src, dst)) << dst.toStdString();
    }
}

// One run of the built quellon-cli.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline CliRun RunCli(const QStringList& args, int timeoutMs) {
    QProcess p;
    p.start(QStringLiteral(QUELLON_BIN_DIR "/quellon-cli"), args);
    CliRun r;
    // On timeout the process is killed and reaped, the failure recorded, and r returned with
    // exitCode -1 and empty output.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "quellon-cli " << args.join(QLatin1Char(' ')).toStdString() << " did not finish";
        return r;
    }
    // A crash also yields -1, so it never passes for a clean exit code 0.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// index.xml whose Module 1 pointer names regionalHref, followed by body (the other modules).
inline QByteArray IndexXml(const QByteArray& regionalHref, const QByteArray& body = {},
                           const QByteArray& rootAttrs = "dtd-version=\"3.2\"") {
    // body lands after Module 1 and before the closing root tag; with defaults the backbone holds
    // only the m1ptr leaf.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ectd:ectd xmlns:ectd=\"http://www.ich.org/ectd\" xmlns:xlink=\"http://www.w3c.org/1999/xlink\" " +
           rootAttrs +
           ">\n"
           "  <m1-administrative-information-and-prescribing-information>\n"
           "    <leaf ID=\"m1ptr\" operation=\"new\" checksum=\"c0ffee\" checksum-type=\"md5\" xlink:href=\"" +
           regionalHref +
           "\">\n"
           "      <title>Regional</title>\n"
           "    </leaf>\n"
           "  </m1-administrative-information-and-prescribing-information>\n" +
           body + "</ectd:ectd>\n";
}

inline QByteArray Leaf(const QByteArray& id, const QByteArray& href, const QByteArray& extraAttrs = {}) {
    // Every leaf gets the same fixed checksum and the title "Title <id>"; extraAttrs is pasted raw
    // inside the start tag.
    return "<leaf ID=\"" + id + "\" operation=\"new\" checksum=\"0123456789abcdef0123456789abcdef\" " +
           "checksum-type=\"md5\" xlink:href=\"" + href + "\" " + extraAttrs + "><title>Title " + id +
           "</title></leaf>\n";
}

// A parse module that reads without DTD validation unless a test asks for it, with the English texts.
struct Reader {
    TConfigItem Config;
    TDmParse Dm;
    // Config is declared before Dm, so it exists when Dm.Config points at it and is destroyed
    // after Dm.
    explicit Reader(bool validate = false) {
        Config.ShowWarningInfo = validate;
        Dm.Config = &Config;
        DmLang().SetSettings(&Dm.UserSettings);
        DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
    }
    // Otherwise the global language module would keep pointing into this Reader's freed settings.
    ~Reader() { DmLang().SetSettings(nullptr); }
    const TSubmissionInfo& Only() const {
        // The count check is non-fatal; the sequence at index 0 is returned after it.
        EXPECT_EQ(Dm.ApplicationInfo->GetSubmissionCount(), 1);
        return *Dm.ApplicationInfo->GetSubmissionByIndex(0);
    }
    // Non-blank entries of the open-warnings list.
    QStringList Warnings() const {
        QStringList out;
        // Only empty strings are dropped; an entry of spaces is kept.
        for (const QString& w : Dm.BrokenSubmissionsInfoList)
            if (!w.isEmpty())
                out << w;
        return out;
    }
};

inline QStringList Leaves(const TSubmissionInfo& q) {
    QStringList ids;
    for (const auto& r : q.ItemNodeInfoList)
        if (r->NodeType == ntLeaf)
            ids << r->LeafInfo->ID;
    return ids;
}

inline QStringList TopSections(const TSubmissionInfo& q) {
    QStringList tags;
    for (const TChildeCTDObj& c : q.SectionsList)
        tags << c.Section()->TagName;
    return tags;
}

} // namespace readertest
