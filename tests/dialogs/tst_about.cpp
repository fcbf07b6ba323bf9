/*
 * Tests the About dialog that the meter's About command opens on a MeterRig. It checks that the
 * dialog's links stay readable on light and dark themes, that closing only hides it so it comes
 * back unchanged, and that each link opens its page exactly once from the keyboard or from a left
 * click anywhere in its box. openAbout loads the rig's meter when needed, triggers the menu action
 * and returns the visible About window. The rig's prompts record every link opened and every
 * message box shown, and linkResult decides whether starting the browser succeeds.
 */
#include "MeterRig.h"
#include "common/Colour.h"
#include "dialogs/About.h"

#include <QAccessible>
#include <QScopeGuard>

// The three pages the links open; each row below expects one of them both in the rig's recorded
// links and in the link's accessible description.
static const QString Home = QStringLiteral("https://www.example.org/");
static const QString Donate = QStringLiteral("https://donate.example.org/index.php?source=DimmerlingInApp");
static const QString Freeware = QStringLiteral("https://en.wikipedia.org/wiki/Freeware");

// Loads the meter only on first use, so a second call on the same rig reuses that meter and can
// show that the same dialog returns; null when no About window is visible after the command.
static About *openAbout(MeterRig &rig)
{
    if (!rig.meter)
        rig.load();
    rig.meter->findChild<QAction *>(QStringLiteral("MnuAbout"))->trigger();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *about = qobject_cast<About *>(window); about && about->isVisible())
            return about;
    }
    return nullptr;
}

