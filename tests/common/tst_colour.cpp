#include "common/Colour.h"

#include <QTest>

namespace {

double worstContrast(const QColor &text, const QList<QColor> &backgrounds)
{
    double worst = 21.0;
    for (const QColor &background : backgrounds)
        worst = qMin(worst, contrast(text, background));
    return worst;
}

} // namespace

class tst_Colour : public QObject
{
    Q_OBJECT

private slots:
    // Readable text stays as it is; other text moves towards the end that reads
    // better, just far enough; where no mix reads, that end itself.
    void shouldMakeTextReadableKeepingWhatItCan_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QList<QColor>>("backgrounds");
        QTest::addColumn<QColor>("expected");
        const QList<QColor> light = {QColor(0xFF, 0xFF, 0xFF), QColor(0xE0, 0xE0, 0xE0), QColor(0xFF, 0x80, 0x00)};
        QTest::newRow("readable already") << QColor(0x10, 0x20, 0x80) << light << QColor(0x10, 0x20, 0x80);
        QTest::newRow("white on light fills") << QColor(Qt::white) << light << QColor();
        QTest::newRow("dark grey on black") << QColor(0x30, 0x30, 0x30) << QList<QColor>{Qt::black} << QColor();
        QTest::newRow("nothing reads on black and white")
            << QColor(0x80, 0x80, 0x80) << QList<QColor>{Qt::black, Qt::white} << QColor(Qt::black);
    }

    void shouldMakeTextReadableKeepingWhatItCan()
    {
        QFETCH(QColor, text);
        QFETCH(QList<QColor>, backgrounds);
        QFETCH(QColor, expected);
        const QColor readable = readableOn(text, backgrounds);
        if (expected.isValid()) {
            QCOMPARE(readable.rgb(), expected.rgb());
            return;
        }
        QVERIFY(worstContrast(readable, backgrounds) >= 4.5);
        // A mix, not the bare end: some of the wanted colour is left.
        QVERIFY(readable != QColor(Qt::black) && readable != QColor(Qt::white));
        QVERIFY(readable != text);
    }
};

QTEST_MAIN(tst_Colour)
#include "tst_colour.moc"
