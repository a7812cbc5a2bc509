/*
 * Keeps a list of places with a cursor; each move first writes the view's present place into the
 * cursor's slot, so coming back restores where the view was left, not where it first landed.
 */
#include "docs/pdfhistory.h"

void TPdfHistory::Push(const TPdfPlace& current, const TPdfPlace& next) {
    if (m_index < 0) {
        Start(current);
    } else {
        m_places.resize(size_t(m_index) + 1);
        m_places[size_t(m_index)] = current;
    }
    m_places.push_back(next);
    m_index = int(m_places.size()) - 1;
}

TPdfPlace TPdfHistory::Back(const TPdfPlace& current) {
    if (!CanGoBack())
        return current;
    m_places[size_t(m_index)] = current;
    return m_places[size_t(--m_index)];
}

TPdfPlace TPdfHistory::Forward(const TPdfPlace& current) {
    if (!CanGoForward())
        return current;
    m_places[size_t(m_index)] = current;
    return m_places[size_t(++m_index)];
}
