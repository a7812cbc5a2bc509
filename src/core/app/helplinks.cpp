/*
 * Turns configured web addresses into help targets and accepts only http or https addresses whose
 * host is not a reserved example or test name. ResolveHelpTargets validates the online help and
 * website addresses, derives the updates link from the website, and then picks the help target
 * from online help, the local file or the bundled pages, in that order.
 */
#include "app/helplinks.h"

#include "app/config.h"
#include "app/folders.h"
#include "app/settings.h"

#include <QFileInfo>

namespace {

// Names must match the whole host, while suffixes match with their leading dot, so "my.test" is
// refused but "mytest" is not.
bool isReservedHost(const QString& host) {
    static const char* const kNames[] = {"localhost", "example", "example.com", "example.net", "example.org"};
    static const char* const kSuffixes[] = {".example",     ".test",        ".invalid",    ".localhost",
                                            ".example.com", ".example.net", ".example.org"};
    for (const char* n : kNames)
        if (host == QLatin1String(n))
            return true;
    for (const char* s : kSuffixes)
        if (host.endsWith(QLatin1String(s)))
            return true;
    return false;
}

QUrl reachable(const QString& address) {
    return IsReachableWebAddress(address) ? QUrl(address.trimmed(), QUrl::StrictMode) : QUrl();
}

} // namespace

bool IsReachableWebAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // Trailing dots are dropped so that "example.com." matches like "example.com"; a host made
    // only of dots becomes empty and is refused.
    QString host = url.host().toLower();
    while (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    return !host.isEmpty() && !isReservedHost(host);
}

THelpTargets ResolveHelpTargets(const TConfigItem& cfg, const TSettings& settings, const QString& lang,
                                const QString& version) {
    THelpTargets t;
    t.OnlineHelp = reachable(settings.OnlineHelpURL);
    t.Website = reachable(settings.CompanyWebsite);
    if (!t.Website.isEmpty()) {
        t.Updates = t.Website;
        t.Updates.setPath(QStringLiteral("/updates/"));
        t.Updates.setQuery(QStringLiteral("ver=") + version);
        t.Updates.setFragment(QString());
    }
    if (cfg.UseOnlineHelp && !t.OnlineHelp.isEmpty())
        t.Help = t.OnlineHelp;
    else if (!cfg.LocalHelpFileName.isEmpty() && QFileInfo(cfg.LocalHelpFileName).isFile())
        t.Help = QUrl::fromLocalFile(cfg.LocalHelpFileName);
    else
        t.Help = QUrl::fromLocalFile(GetHelpFolder(lang) + QStringLiteral("index.html"));
    return t;
}
