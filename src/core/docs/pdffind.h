#pragma once
// Matches of a text search over a PDF as the background search reports them page by page, and
// the way from one match to the next.

#include <QList>
#include <QRectF>
#include <map>
#include <optional>
#include <vector>

struct TPdfMatch {
    int Page = -1;
    int Index = -1; // among the matches of the page, in the page's reading order

    bool operator==(const TPdfMatch&) const = default;
};

class TPdfFindResults {
public:
    void Reset(int pageCount);
    void AddPage(int page, QList<QRectF> rects); // rects in points; an empty list marks a page done
    bool IsScanned(int page) const { return page >= 0 && page < int(m_scanned.size()) && m_scanned[size_t(page)]; }
    bool IsComplete() const { return m_scannedCount == int(m_scanned.size()); }
    int Count() const { return m_count; }
    QList<QRectF> Rects(int page) const;
    QRectF Rect(const TPdfMatch& match) const;

    // The match after (or before) `from`, wrapping around the document. `from` with Index -1
    // stands for the top of that page (going forward) or its end (going back). The answer is
    // empty when there is no match; `undecided` is set when pages still unscanned could hold it.
    std::optional<TPdfMatch> Step(const TPdfMatch& from, bool forward, bool* undecided) const;

private:
    std::vector<bool> m_scanned;
    std::map<int, QList<QRectF>> m_matches;
    int m_scannedCount = 0;
    int m_count = 0;
};
