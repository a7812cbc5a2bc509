/*
 * ReadCells fetches two parts with ZipEntry, parses each from memory with network access disabled,
 * and uses Walk to visit every element in document order so that its lambdas can pick out si and c
 * elements. The shared strings are read first because cells of type s hold only an index into that
 * list. Each helper frees whatever libxml2 or libzip allocated before it returns. A missing
 * archive, part or parse gives empty results rather than an error.
 */
#pragma once
// Reads the cells of the first worksheet of an .xlsx workbook back, for tests of the spreadsheet
// exports: the zip container through libzip, the sheet and shared-string parts through libxml2.

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

namespace xlsxtest {

// One part of a zip container, or empty.
inline QByteArray ZipEntry(const QString& fileName, const char* entry) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t st;
    if (zip_stat(archive, entry, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(archive, entry, 0)) {
            // Sized from the entry's stat, then shrunk to what zip_fread actually delivered; a
            // negative read result becomes zero, which leaves the array empty.
            bytes.resize(qsizetype(st.size));
            bytes.resize(qsizetype(std::max<zip_int64_t>(0, zip_fread(f, bytes.data(), st.size))));
            zip_fclose(f);
        }
    }
    zip_close(archive);
    return bytes;
}

inline QString NodeName(const xmlNode* n) {
    return QString::fromUtf8(reinterpret_cast<const char*>(n->name));
}

// Text of every <t> below n, joined.
inline QString TextOf(const xmlNode* n) {
    QString text;
    // Only element children are examined; non-t elements are searched recursively, so text split
    // over several runs is concatenated in order.
    for (const xmlNode* c = n->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (NodeName(c) == QLatin1String("t")) {
            xmlChar* content = xmlNodeGetContent(c);
            text += QString::fromUtf8(reinterpret_cast<const char*>(content));
            xmlFree(content);
        } else {
            text += TextOf(c);
        }
    }
    return text;
}

template <typename F> void Walk(const xmlNode* n, const F& visit) {
    for (; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE)
            visit(n);
        // Recurses into the children of every node, element or not, so the visit order is
        // depth-first in document order.
        Walk(n->children, visit);
    }
}

inline QString Attr(const xmlNode* n, const char* name) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    const QString s = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
    xmlFree(v);
    return s;
}

// Cell reference ("B3") to text, for every cell of the first sheet that holds a value.
inline QMap<QString, QString> ReadCells(const QString& fileName) {
    QMap<QString, QString> cells;
    QStringList shared;
    const QByteArray sharedXml = ZipEntry(fileName, "xl/sharedStrings.xml");
    if (!sharedXml.isEmpty()) {
        if (xmlDoc* doc =
                xmlReadMemory(sharedXml.constData(), int(sharedXml.size()), nullptr, nullptr, XML_PARSE_NONET)) {
            Walk(xmlDocGetRootElement(doc), [&](const xmlNode* n) {
                if (NodeName(n) == QLatin1String("si"))
                    shared << TextOf(n);
            });
            xmlFreeDoc(doc);
        }
    }
    const QByteArray sheet = ZipEntry(fileName, "xl/worksheets/sheet1.xml");
    // A missing sheet gives empty bytes, the parse then fails and the map comes back empty.
    xmlDoc* doc = xmlReadMemory(sheet.constData(), int(sheet.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc)
        return cells;
    Walk(xmlDocGetRootElement(doc), [&](const xmlNode* n) {
        if (NodeName(n) != QLatin1String("c"))
            return;
        const QString type = Attr(n, "t");
        QString value;
        for (const xmlNode* c = n->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            // An inline string carries its text directly, with no lookup in the shared list.
            if (NodeName(c) == QLatin1String("is")) {
                value = TextOf(c);
            } else if (NodeName(c) == QLatin1String("v")) {
                xmlChar* content = xmlNodeGetContent(c);
                value = QString::fromUtf8(reinterpret_cast<const char*>(content));
                xmlFree(content);
                if (type == QLatin1String("s"))
                    value = shared.value(value.toInt());
            }
        }
        // Every c element is inserted, including one with neither v nor is, which gets empty text;
        // a repeated reference keeps the last value.
        cells.insert(Attr(n, "r"), value);
    });
    xmlFreeDoc(doc);
    return cells;
}

} // namespace xlsxtest
