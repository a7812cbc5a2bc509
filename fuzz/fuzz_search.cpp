// The matching rules of the searches on texts made from the input: the search text against a
// candidate, a sequence's type code against a region's code and display lists, and a study's
// categories and file tags against the ticked values. Each answer is checked against what the
// rule promises, worked out here the plain way.

#include "fuzzsupport.h"
#include "search/searchcriteria.h"
#include "search/searchrules.h"
#include "stf/stftypes.h"

#include <cstdlib>
#include <vector>

namespace {


// Flips the case of ASCII letters only: other letters may change length when their case changes.
QString flipAsciiCase(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 'a' && u <= 'z')
            c = QChar(char16_t(u - 32));
        else if (u >= 'A' && u <= 'Z')
            c = QChar(char16_t(u + 32));
    }
    return out;
}

bool asciiEqualNoCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Init(argc, argv);
    return 0;
}

// The input is lines of text. Line 0 is the search text, line 1 a candidate; then a code, a
// display text, and pairs of lines (a code-list entry, its display text) up to a blank line;
// after it pairs (category name, value) of a study, a line "--", and pairs that are ticked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const QStringList lines = QString::fromUtf8(fuzz::Bytes(data, size)).split(QLatin1Char('\n'));
    const QString search = lines.value(0);
    const QString candidate = lines.value(1);

    // The search text is found in any text that holds it, whatever the case of its ASCII letters.
    FUZZ_CHECK(SearchTextMatches(search, search));
    FUZZ_CHECK(SearchTextMatches(search, candidate + search + candidate));
    FUZZ_CHECK(SearchTextMatches(flipAsciiCase(search), QStringLiteral("x") + search));
    FUZZ_CHECK(SearchTextMatches(QString(), candidate));
    FUZZ_CHECK(SearchTextMatches(search, candidate) == SearchTextMatches(search, flipAsciiCase(candidate)));

    // An empty text refuses the search; a blank-only one too.
    TTocSearchCriteria toc;
    toc.Text = search;
    FUZZ_CHECK((CheckTocCriteria(toc) == TSearchRefusal::EmptyText) == search.trimmed().isEmpty());

    // Type codes: a code matches a display text exactly when the first display equal to it (in any
    // case) has a code-list entry listing the code among its "|"-joined codes.
    const QString code = lines.value(2);
    const QString display = lines.value(3);
    QStringList codes, displays;
    qsizetype at = 4;
    for (; at + 1 < lines.size() && !lines.at(at).isEmpty(); at += 2) {
        codes << lines.at(at);
        displays << lines.at(at + 1);
    }
    if (at < lines.size() && lines.at(at).isEmpty())
        ++at;
    // A shorter code list leaves the last displays without an entry.
    if (!codes.isEmpty() && (size & 1))
        codes.removeLast();
    bool expected = false;
    for (qsizetype i = 0; i < displays.size(); ++i) {
        if (!asciiEqualNoCase(displays.at(i), display))
            continue;
        if (i < codes.size())
            for (const QString& one : codes.at(i).split(QLatin1Char('|')))
                if (asciiEqualNoCase(one.trimmed(), code.trimmed()))
                    expected = true;
        break;
    }
    FUZZ_CHECK(SubmissionTypeMatches(code, display, codes, displays) == expected);

    // Study categories and file tags: nothing ticked or everything ticked passes; otherwise one of
    // the study's pairs must be ticked (name and value exactly).
    std::vector<TSTFCategory> categories;
    TStudySearchCriteria criteria;
    bool ticked = false;
    for (; at + 1 < lines.size(); at += 2) {
        if (lines.at(at) == QLatin1String("--")) {
            ticked = true;
            --at;
            continue;
        }
        if (ticked)
            criteria.CheckedCategoryValues.emplace_back(lines.at(at), lines.at(at + 1));
        else
            categories.push_back(TSTFCategory{lines.at(at), QString(), lines.at(at + 1)});
    }
    criteria.AllCategoryValues = int(size % 5);
    bool anyTicked = false;
    for (const TSTFCategory& c : categories)
        for (const auto& [name, value] : criteria.CheckedCategoryValues)
            if (c.Name == name && c.Value == value)
                anyTicked = true;
    const int checked = int(criteria.CheckedCategoryValues.size());
    FUZZ_CHECK(CategoriesMatch(categories, criteria) == (checked == 0 || checked == criteria.AllCategoryValues || anyTicked));

    QStringList tags;
    for (const TSTFCategory& c : categories)
        tags << c.Name;
    for (const auto& [name, value] : criteria.CheckedCategoryValues)
        criteria.CheckedFileTags << value;
    criteria.AllFileTags = int(size % 3);
    bool tagTicked = false;
    for (const QString& t : tags)
        tagTicked = tagTicked || criteria.CheckedFileTags.contains(t);
    const int checkedTags = int(criteria.CheckedFileTags.size());
    FUZZ_CHECK(FileTagsMatch(tags, criteria) == (checkedTags == 0 || checkedTags == criteria.AllFileTags || tagTicked));
    return 0;
}
