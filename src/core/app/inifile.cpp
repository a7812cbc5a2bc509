/*
 * Keeps an INI file as a flat list of section, key and value in file order, filled by libinih's
 * parser and written back through WriteFileAtomically. Lookups compare section and key without
 * regard to case and take the first match. WriteString updates that match or inserts a new entry
 * after the section's last key. Save writes a header each time the section changes.
 */
#include "app/inifile.h"

#include "app/safefile.h"
#include "app/writetarget.h"

#include <QFile>
#include <ini.h>

namespace {

// Called by the parser once for each entry; entries without a name are skipped, and returning
// nonzero lets parsing go on.
int onEntry(void* user, const char* section, const char* name, const char* value) {
    auto* entries = static_cast<std::vector<std::pair<std::pair<QString, QString>, QString>>*>(user);
    if (name)
        entries->push_back({{QString::fromUtf8(section), QString::fromUtf8(name)}, QString::fromUtf8(value)});
    return 1;
}

} // namespace

bool TIniFile::Load(const QString& path) {
    m_entries.clear();
    if (!QFile::exists(path))
        return true;
    // A null result is taken as a read failure, and Load then reports false with an empty
    // document.
    const QByteArray data = ReadRegularFile(path, kMaxSettingsFileBytes);
    if (data.isNull())
        return false;
    std::vector<std::pair<std::pair<QString, QString>, QString>> raw;
    // Entries gathered before a parse error are still copied, so a partly bad file keeps its
    // readable keys while Load returns false.
    const int rc = ini_parse_string(data.constData(), onEntry, &raw);
    for (auto& r : raw)
        m_entries.push_back({r.first.first, r.first.second, r.second});
    return rc == 0;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    for (const Entry& e : m_entries)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.value;
    return def;
}

bool TIniFile::HasKey(const QString& section, const QString& key) const {
    for (const Entry& e : m_entries)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    for (Entry& e : m_entries)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    // Keep sections together: insert after the last key of the same section.
    auto pos = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->section.compare(section, Qt::CaseInsensitive) == 0)
            pos = it + 1;
    m_entries.insert(pos, {section, key, value});
}

bool TIniFile::Save(const QString& path, QString* error) const {
    QByteArray out;
    QString current;
    bool first = true;
    for (const Entry& e : m_entries) {
        // Sections are compared exactly here, unlike in lookups, so a section spelled with
        // different case gets its own header.
        if (first || e.section != current) {
            if (!first)
                out += "\n";
            out += "[" + e.section.toUtf8() + "]\n";
            current = e.section;
            first = false;
        }
        out += e.key.toUtf8() + "=" + e.value.toUtf8() + "\n";
    }
    return WriteFileAtomically(path, out, error);
}
