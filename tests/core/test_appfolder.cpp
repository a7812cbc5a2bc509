// Where the program finds its data folder: build tree, installed prefix, a prefix moved elsewhere.

#include "app/folders.h"
#include "reader_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void touchLanguageFile(const QString& dataDir) {
    ASSERT_TRUE(QDir().mkpath(dataDir + QStringLiteral("/languages")));
    QFile f(dataDir + QStringLiteral("/languages/language_en.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<language/>");
}

} // namespace

TEST(AppFolder, OneRuleForEveryLayout) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString r = root.path();

    // Build tree / self-contained folder: data beside the executable wins over a share folder.
    touchLanguageFile(r + QStringLiteral("/build/bin"));
    touchLanguageFile(r + QStringLiteral("/build/share/quellon"));
    // Installed prefix, and the same layout unpacked somewhere else.
    touchLanguageFile(r + QStringLiteral("/usr/share/quellon"));
    QDir().mkpath(r + QStringLiteral("/usr/bin"));
    touchLanguageFile(r + QStringLiteral("/opt/moved/share/quellon"));
    QDir().mkpath(r + QStringLiteral("/opt/moved/bin"));
    // A share folder without the language file is not a data folder.
    QDir().mkpath(r + QStringLiteral("/half/bin"));
    QDir().mkpath(r + QStringLiteral("/half/share/quellon/system"));

    const struct {
        const char* exeDir;
        const char* expected;
    } cases[] = {
        {"/build/bin", "/build/bin/"},
        {"/build/bin/", "/build/bin/"},
        {"/usr/bin", "/usr/share/quellon/"},
        {"/opt/moved/bin", "/opt/moved/share/quellon/"},
        {"/half/bin", "/half/bin/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppFolderForExecutable(r + QLatin1String(c.exeDir)), r + QLatin1String(c.expected)) << c.exeDir;
}

// The command-line tool copied into a fresh prefix reads the data of that prefix and opens the sample.
TEST(AppFolder, RelocatedPrefixOpensTheSample) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString prefix = root.path() + QStringLiteral("/somewhere/else/usr");
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
    const QString cli = prefix + QStringLiteral("/bin/quellon-cli");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELLON_BIN_DIR "/quellon-cli"), cli));

    auto runInfo = [&](QString* out) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.path() + QStringLiteral("/xdg"));
        p.setProcessEnvironment(env);
        p.start(cli, {QStringLiteral("info"), QStringLiteral(QUELLON_SOURCE_DIR "/samples/eu-demo")});
        EXPECT_TRUE(p.waitForFinished(60000));
        *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };

    // Without a data folder anywhere near it, the tool refuses to run.
    QString out;
    EXPECT_EQ(runInfo(&out), 3) << qPrintable(out);
    EXPECT_TRUE(out.contains(QLatin1String("language_en.xml"))) << qPrintable(out);

    readertest::CopyTree(QStringLiteral(QUELLON_DATA_DIR), prefix + QStringLiteral("/share/quellon"));
    ASSERT_EQ(runInfo(&out), 0) << qPrintable(out);
    EXPECT_TRUE(out.contains(QLatin1String("0000"))) << qPrintable(out);
}
