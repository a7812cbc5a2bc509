// Which valid-values file the study search uses, and the fall-backs when one cannot be read.

#include "app/folders.h"
#include "app/langmodule.h"
#include "app/log.h"
#include "model/dmparse.h"
#include "stf/stfreader.h"
#include "stf/validvalues.h"

#include <QFileInfo>

namespace {

const QString kStandardFile = QStringLiteral("STF-Valid-Values.xml");
const QString kOlderLayoutFile = QStringLiteral("STF-Valid-Values-1.0a.xml");
const QString kCategoryLayoutFile = QStringLiteral("STF-Valid-Values-3.3.xml");

// The standard file as the last resort; its own failure is only logged.
std::unique_ptr<TValidValueObject> readStandardFallback() {
    QString error;
    std::unique_ptr<TValidValueObject> object = ReadValidValueFile(GetSystemFolder() + kStandardFile, &error);
    if (!error.isEmpty())
        WriteLog(QStringLiteral("ParseValidValueObject raise exception: ") + error);
    return object;
}

} // namespace

std::unique_ptr<TValidValueObject> TDmParse::ParseValidValueObjectExt(const QString& fileName) {
    // Reads the given file directly: no error text is collected and no fall-back is tried.
    return ReadValidValueFile(fileName);
}

std::unique_ptr<TValidValueObject> TDmParse::ParseValidValueObject() {
    const QString folder = GetSystemFolder();
    // The older-layout file is used only when it exists; otherwise studies before 2.2 also get the
    // standard file.
    QString fileName = folder + kStandardFile;
    // Studies written in the older layout use the older tag vocabulary.
    if (IsSTFVersionBefore22(STFFileVersion) && QFileInfo::exists(folder + kOlderLayoutFile))
        fileName = folder + kOlderLayoutFile;
    QString error;
    std::unique_ptr<TValidValueObject> object = ReadValidValueFile(fileName, &error);
    // Success is judged by the error text alone. A root holding no content returns no object and
    // no error, so that null is returned without the fall-back.
    if (error.isEmpty())
        return object;
    WriteLog(QStringLiteral("ParseValidValueObject raise exception: ") + error);
    return readStandardFallback();
}

std::unique_ptr<TValidValueObject> TDmParse::ParseValidValueObject33() {
    QString error;
    // The category-layout file has no alternative of its own; on failure the standard file is read
    // instead, in the plain layout.
    std::unique_ptr<TValidValueObject> object = ReadValidValueFile33(GetSystemFolder() + kCategoryLayoutFile, &error);
    if (error.isEmpty())
        return object;
    WriteLog(DmLang().GetCommonStr(QStringLiteral("log.pvovalue.raise.exception")) + error);
    return readStandardFallback();
}

std::unique_ptr<TValidValueObject> TDmParse::ParseValidValueObjectForDossier() {
    // Any submission whose DTD version starts with "3.3" switches the whole dossier to the
    // category-layout file.
    return HasDTDVersion33(*ApplicationInfo) ? ParseValidValueObject33() : ParseValidValueObject();
}
