#include "docs/desktophandoff.h"

#include "app/langmodule.h"
#include "app/safefile.h"

#include <QFile>
#include <QFileInfo>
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
    if (executableBit || HasRunnableExtension(path) || HasRunnableExtension(RealPath(path))) {
        d.Refusal = THandOffRefusal::Runnable;
        d.Reason = reasonText("msg.link.reason.runnable", "it is a program, script or launcher");
        return d;
    }
    d.Action = THandOffAction::OpenWithDesktop;
    return d;
}
