// Every fixed index of the tree image list has a picture that renders at 1x and 2x.

#include "ui/app/treeicons.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

// Checks each index in the list: TreeIcons::Has must accept it, and its icon must render at 16x16
// logical pixels with device pixel ratios 1 and 2. Indices that are not listed, such as 7 and -1,
// must give a null icon.
class TestTreeIcons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyFixedIndexRenders() {
        const int fixed[] = {0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 15, 16, 17, 18, 21, 22, 23, 24,
                             25, 26, 27, 28, 30, 38, 39, 40, 41, 42, 44, 45, 46, 47, 48, 49, 51, 53, 54, 55};
        for (int index : fixed) {
            QVERIFY2(TreeIcons::Has(index), qPrintable(QString::number(index)));
            const QIcon icon = TreeIcons::Icon(index);
            for (qreal dpr : {1.0, 2.0}) {
                const QImage img = icon.pixmap(QSize(16, 16), dpr).toImage();
                // The pixel width scales with the ratio: 16 at 1x and 32 at 2x.
                QCOMPARE(img.width(), int(16 * dpr));
                int painted = 0;
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x)
                        painted += qAlpha(img.pixel(x, y)) > 0;
                // A real picture covers a good part of its square.
                QVERIFY2(painted > img.width() * img.height() / 5, qPrintable(QString::number(index)));
            }
        }
        QVERIFY(TreeIcons::Icon(-1).isNull());
        QVERIFY(TreeIcons::Icon(7).isNull());

        // A contact sheet for looking at the set: QUELLON_ICON_SHEET=/path/sheet.png.
        const QString sheet = qEnvironmentVariable("QUELLON_ICON_SHEET");
        if (!sheet.isEmpty()) {
            // Ten cells of 48 by 64 per row and four rows, with an 8-pixel margin, which fits the
            // 40 listed indices.
            QImage img(10 * 48 + 8, 4 * 64 + 8, QImage::Format_ARGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            int i = 0;
            for (int index : fixed) {
                // For example, i = 13 is drawn at x = 8 + 3 * 48 = 152 and y = 8 + 64 = 72.
                const int x = 8 + (i % 10) * 48;
                const int y = 8 + (i / 10) * 64;
                p.drawPixmap(x, y, TreeIcons::Icon(index).pixmap(16, 16));
                // The 32-pixel rendering goes 20 pixels below the 16-pixel one, in the same cell.
                p.drawPixmap(x, y + 20, TreeIcons::Icon(index).pixmap(QSize(32, 32)));
                p.drawText(x + 20, y + 12, QString::number(index));
                ++i;
            }
            p.end();
            img.save(sheet);
        }
    }
};

QTEST_MAIN(TestTreeIcons)
#include "tst_treeicons.moc"
