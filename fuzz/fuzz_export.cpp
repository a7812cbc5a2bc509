// The export writers of the report windows and the navigation trees, fed a table and a tree with
// texts from the input, written into a scratch folder (no dossier is open). Each file is read
// back: the HTML pages with libxml2's HTML parser, the workbooks unpacked with libzip and their
// sheet parsed as XML, the text files line by line. What comes back must be what went in: the
// same rows, the same cells in the same places, no markup made from a text.

#include "fuzzsupport.h"
#include "reports/listexport.h"
#include "reports/treeexport.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <cstdlib>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

namespace {


QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString textOf(xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

QString nameOf(const xmlNode* node) {
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name));
}

// A text as a page shows it, without its blanks and control characters: parsers drop some of
// those, turn others into blanks or replacement characters and run blanks together. Every other character must be there, in
// order.
QString shown(const QString& text) {
    QString kept;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u > 0x20 && !c.isSpace() && !(u >= 0x7F && u <= 0x9F) && u < 0xFFFD)
            kept += c;
    }
    return kept;
}

void elements(xmlNode* node, const char* name, std::vector<xmlNode*>& out) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, BAD_CAST name) == 0)
            out.push_back(n);
        elements(n->children, name, out);
    }
}

// Element names the writers use; a text that came out as markup would bring others.
void onlyKnownElements(xmlNode* node) {
    static const QStringList known = {QStringLiteral("html"), QStringLiteral("head"),   QStringLiteral("title"),
                                      QStringLiteral("style"), QStringLiteral("body"),  QStringLiteral("meta"),
                                      QStringLiteral("table"), QStringLiteral("tr"),    QStringLiteral("td"),
                                      QStringLiteral("a"),     QStringLiteral("div"),   QStringLiteral("p"),
                                      QStringLiteral("strong"), QStringLiteral("tbody")};
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) {
            const QString name = nameOf(n).toLower();
            bool heading = false;
            if (name.size() >= 2 && name.at(0) == QLatin1Char('h'))
                name.mid(1).toInt(&heading);
            FUZZ_CHECK(heading || known.contains(name));
        }
        onlyKnownElements(n->children);
    }
}

using HtmlDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

HtmlDoc parseHtml(const QString& path) {
    const QByteArray bytes = contentOf(path);
    FUZZ_CHECK(bytes.startsWith("\xef\xbb\xbf"));
    HtmlDoc doc(htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                               HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
                &xmlFreeDoc);
    FUZZ_CHECK(doc != nullptr);
    onlyKnownElements(xmlDocGetRootElement(doc.get()));
    return doc;
}

// The lines of a text export: UTF-8 with a byte-order mark, CR LF after every line.
QStringList textLines(const QString& path) {
    const QByteArray bytes = contentOf(path);
    FUZZ_CHECK(bytes.startsWith("\xef\xbb\xbf") && bytes.endsWith("\r\n"));
    // Any line break counts: a CR or LF alone starts a new line in an editor as well.
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    lines.removeLast();
    return lines;
}

QString cellName(int row, int column) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QLatin1Char(char('A' + (c - 1) % 26)));
    return letters + QString::number(row + 1);
}

