// Office conversion without LibreOffice: the command line, finding the program, and the job run
// against small stand-in scripts that behave like a converter, a failing one and a hanging one.

#include "docs/officeconvert.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

// Lets gtest print QString values as text when an equality check fails.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

struct OfficeFixture : ::testing::Test {
    QTemporaryDir dir;

    // Creates missing parent folders first; executable adds owner read and execute permission so
    // the file can be launched as a program.
    QString Write(const QString& relative, const QByteArray& content, bool executable = false) {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ReadOwner);
        return path;
    }

    // Runs the job until it reports, at most `limitMs`; false when it never did.
    static bool Wait(TOfficeConvertJob& job, int limitMs, bool* ok) {
        // A local event loop lets the job's process signals arrive; the single-shot timer quits it
        // at the limit, so a job that never reports cannot hang the test.
        QEventLoop loop;
        bool finished = false;
        QObject::connect(&job, &TOfficeConvertJob::Finished, &loop, [&](bool result) {
            finished = true;
            *ok = result;
            loop.quit();
        });
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
        // finished is set only by the Finished signal, which tells a real report apart from the
        // timer quitting the loop.
        return finished;
    }
};

// A stand-in converter: records its arguments one per line, leaves a lock file beside its input
// as LibreOffice does, and writes "<name>.pdf" into the --outdir folder.
const QByteArray kFakeConverter = R"sh(#!/bin/sh
log="$(dirname "$0")/args.txt"
: > "$log"
for a in "$@"; do printf '%s\n' "$a" >> "$log"; done
out=""; in=""
while [ $# -gt 0 ]; do
  case "$1" in
    --outdir) out="$2"; shift ;;
    --convert-to) shift ;;
    -*) ;;
    *) in="$1" ;;
  esac
  shift
done
touch "$(dirname "$in")/.~lock.$(basename "$in")#"
base="$(basename "$in")"
printf '%%PDF-1.4 fake\n' > "$out/${base%.*}.pdf"
)sh";

// The input starts with a dash and holds a space and several dots, yet it must arrive as the last
// argument, unchanged; the second call shows a space in the profile folder percent-encoded in the
// file URL.
TEST(OfficeCommandLine, ArgumentsAndOutputName) {
    const QStringList args = OfficeConvertArguments(QStringLiteral("/data/in/-odd name.v2.docx"),
                                                    QStringLiteral("/tmp/job/out"), QStringLiteral("/tmp/job/profile"));
    const QStringList expected = {QStringLiteral("-env:UserInstallation=file:///tmp/job/profile"),
                                  QStringLiteral("--headless"),
                                  QStringLiteral("--nologo"),
                                  QStringLiteral("--nodefault"),
                                  QStringLiteral("--norestore"),
                                  QStringLiteral("--convert-to"),
                                  QStringLiteral("pdf"),
                                  QStringLiteral("--outdir"),
                                  QStringLiteral("/tmp/job/out"),
                                  QStringLiteral("/data/in/-odd name.v2.docx")};
    EXPECT_EQ(args, expected);
    EXPECT_EQ(OfficeConvertArguments(QStringLiteral("/a/b.xls"), QStringLiteral("/o"), QStringLiteral("/p w")).first(),
              QStringLiteral("-env:UserInstallation=file:///p%20w"));

    // Only the last suffix is replaced, so report.final.docx keeps report.final; a trailing slash
    // on the out folder and an upper-case suffix give the same shape.
    EXPECT_EQ(OfficeConvertedPdfPath(QStringLiteral("/x/report.final.docx"), QStringLiteral("/o")),
              QStringLiteral("/o/report.final.pdf"));
    EXPECT_EQ(OfficeConvertedPdfPath(QStringLiteral("/x/Sheet.XLSX"), QStringLiteral("/o/")),
              QStringLiteral("/o/Sheet.pdf"));
}

