#include "docs/desktophandoff.h"

#include "app/langmodule.h"
#include "app/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <sys/stat.h>

namespace {

// Launchers, scripts, installers and executables of the common desktops and interpreters.
constexpr const char* kRunnable[] = {
    "desktop",     "sh",     "bash",       "zsh",  "csh",     "ksh",    "fish", "exe", "jar", "bat",      "cmd", "com",
    "py",          "pyw",    "pyc",        "pl",   "pm",      "rb",     "php",  "run", "bin", "appimage", "msi", "vbs",
    "vbe",         "js",     "jse",        "wsf",  "wsh",     "ps1",    "scr",  "pif", "lnk", "cpl",      "reg", "deb",
    "rpm",         "apk",    "flatpakref", "snap", "command", "action", "elf",  "out", "so",  "dll",      "hta", "url",
    "application", "gadget", "msp",        "lua",  "tcl",     "awk",    "jnlp", "xbe",
};

QString reasonText(const char* key, const char* fallback) {
    return LangStrOr(QLatin1String(key), QLatin1String(fallback));
}

// Content types the desktop starts rather than shows.
constexpr const char* kRunnableMimeTypes[] = {
    "application/x-executable",     "application/x-pie-executable",   "application/x-sharedlib",
    "application/x-shellscript",    "application/x-desktop",          "application/x-ms-dos-executable",
    "application/x-msdownload",     "application/x-ms-shortcut",      "application/x-msi",
    "application/vnd.microsoft.portable-executable",
};

// Whether the start of a file makes it a program, script or launcher whatever its name: a "#!"
// line, an ELF or DOS/Windows executable header, or a launcher's "[Desktop Entry]" group. The
// desktop looks at the content of a file without a telling name, so the name alone proves nothing.
bool hasRunnableContent(const QString& path) {
    QFile file(path);
    if (!OpenRegularFile(file))
        return true; // what cannot be looked at is not handed over either
    const QByteArray head = file.read(4096);
    if (head.startsWith("#!") || head.startsWith("\x7f" "ELF") || head.startsWith("MZ"))
        return true;
    QByteArray text = head;
    if (text.startsWith("\xef\xbb\xbf"))
        text.remove(0, 3);
    for (const QByteArray& line : text.split('\n'))
        if (line.trimmed() == "[Desktop Entry]")
            return true;
    file.close();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    for (const char* runnable : kRunnableMimeTypes)
        if (type.inherits(QLatin1String(runnable)))
            return true;
    return false;
}

} // namespace

bool HasRunnableExtension(const QString& fileName) {
    // The text after the last dot, a leading one included: the desktop matches "*.desktop" against
    // ".desktop" as well.
    const QString name = QFileInfo(fileName.trimmed()).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString suffix = name.mid(dot + 1).toLower();
    for (const char* e : kRunnable)
        if (suffix == QLatin1String(e))
            return true;
    return false;
}

THandOffDecision DecideDesktopHandOff(const QString& path, const QString& dossierFolder) {
    THandOffDecision d;
    d.Path = path;
    d.Folder = QFileInfo(path).absolutePath();
    const TFileCheck check = CheckRegularFile(path);
    if (!check.Ok) {
        d.Refusal = THandOffRefusal::NotRegularFile;
        d.Reason = reasonText("msg.link.reason.not.regular", "it is not a regular file");
        return d;
    }
    if (!LiesInsideFolder(path, dossierFolder)) {
        d.Refusal = THandOffRefusal::Outside;
        d.Reason = reasonText("msg.link.reason.outside", "it lies outside the opened submission");
        return d;
    }
    // The name that counts is the one the desktop sees after symlinks are followed as well.
    struct stat st {};
    const bool executableBit =
        ::stat(QFile::encodeName(path).constData(), &st) != 0 || (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    if (executableBit || HasRunnableExtension(path) || HasRunnableExtension(RealPath(path)) ||
        hasRunnableContent(path)) {
        d.Refusal = THandOffRefusal::Runnable;
        d.Reason = reasonText("msg.link.reason.runnable", "it is a program, script or launcher");
        return d;
    }
    d.Action = THandOffAction::OpenWithDesktop;
    return d;
}