// The cells of the first sheet of a workbook by name ("B3"), read with libzip and libxml2. The
// sheet must be well-formed XML.
QHash<QString, QString> sheetCells(const QString& path) {
    int err = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    FUZZ_CHECK(archive != nullptr);
    auto readEntry = [&](const char* name) {
        QByteArray bytes;
        zip_stat_t st;
        if (zip_stat(archive, name, 0, &st) != 0)
            return bytes;
        zip_file_t* f = zip_fopen(archive, name, 0);
        FUZZ_CHECK(f != nullptr);
        bytes.resize(qsizetype(st.size));
        FUZZ_CHECK(zip_fread(f, bytes.data(), st.size) == zip_int64_t(st.size));
        zip_fclose(f);
        return bytes;
    };
    const QByteArray sheet = readEntry("xl/worksheets/sheet1.xml");
    const QByteArray shared = readEntry("xl/sharedStrings.xml");
    zip_close(archive);
    FUZZ_CHECK(!sheet.isEmpty());
    auto parse = [](const QByteArray& xml) {
        return HtmlDoc(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                       &xmlFreeDoc);
    };
    QStringList strings;
    if (!shared.isEmpty()) {
        HtmlDoc doc = parse(shared);
        FUZZ_CHECK(doc != nullptr);
        std::vector<xmlNode*> si;
        elements(xmlDocGetRootElement(doc.get()), "si", si);
        for (xmlNode* n : si)
            strings << textOf(n);
    }
    HtmlDoc doc = parse(sheet);
    FUZZ_CHECK(doc != nullptr);
    std::vector<xmlNode*> cells;
    elements(xmlDocGetRootElement(doc.get()), "c", cells);
    QHash<QString, QString> out;
    for (xmlNode* c : cells) {
        xmlChar* r = xmlGetProp(c, BAD_CAST "r");
        xmlChar* t = xmlGetProp(c, BAD_CAST "t");
        const QString ref = QString::fromUtf8(reinterpret_cast<const char*>(r));
        const QString type = QString::fromUtf8(reinterpret_cast<const char*>(t));
        xmlFree(r);
        xmlFree(t);
        FUZZ_CHECK(!out.contains(ref));
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int at = textOf(c).trimmed().toInt(&ok);
            FUZZ_CHECK(ok && at >= 0 && at < strings.size());
            out.insert(ref, strings.at(at));
        } else {
            out.insert(ref, textOf(c));
        }
    }
    return out;
}

// What a sheet cell shows of a text. libxlsxwriter writes control characters as "_xHHHH_"; a text
// holding such an escape or a CR is only checked for being there.
bool comparable(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            return false;
    return !text.contains(QLatin1String("_x"), Qt::CaseInsensitive);
}

void checkSheet(const QHash<QString, QString>& sheet, const std::vector<QStringList>& expected) {
    int cells = 0;
    for (size_t r = 0; r < expected.size(); ++r)
        for (int c = 0; c < expected[r].size(); ++c) {
            const QString& value = expected[r].at(c);
            if (value.isEmpty())
                continue;
            ++cells;
            const QString name = cellName(int(r), c);
            FUZZ_CHECK(sheet.contains(name));
            if (comparable(value))
                FUZZ_CHECK(sheet.value(name) == FitSpreadsheetCell(value));
        }
    FUZZ_CHECK(sheet.size() == cells);
}

QList<QByteArray> fields(const QByteArray& line) {
    return line.split('\x1f');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Init(argc, argv);
    return 0;
}

