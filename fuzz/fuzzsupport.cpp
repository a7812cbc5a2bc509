#include "fuzzsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace fuzz {

namespace {

std::unique_ptr<QTemporaryDir> g_scratch;
std::unique_ptr<QCoreApplication> g_app;
QString g_scratchPath;
int g_argc = 1;
char g_arg0[] = "fuzz";
char* g_argv[] = {g_arg0, nullptr};

void cleanUp() {
    g_app.reset();
    g_scratch.reset(); // removes the folder
}

} // namespace

void Init(int* argc, char*** argv) {
    if (g_app)
        return;
    // The folder is made before Qt reads any environment, so every path below it is private.
    g_scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quellon-fuzz-XXXXXX"));
    if (!g_scratch->isValid())
        std::abort();
    g_scratchPath = g_scratch->path() + QLatin1Char('/');
    QDir().mkpath(g_scratchPath + QStringLiteral("home"));
    QDir().mkpath(g_scratchPath + QStringLiteral("xdg"));
    qputenv("HOME", (g_scratchPath + QStringLiteral("home")).toUtf8());
    qputenv("XDG_DATA_HOME", (g_scratchPath + QStringLiteral("xdg")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (g_scratchPath + QStringLiteral("xdg")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Readers report through qWarning; millions of lines would only slow the run down.
    qputenv("QT_LOGGING_RULES", "*.warning=false;*.debug=false;*.info=false");
    // libFuzzer's own arguments are none of Qt's business; the real argv[0] still gives the
    // executable's folder, where the data folder sits.
    if (argc && argv && *argc > 0)
        g_argv[0] = (*argv)[0];
    g_app = std::make_unique<QCoreApplication>(g_argc, g_argv);
    std::atexit(cleanUp);
}

const QString& Scratch() {
    return g_scratchPath;
}

QString FreshFolder(const QString& name) {
    const QString path = g_scratchPath + name;
    QDir dir(path);
    if (dir.exists())
        dir.removeRecursively();
    QDir().mkpath(path);
    return path + QLatin1Char('/');
}

bool WriteFile(const QString& path, const QByteArray& data) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

std::pair<QByteArray, QByteArray> SplitInput(const QByteArray& input) {
    const QByteArray sep(kSeparator);
    const qsizetype at = input.indexOf(sep);
    if (at < 0)
        return {input, QByteArray()};
    QByteArray second = input.mid(at + sep.size());
    if (second.isNull())
        second = QByteArray("");
    return {input.left(at), second};
}

} // namespace fuzz