TEST_F(OfficeFixture, FindsSofficeBeforeLibreofficeAndOnlyExecutables) {
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    // A folder holding neither program gives an empty path.
    EXPECT_TRUE(FindOfficeConverter({empty}).isEmpty());

    // The soffice in folder a is not executable and is skipped, so the executable libreoffice in
    // folder b is returned.
    Write(QStringLiteral("a/soffice"), "not executable");
    const QString lo = Write(QStringLiteral("b/libreoffice"), "#!/bin/sh\n", true);
    EXPECT_EQ(FindOfficeConverter({dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b"))}), lo);

    const QString so = Write(QStringLiteral("c/soffice"), "#!/bin/sh\n", true);
    // Folder b, holding libreoffice, is searched first, yet the executable soffice in c wins.
    EXPECT_EQ(FindOfficeConverter({dir.filePath(QStringLiteral("b")), dir.filePath(QStringLiteral("c"))}), so);
}

TEST_F(OfficeFixture, NoConverterOrNoFileDoesNotStart) {
    const QString doc = Write(QStringLiteral("dossier/letter.docx"), "PK");
    TOfficeConvertJob job;
    // An empty program path means no converter: Start fails at once with a "not installed" error
    // and the Failed state.
    job.SetProgram(QString());
    bool emitted = false;
    QObject::connect(&job, &TOfficeConvertJob::Finished, [&] { emitted = true; });
    EXPECT_FALSE(job.Start(doc));
    EXPECT_TRUE(job.Error().contains(QStringLiteral("not installed"))) << job.Error().toStdString();
    EXPECT_EQ(job.State(), TOfficeConvertJob::TState::Failed);

    job.SetProgram(Write(QStringLiteral("bin/soffice"), kFakeConverter, true));
    EXPECT_FALSE(job.Start(dir.filePath(QStringLiteral("dossier/missing.docx"))));
    EXPECT_TRUE(job.Error().contains(QStringLiteral("does not exist"))) << job.Error().toStdString();
    // Processing events shows that a Start refused up front emits no Finished later.
    QCoreApplication::processEvents();
    EXPECT_FALSE(emitted);
}

TEST_F(OfficeFixture, ConvertsACopyAndLeavesTheDossierAlone) {
    // Spaces, parentheses and quotes in the name check that the path reaches the converter as one
    // argument.
    const QString doc = Write(QStringLiteral("dossier/my report (v2) 'final'.docx"), "PK fake docx");
    const QString program = Write(QStringLiteral("bin/soffice"), kFakeConverter, true);
    TOfficeConvertJob job;
    job.SetProgram(program);
    ASSERT_TRUE(job.Start(doc)) << job.Error().toStdString();
    EXPECT_TRUE(job.IsRunning());
    bool ok = false;
    ASSERT_TRUE(Wait(job, 10000, &ok));
    EXPECT_TRUE(ok) << job.Error().toStdString();
    EXPECT_EQ(job.State(), TOfficeConvertJob::TState::Succeeded);
    EXPECT_EQ(QFileInfo(job.PdfPath()).fileName(), QStringLiteral("my report (v2) 'final'.pdf"));
    // The PDF is written inside the job's own work folder, not beside the document.
    EXPECT_TRUE(job.PdfPath().startsWith(job.WorkFolder()));
    QFile pdf(job.PdfPath());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));

    // The converter saw exactly our argument list, the input being the copy in the work folder.
    QFile argsFile(dir.filePath(QStringLiteral("bin/args.txt")));
    ASSERT_TRUE(argsFile.open(QIODevice::ReadOnly));
    const QStringList received = QString::fromUtf8(argsFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString work = job.WorkFolder();
    // The converter's input is the copy under work/in, its output folder work/out and its profile
    // work/profile.
    EXPECT_EQ(received, OfficeConvertArguments(work + QStringLiteral("/in/my report (v2) 'final'.docx"),
                                               work + QStringLiteral("/out"), work + QStringLiteral("/profile")));
    // Hidden files are listed too, so a lock file beside the original would show here; the
    // script's lock file must have landed beside the work copy.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("dossier"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("my report (v2) 'final'.docx")});

    // The PDF lives as long as the job.
    const QString folder = job.WorkFolder();
    {
        // A second job on the same document gets its own work folder; when it is destroyed at the
        // closing brace, the first job's PDF must still exist.
        TOfficeConvertJob other;
        other.SetProgram(program);
        ASSERT_TRUE(other.Start(doc));
        bool otherOk = false;
        ASSERT_TRUE(Wait(other, 10000, &otherOk));
        EXPECT_NE(other.WorkFolder(), folder);
        EXPECT_TRUE(QFile::exists(other.PdfPath()));
    }
    EXPECT_TRUE(QFile::exists(job.PdfPath()));
}

TEST_F(OfficeFixture, FailuresTimeoutAndCancel) {
    const QString doc = Write(QStringLiteral("dossier/sheet.xlsx"), "PK");
    // Each case gives the converter script, the timeout, whether Cancel fires after 200 ms, and
    // the expected final state and error text.
    struct Case {
        const char* name;
        QByteArray script;
        int timeoutMs;
        bool cancel;
        TOfficeConvertJob::TState state;
        const char* message;
    };
    // The script's printed error reaches Error(); exit 0 without a PDF still fails; a 300 ms
    // timeout ends a 30 s sleep as TimedOut; Cancel after 200 ms ends it as Cancelled.
    const Case cases[] = {
        {"exit code", "#!/bin/sh\necho 'Error: source file could not be loaded'\nexit 1\n", 10000, false,
         TOfficeConvertJob::TState::Failed, "could not be loaded"},
        {"no pdf written", "#!/bin/sh\nexit 0\n", 10000, false, TOfficeConvertJob::TState::Failed,
         "could not convert sheet.xlsx"},
        {"hangs", "#!/bin/sh\nsleep 30\n", 300, false, TOfficeConvertJob::TState::TimedOut, "was stopped"},
        {"cancelled", "#!/bin/sh\nsleep 30\n", 10000, true, TOfficeConvertJob::TState::Cancelled, "cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOfficeConvertJob job;
        // Each round writes the same bin/soffice path, replacing the previous script.
        job.SetProgram(Write(QStringLiteral("bin/soffice"), c.script, true));
        job.SetTimeout(c.timeoutMs);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(job.Start(doc)) << job.Error().toStdString();
        if (c.cancel)
            QTimer::singleShot(200, &job, &TOfficeConvertJob::Cancel);
        bool ok = true;
        // Finishing under 8 s, far less than the script's 30 s sleep, shows the process was really
        // stopped.
        ASSERT_TRUE(Wait(job, 8000, &ok));
        EXPECT_FALSE(ok);
        EXPECT_LT(clock.elapsed(), 8000);
        EXPECT_EQ(job.State(), c.state);
        EXPECT_TRUE(job.Error().contains(QLatin1String(c.message))) << job.Error().toStdString();
        EXPECT_TRUE(job.PdfPath().isEmpty());
    }

    TOfficeConvertJob job;
    // A missing program still lets Start succeed; the failure comes later through Finished with a
    // "could not be started" error.
    job.SetProgram(dir.filePath(QStringLiteral("bin/no-such-program")));
    ASSERT_TRUE(job.Start(doc));
    bool ok = true;
    ASSERT_TRUE(Wait(job, 8000, &ok));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(job.Error().contains(QStringLiteral("could not be started"))) << job.Error().toStdString();
}

} // namespace