// The input: records separated by 0x1E, fields by 0x1F. The first record is the title, the second
// the column captions (a blank caption makes an icon column), every further one a row. The same
// records make a tree: the captions are the ancestors, each row's first field its text (one
// level deeper for every leading '>'), its second field a file location.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384)
        return 0;
    const QList<QByteArray> records = fuzz::Bytes(data, size).split('\x1e');
    const QString title = QString::fromUtf8(records.value(0));
    TListViewData list;
    for (const QByteArray& caption : fields(records.value(1)).mid(0, 12))
        list.Columns << QString::fromUtf8(caption);
    for (const QByteArray& record : records.mid(2, 64)) {
        TListViewData::TRow row;
        const QList<QByteArray> cells = fields(record);
        row.Caption = QString::fromUtf8(cells.value(0));
        for (const QByteArray& cell : cells.mid(1, 16))
            row.SubItems << QString::fromUtf8(cell);
        list.Rows.push_back(row);
    }
    const QString folder = fuzz::FreshFolder(QStringLiteral("export"));
    QString error;

    // The table as a page: a heading row, the captions, one row per list row, one cell per
    // column that is no icon column, each showing its text.
    QList<int> shownColumns;
    for (int c = 0; c < list.Columns.size(); ++c)
        if (!list.IsIconColumn(c))
            shownColumns << c;
    FUZZ_CHECK(ExportListViewToHtml(folder + QStringLiteral("list.html"), list, title, &error));
    {
        HtmlDoc doc = parseHtml(folder + QStringLiteral("list.html"));
        std::vector<xmlNode*> rows;
        elements(xmlDocGetRootElement(doc.get()), "tr", rows);
        FUZZ_CHECK(rows.size() == list.Rows.size() + 2);
        for (size_t r = 0; r < list.Rows.size(); ++r) {
            std::vector<xmlNode*> cells;
            elements(rows[r + 2]->children, "td", cells);
            FUZZ_CHECK(cells.size() == size_t(shownColumns.size()));
            for (int i = 0; i < shownColumns.size(); ++i)
                FUZZ_CHECK(shown(textOf(cells[size_t(i)])) == shown(TListViewData::Cell(list.Rows[r], shownColumns[i])));
        }
    }

    // As text: a blank line, the title, a blank line, the captions, one line per row, a blank line.
    // Texts with line breaks would add lines of their own.
    FUZZ_CHECK(ExportListViewToText(folder + QStringLiteral("list.txt"), list, title, &error));
    {
        const QStringList lines = textLines(folder + QStringLiteral("list.txt"));
        FUZZ_CHECK(lines.size() == 5 + qsizetype(list.Rows.size()));
        for (size_t r = 0; r < list.Rows.size(); ++r)
            FUZZ_CHECK(lines.at(4 + qsizetype(r)).startsWith(OneLineText(list.Rows[r].Caption)));
    }

    // As a workbook: the title in A1, the captions from B2, every row from B3 on.
    FUZZ_CHECK(ExportListViewToExcel(folder + QStringLiteral("list.xlsx"), list, title, &error));
    {
        std::vector<QStringList> expected = {{title}};
        QStringList header = {QString()};
        for (int c : shownColumns)
            header << list.Columns.at(c);
        expected.push_back(header);
        for (const TListViewData::TRow& row : list.Rows) {
            QStringList line = {QString()};
            for (int c : shownColumns)
                line << TListViewData::Cell(row, c);
            expected.push_back(line);
        }
        checkSheet(sheetCells(folder + QStringLiteral("list.xlsx")), expected);
    }

    // The tree.
    TTreeExport tree;
    tree.AppCaption = title;
    tree.Ancestors = list.Columns;
    tree.OwnText = list.Columns.value(0);
    tree.HasOwnLine = (size & 1) != 0;
    tree.OwnInSpreadsheet = (size & 2) != 0;
    for (const TListViewData::TRow& row : list.Rows) {
        TTreeExportRow line;
        QString text = row.Caption;
        while (text.startsWith(QLatin1Char('>')) && line.Depth < 12) {
            text.remove(0, 1);
            ++line.Depth;
        }
        line.Text = text;
        line.FileLocation = row.SubItems.value(0);
        tree.Rows.push_back(line);
    }
    FUZZ_CHECK(ExportTreeToFile(folder + QStringLiteral("tree.html"), tree, &error));
    {
        // One block per ancestor, the start node and every row, each showing its text; rows with
        // a file link to it.
        HtmlDoc doc = parseHtml(folder + QStringLiteral("tree.html"));
        std::vector<xmlNode*> blocks;
        elements(xmlDocGetRootElement(doc.get()), "div", blocks);
        const size_t head = size_t(tree.Ancestors.size()) + (tree.HasOwnLine ? 1 : 0);
        FUZZ_CHECK(blocks.size() == head + tree.Rows.size());
        for (size_t r = 0; r < tree.Rows.size(); ++r) {
            xmlNode* block = blocks[head + r];
            FUZZ_CHECK(shown(textOf(block)) == shown(tree.Rows[r].Text));
            std::vector<xmlNode*> links;
            elements(block->children, "a", links);
            FUZZ_CHECK(links.size() == (tree.Rows[r].FileLocation.isEmpty() ? 0u : 1u));
        }
    }
    FUZZ_CHECK(ExportTreeToFile(folder + QStringLiteral("tree.txt"), tree, &error));
    {
        const QStringList lines = textLines(folder + QStringLiteral("tree.txt"));
        FUZZ_CHECK(lines.size() == 4 + tree.Ancestors.size() + (tree.HasOwnLine ? 1 : 0) + qsizetype(tree.Rows.size()));
    }
    FUZZ_CHECK(ExportTreeToFile(folder + QStringLiteral("tree.xlsx"), tree, &error));
    {
        std::vector<QStringList> expected = {{title}};
        for (const QString& a : tree.Ancestors)
            expected.push_back({a});
        if (tree.OwnInSpreadsheet)
            expected.push_back({tree.OwnText});
        for (const TTreeExportRow& row : tree.Rows)
            expected.push_back({row.Text});
        checkSheet(sheetCells(folder + QStringLiteral("tree.xlsx")), expected);
    }
    return 0;
}
