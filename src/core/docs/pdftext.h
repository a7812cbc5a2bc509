#pragma once
// Words of a PDF page and the text a selection rectangle takes from them.

#include <QRectF>
#include <QString>
#include <vector>

struct TPdfWord {
    QRectF Box; // points, origin at the page's top left
    QString Text;
    bool SpaceAfter = false;
};

// Indices of the words a rectangle (in points) touches, in reading order.
std::vector<int> PdfWordsIn(const std::vector<TPdfWord>& words, const QRectF& area);

// Text of the given words (indices in reading order): words of one line are joined by a space
// where the page has one, lines by a line break.
QString PdfWordsText(const std::vector<TPdfWord>& words, const std::vector<int>& indices);