class tst_About : public QObject
{
    Q_OBJECT

private slots:
    // One light and one dark window colour; a lightness above 128 selects the designed-colour
    // branch of the check below.
    void shouldShowEverythingReadablyAndOnlyHide_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::newRow("light theme: links as designed") << QColor(0xEF, 0xEF, 0xEF);
        QTest::newRow("dark theme: links lightened") << QColor(0x2E, 0x2E, 0x2E);
    }

    void shouldShowEverythingReadablyAndOnlyHide()
    {
        QFETCH(QColor, window);
        const QPalette original = QApplication::palette();
        // Puts the application palette back even when a check fails and the test returns early, so
        // later tests see the original theme.
        const auto restore = qScopeGuard([&original] { QApplication::setPalette(original); });
        QPalette theme = original;
        theme.setColor(QPalette::Window, window);
        QApplication::setPalette(theme);
        MeterRig rig;
        About *about = openAbout(rig);
        // The mask keeps only the window type and the min/max hints, so the dialog must be a plain
        // tool window with neither button.
        QCOMPARE(about->windowFlags() & (Qt::WindowType_Mask | Qt::WindowMinMaxButtonsHint), Qt::Tool);
        QCOMPARE(about->focusWidget()->objectName(), QStringLiteral("Command1"));
        // On a light window each link must be drawn in its designed colour; on a dark one it must
        // reach contrast 4.5, and either way stay within 2 degrees of the designed hue, so it is
        // lightened, not recoloured.
        for (const auto &[name, designed] : {std::pair{"Label5", QColor(0, 0, 0xFF)}, std::pair{"Label6", QColor(0, 0xC0, 0)}}) {
            const QColor drawn = about->findChild<QWidget *>(name)->palette().color(QPalette::WindowText);
            QVERIFY(window.lightness() > 128 ? drawn == designed : contrast(drawn, window) >= 4.5);
            QVERIFY(qAbs(drawn.hue() - designed.hue()) <= 2);
        }

        // Close and Escape only hide: the next command shows the same dialog where it was,
        // with the same pictures: each drawn again would stay in Qt's pixmap cache.
        const auto pictures = [about] {
            // Equal cache keys after reopening show that both image labels kept their pixmaps
            // rather than drawing them again.
            return QList<qint64>{about->findChild<QLabel *>("Image1")->pixmap().cacheKey(),
                                 about->findChild<QLabel *>("Image2")->pixmap().cacheKey()};
        };
        const QList<qint64> drawn = pictures();
        // A position 40 right and 30 down that only a hidden and reshown dialog would keep.
        about->move(about->pos() + QPoint(40, 30));
        const QPoint moved = about->pos();
        QTest::mouseClick(about->findChild<QWidget *>("Command1"), Qt::LeftButton);
        QVERIFY(!about->isVisible());
        QCOMPARE(openAbout(rig), about);
        QCOMPARE(about->pos(), moved);
        QCOMPARE(pictures(), drawn);
        // Escape sent to a link must hide the dialog too, and neither way of closing may open a
        // link.
        QTest::keyClick(about->findChild<QWidget *>("Label6"), Qt::Key_Escape);
        QVERIFY(!about->isVisible());
        QVERIFY(rig.prompts.links.isEmpty());
    }

    void shouldOpenEachLinkFromTheKeyboardAndAnywhereInItsBox_data()
    {
        // Rows 2 and 3 differ only in browserStarts, so a failed start is tried on the same link;
        // -1 is one Backtab from Close, which lands on Label6, the last link.
        QTest::addColumn<int>("tabs"); // from Close; negative: backwards
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("browserStarts");
        QTest::newRow("donate, Return") << 1 << "Image1" << int(Qt::Key_Return) << Donate << true;
        QTest::newRow("home, Enter") << 2 << "Label5" << int(Qt::Key_Enter) << Home << true;
        QTest::newRow("home, no browser") << 2 << "Label5" << int(Qt::Key_Enter) << Home << false;
        QTest::newRow("Freeware, Return") << 3 << "Label6" << int(Qt::Key_Return) << Freeware << true;
        QTest::newRow("Freeware, backwards") << -1 << "Label6" << int(Qt::Key_Enter) << Freeware << true;
    }

    // Tab reaches each link in reading order and shows it focused, a screen
    // reader hears a link to its page, and its key opens it once. The hand
    // shows, and a left click opens the page, at each corner of the designed
    // box, however little of it the text covers.
    void shouldOpenEachLinkFromTheKeyboardAndAnywhereInItsBox()
    {
        QFETCH(int, tabs);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, address);
        QFETCH(bool, browserStarts);
        MeterRig rig;
        // When false, opening a link fails and the dialog must show a box instead.
        rig.prompts.linkResult = browserStarts;
        About *about = openAbout(rig);
        QVERIFY(QTest::qWaitForWindowActive(about));
        auto *link = about->findChild<QWidget *>(control);
        // The link's look before it takes the focus; it must differ while focused and return once
        // the focus leaves.
        const QImage plain = link->grab().toImage();
        for (int tab = 0; tab < qAbs(tabs); ++tab)
            QTest::keyClick(QApplication::focusWidget(), tabs > 0 ? Qt::Key_Tab : Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), link);
        QVERIFY(link->grab().toImage() != plain);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(link);
        QCOMPARE(face->role(), QAccessible::Link);
        QVERIFY(!face->text(QAccessible::Name).isEmpty());
        QVERIFY(face->text(QAccessible::Description).contains(address));

        // Neither a held key's repeats nor Space open anything; the dialog stays.
        QKeyEvent held(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        // The press with autorepeat set stands for a held key and must open nothing, as must
        // Space; only the plain key click opens the page, so exactly one address is recorded.
        QApplication::sendEvent(link, &held);
        QTest::keyClick(link, Qt::Key_Space);
        QTest::keyClick(link, Qt::Key(key));
        QCOMPARE(rig.prompts.links, QList<QUrl>{QUrl(address)});
        QVERIFY(about->isVisible());
        QTest::keyClick(link, Qt::Key_Tab);
        QCOMPARE(link->grab().toImage(), plain);

        // A right click on the link and a left click on the other picture must open nothing.
        QTest::mouseClick(link, Qt::RightButton);
        QTest::mouseClick(about->findChild<QWidget *>("Image2"), Qt::LeftButton);
        // Shrinking the box by one pixel on each side keeps every corner inside the widget. The
        // four corner clicks plus the key press give the five addresses checked below.
        const QRect inside = link->rect().adjusted(1, 1, -1, -1);
        for (const QPoint corner : {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight()}) {
            QTest::mouseMove(link, corner);
            QTRY_COMPARE(about->childAt(link->mapTo(about, corner))->cursor().shape(), Qt::PointingHandCursor);
            QTest::mouseClick(link, Qt::LeftButton, {}, corner);
        }
        QCOMPARE(rig.prompts.links, QList<QUrl>(5, QUrl(address)));
        // Without a browser each of the five openings shows one box, and its text ends with the
        // address.
        QCOMPARE(rig.prompts.boxes.size(), browserStarts ? 0 : 5);
        QVERIFY(browserStarts || rig.prompts.boxes[0].text.endsWith(address));
    }
};

QTEST_MAIN(tst_About)
#include "tst_about.moc"
