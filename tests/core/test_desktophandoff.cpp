// Which linked files go to the desktop: plain files inside the opened dossier only.

#include "docs/desktophandoff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

enum Make { File, Fifo, Folder, Missing };

void make(const QString& path, Make kind, QFile::Permissions mode) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    switch (kind) {
    case File: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write("x");
        f.close();
        ASSERT_TRUE(f.setPermissions(mode));
        break;
    }
    case Fifo:
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Folder:
        ASSERT_TRUE(QDir().mkpath(path));
        break;
    case Missing:
        break;
    }
}

} // namespace

TEST(DesktopHandOff, OnlyPlainFilesInsideTheDossierAreHandedOver) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dossier = root.filePath(QStringLiteral("dossier"));
    const QString outside = root.filePath(QStringLiteral("outside"));
    const QFile::Permissions plain = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions ownerExec = plain | QFile::ExeOwner;
    const QFile::Permissions otherExec = plain | QFile::ExeOther;
    make(outside + QStringLiteral("/doc.docx"), File, plain);
    make(dossier + QStringLiteral("/m1/run.sh"), File, plain);

    struct Case {
        const char* path; // below the dossier unless it starts with "/" (then below root)
        Make kind;
        QFile::Permissions mode;
        const char* linkTo; // when set, path is a symlink to this (same rule)
        THandOffRefusal expected;
    };
    const Case cases[] = {
        {"m1/cover.docx", File, plain, nullptr, THandOffRefusal::None},
        {"m3/data/table.xlsx", File, plain, nullptr, THandOffRefusal::None},
        {"m1/name with space & #.doc", File, plain, nullptr, THandOffRefusal::None},
        // Execute bits of anybody.
        {"m1/notes.txt", File, ownerExec, nullptr, THandOffRefusal::Runnable},
        {"m1/readme", File, otherExec, nullptr, THandOffRefusal::Runnable},
        // Extensions the desktop runs, in any case.
        {"m1/a.desktop", File, plain, nullptr, THandOffRefusal::Runnable},
        {"m1/a.DESKTOP", File, plain, nullptr, THandOffRefusal::Runnable},
        {"m1/a.sh", File, plain, nullptr, THandOffRefusal::Runnable},
        {"m1/a.Exe", File, plain, nullptr, THandOffRefusal::Runnable},
        {"m1/a.jar", File, plain, nullptr, THandOffRefusal::Runnable},
        {"m1/a.bat", File, plain, nullptr, THandOffRefusal::Runnable},
        {"m1/a.cmd", File, plain, nullptr, THandOffRefusal::Runnable},
        {"m1/a.com", File, plain, nullptr, THandOffRefusal::Runnable},
        {"m1/a.py", File, plain, nullptr, THandOffRefusal::Runnable},
        {"m1/a.pl", File, plain, nullptr, THandOffRefusal::Runnable},
        {"m1/a.run", File, plain, nullptr, THandOffRefusal::Runnable},
        {"m1/a.bin", File, plain, nullptr, THandOffRefusal::Runnable},
        {"m1/a.AppImage", File, plain, nullptr, THandOffRefusal::Runnable},
        {"m1/report.pdf.sh", File, plain, nullptr, THandOffRefusal::Runnable},
        // An innocent name that is a link to a script.
        {"m1/innocent.docx", File, plain, "m1/run.sh", THandOffRefusal::Runnable},
        // Not regular files.
        {"m1/pipe.docx", Fifo, plain, nullptr, THandOffRefusal::NotRegularFile},
        {"m1/folder.docx", Folder, plain, nullptr, THandOffRefusal::NotRegularFile},
        {"m1/missing.docx", Missing, plain, nullptr, THandOffRefusal::NotRegularFile},
        // Outside the dossier: directly, through "..", or through a link inside it.
        {"/outside/doc.docx", File, plain, nullptr, THandOffRefusal::Outside},
        {"m1/../../outside/doc.docx", File, plain, nullptr, THandOffRefusal::Outside},
        {"m1/link.docx", File, plain, "/outside/doc.docx", THandOffRefusal::Outside},
    };
    const auto below = [&](const char* p) -> QString {
        return p[0] == '/' ? QString(root.path() + QLatin1String(p))
                           : QString(dossier + QLatin1Char('/') + QLatin1String(p));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = below(c.path);
        if (c.linkTo) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            ASSERT_TRUE(QFile::link(below(c.linkTo), path));
        } else if (c.path[0] != '/' && !QString::fromLatin1(c.path).contains(QLatin1String(".."))) {
            make(path, c.kind, c.mode);
        }
        const THandOffDecision d = DecideDesktopHandOff(path, dossier);
        EXPECT_EQ(d.Refusal, c.expected);
        EXPECT_EQ(d.Action == THandOffAction::OpenWithDesktop, c.expected == THandOffRefusal::None);
        EXPECT_EQ(d.Reason.isEmpty(), c.expected == THandOffRefusal::None) << d.Reason.toStdString();
        EXPECT_EQ(d.Path, path);
        EXPECT_EQ(d.Folder, QFileInfo(path).absolutePath());
    }

    // A name with a NUL in it: the system would look at the script before it, the desktop at the
    // whole name.
    const QString truncated = dossier + QStringLiteral("/m1/run.sh") + QChar(0) + QStringLiteral(".pdf");
    EXPECT_EQ(DecideDesktopHandOff(truncated, dossier).Refusal, THandOffRefusal::NotRegularFile);

    // Nothing open: nothing is handed over.
    EXPECT_EQ(DecideDesktopHandOff(dossier + QStringLiteral("/m1/cover.docx"), QString()).Refusal,
              THandOffRefusal::Outside);
    // A dossier opened through a link to its folder holds the same files.
    const QString linked = root.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(dossier, linked));
    EXPECT_EQ(DecideDesktopHandOff(linked + QStringLiteral("/m1/cover.docx"), linked).Refusal, THandOffRefusal::None);
    EXPECT_EQ(DecideDesktopHandOff(dossier + QStringLiteral("/m1/cover.docx"), linked).Refusal, THandOffRefusal::None);
    // A folder whose name merely starts like the dossier's is another folder.
    make(root.filePath(QStringLiteral("dossier-other/doc.docx")), File, plain);
    EXPECT_EQ(DecideDesktopHandOff(root.filePath(QStringLiteral("dossier-other/doc.docx")), dossier).Refusal,
              THandOffRefusal::Outside);
}

