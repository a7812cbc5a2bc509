#include "docs/pdftext.h"

std::vector<int> PdfWordsIn(const std::vector<TPdfWord>& words, const QRectF& area) {
    std::vector<int> found;
    const QRectF band = area.normalized();
    if (band.isEmpty())
        return found;
    for (int i = 0; i < int(words.size()); ++i)
        if (words[size_t(i)].Box.intersects(band))
            found.push_back(i);
    return found;
}

QString PdfWordsText(const std::vector<TPdfWord>& words, const std::vector<int>& indices) {
    QString text;
    for (size_t k = 0; k < indices.size(); ++k) {
        const TPdfWord& word = words[size_t(indices[k])];
        if (k > 0) {
            const TPdfWord& prev = words[size_t(indices[k - 1])];
            // Another line starts when the word begins below the middle of the previous one or
            // goes back to the left of it.
            const bool newLine = word.Box.top() > prev.Box.center().y() || word.Box.left() < prev.Box.left();
            if (newLine)
                text += QLatin1Char('\n');
            else if (prev.SpaceAfter || indices[k] != indices[k - 1] + 1)
                text += QLatin1Char(' ');
        }
        text += word.Text;
    }
    return text;
}
