#pragma once
// Minimal INI document on libinih: read every section/key, set values, write back.

#include <QString>
#include <utility>
#include <vector>

class TIniFile final {
public:
    // Loads path; a missing file gives an empty document. Returns false when the file exists but cannot be parsed.
    bool Load(const QString& path);
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    bool Save(const QString& path, QString* error) const;
    bool HasKey(const QString& section, const QString& key) const;

private:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    std::vector<Entry> m_entries; // file order
};
