/*
 * Collects the matches the background search reports page by page and walks from one match to the
 * next. Reset sizes the scanned flags, AddPage records each page at most once, and Step reads only
 * scanned pages, setting `undecided` when an unscanned page lies in its way.
 */
#include "docs/pdffind.h"

void TPdfFindResults::Reset(int pageCount) {
    m_scanned.assign(size_t(std::max(0, pageCount)), false);
    m_matches.clear();
    m_scannedCount = 0;
    m_count = 0;
}

void TPdfFindResults::AddPage(int page, QList<QRectF> rects) {
    // Repeated or out-of-range pages are ignored, so Count and IsComplete never count a page
    // twice.
    if (page < 0 || page >= int(m_scanned.size()) || m_scanned[size_t(page)])
        return;
    m_scanned[size_t(page)] = true;
    ++m_scannedCount;
    // Only pages with matches enter m_matches; Rects gives an empty list for the others.
    if (!rects.isEmpty()) {
        m_count += int(rects.size());
        m_matches[page] = std::move(rects);
    }
}

QList<QRectF> TPdfFindResults::Rects(int page) const {
    const auto it = m_matches.find(page);
    return it == m_matches.end() ? QList<QRectF>() : it->second;
}

QRectF TPdfFindResults::Rect(const TPdfMatch& match) const {
    const auto it = m_matches.find(match.Page);
    if (it == m_matches.end() || match.Index < 0 || match.Index >= it->second.size())
        return QRectF();
    return it->second[match.Index];
}

std::optional<TPdfMatch> TPdfFindResults::Step(const TPdfMatch& from, bool forward, bool* undecided) const {
    if (undecided)
        *undecided = false;
    const int pages = int(m_scanned.size());
    if (pages == 0 || from.Page < 0 || from.Page >= pages)
        return std::nullopt;
    // The rest of the starting page first, then whole pages round the document, then the part
    // of the starting page before `from`.
    {
        const QList<QRectF> here = Rects(from.Page);
        if (!IsScanned(from.Page)) {
            if (undecided)
                *undecided = true;
            return std::nullopt;
        }
        const int n = int(here.size());
        if (forward) {
            const int next = from.Index + 1;
            if (next < n)
                return TPdfMatch{from.Page, next};
        } else {
            // Index -1 going back starts at the page's last match: n = 3 gives 2.
            const int prev = from.Index < 0 ? n - 1 : from.Index - 1;
            if (prev >= 0)
                return TPdfMatch{from.Page, prev};
        }
    }
    for (int step = 1; step <= pages; ++step) {
        // The double modulo keeps backward steps in range: with 5 pages, page 0 minus 1 gives (-1
        // % 5 + 5) % 5 = 4.
        const int page = ((forward ? from.Page + step : from.Page - step) % pages + pages) % pages;
        if (!IsScanned(page)) {
            if (undecided)
                *undecided = true;
            return std::nullopt;
        }
        const int n = int(Rects(page).size());
        if (page == from.Page) {
            // Wrapped round to the start: what lies before `from` on its own page.
            if (forward && from.Index > 0)
                return TPdfMatch{page, 0};
            // Going back, what lies after `from` on its own page is left: n = 4 and Index 1 give
            // index 3; Index -1 already covered the whole page.
            if (!forward && from.Index >= 0 && from.Index < n - 1)
                return TPdfMatch{page, n - 1};
            return std::nullopt;
        }
        if (n > 0)
            return TPdfMatch{page, forward ? 0 : n - 1};
    }
    return std::nullopt;
}
