#pragma once
// Back/forward history of a PDF tab: the files shown in place and the jumps inside them.

#include <QString>
#include <vector>

struct TPdfPlace {
    QString File;
    int Page = 0;
    double Offset = 0; // how far down the page the view's top edge is, 0..1 (negative in the gap above)
    int X = 0;         // horizontal scroll position

    bool operator==(const TPdfPlace&) const = default;
};

class TPdfHistory {
public:
    void Clear() {
        m_places.clear();
        m_index = -1;
    }
    // Starts a history with the first place of a tab.
    void Start(const TPdfPlace& place) {
        m_places.assign(1, place);
        m_index = 0;
    }
    // `current` is where the view stands now (kept for coming back); forward entries are dropped.
    void Push(const TPdfPlace& current, const TPdfPlace& next);
    bool CanGoBack() const { return m_index > 0; }
    bool CanGoForward() const { return m_index >= 0 && m_index + 1 < int(m_places.size()); }
    // Stores `current` as the present place, moves and returns the place to show.
    TPdfPlace Back(const TPdfPlace& current);
    TPdfPlace Forward(const TPdfPlace& current);
    // Undoes a move whose place could not be shown.
    void Revert(bool wasBack) { m_index += wasBack ? 1 : -1; }
    int Size() const { return int(m_places.size()); }
    int Index() const { return m_index; }

private:
    std::vector<TPdfPlace> m_places;
    int m_index = -1;
};