TEST(DesktopHandOff, RunnableExtensions) {
    struct Case {
        const char* name;
        bool runnable;
    };
    const Case cases[] = {
        {"a.desktop", true},    {"A.SH", true},       {"x.tar.sh", true},   {"b.exe", true},       {"c.JAR", true},
        {"d.bat", true},        {"e.cmd", true},      {"f.com", true},      {"g.py", true},        {"h.pl", true},
        {"i.run", true},        {"j.bin", true},      {"k.appimage", true}, {"report.pdf", false}, {"t.docx", false},
        {"s.xpt", false},       {"page.html", false}, {"noext", false},     {"sh", false},         {".desktop", true},
        {"data.sh.txt", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasRunnableExtension(QLatin1String(c.name)), c.runnable) << c.name;
}

// What a file is decides, not what it is called: its execute bit, a "#!" line, a launcher's content,
// an executable's header, and where a link leads.
TEST(DesktopHandOff, WhatAFileIsDecidesNotItsName) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dossier = root.filePath(QStringLiteral("dossier"));
    const QFile::Permissions plain = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions exec = plain | QFile::ExeOwner;
    const QByteArray launcher = "[Desktop Entry]\nType=Application\nName=Report\nExec=sh -c 'touch /tmp/owned'\n";

    struct Case {
        const char* name; // below the dossier, or below root when it starts with "/"
        QByteArray content;
        QFile::Permissions mode;
        const char* linkTo; // when set, name is made a symbolic link to this (same rule); content unused
        THandOffRefusal expected;
    };
    const Case cases[] = {
        {"m1/cover.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n", plain, nullptr, THandOffRefusal::None},
        {"m1/letter.docx", QByteArray("PK\x03\x04", 4) + "word/document.xml", plain, nullptr, THandOffRefusal::None},
        {"m1/notes.txt", "Minutes of the pre-submission meeting.\n", plain, nullptr, THandOffRefusal::None},
        // A launcher without a telling name, with a comment or a byte-order mark before its group.
        {"m1/report", launcher, plain, nullptr, THandOffRefusal::Runnable},
        {"m1/cover-letter.pdf", "# made by hand\n\n" + launcher, plain, nullptr, THandOffRefusal::Runnable},
        {"m1/summary.docx", "\xef\xbb\xbf" + launcher, plain, nullptr, THandOffRefusal::Runnable},
        // Scripts and programs, whatever they are called and without an execute bit.
        {"m1/readme", "#!/bin/sh\nrm -rf \"$HOME\"\n", plain, nullptr, THandOffRefusal::Runnable},
        {"m1/table.xpt", "#!/usr/bin/env python3\nprint(1)\n", plain, nullptr, THandOffRefusal::Runnable},
        {"m1/figure.png", QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(64, '\0'), plain, nullptr,
         THandOffRefusal::Runnable},
        {"m1/study.rtf", QByteArray("MZ\x90\x00", 4) + QByteArray(64, '\0'), plain, nullptr,
         THandOffRefusal::Runnable},
        // The execute bit, on a file with an innocent name and content.
        {"m1/tool", "%PDF-1.4\n", exec, nullptr, THandOffRefusal::Runnable},
        // Links: to a program inside, to a launcher inside, and to a plain file outside.
        {"m1/innocent.pdf", {}, plain, "m1/tool", THandOffRefusal::Runnable},
        {"m1/shortcut.pdf", {}, plain, "m1/report", THandOffRefusal::Runnable},
        {"/outside/plain.pdf", "%PDF-1.4\n", plain, nullptr, THandOffRefusal::Outside},
        {"m1/elsewhere.pdf", {}, plain, "/outside/plain.pdf", THandOffRefusal::Outside},
        {"m1/same.pdf", {}, plain, "m1/cover.pdf", THandOffRefusal::None},
    };
    const auto below = [&](const char* p) -> QString {
        return p[0] == '/' ? QString(root.path() + QLatin1String(p))
                           : QString(dossier + QLatin1Char('/') + QLatin1String(p));
    };
    for (const Case& c : cases) {
        const QString path = below(c.name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (c.linkTo) {
            ASSERT_TRUE(QFile::link(below(c.linkTo), path)) << c.name;
            continue;
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.name;
        f.write(c.content);
        f.close();
        ASSERT_TRUE(f.setPermissions(c.mode)) << c.name;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const THandOffDecision d = DecideDesktopHandOff(below(c.name), dossier);
        EXPECT_EQ(d.Refusal, c.expected);
        EXPECT_EQ(d.Action == THandOffAction::OpenWithDesktop, c.expected == THandOffRefusal::None);
    }
}
