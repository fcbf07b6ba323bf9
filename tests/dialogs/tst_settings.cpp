/*
 * Tests the settings dialog that the meter's menu opens on a MeterRig holding a settings file. It
 * checks that each key ticks its own control, that Save writes all six keys and keeps every other
 * byte, that Cancel changes nothing, and that a failed save keeps the dialog open and says why. It
 * also checks how the dialog names its file, which font it uses, how its frames are drawn and
 * which keys it takes. open loads the given text and triggers the menu item even where the file
 * greys it, findSettings finds the dialog among the top-level widgets, and cleanup deletes any
 * dialog left so each test starts without one.
 */
#include "Layout.h"
#include "MeterRig.h"
#include "dialogs/Settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

// The check boxes in the order of the keys that follow MoveMouseOver, which has radio buttons
// instead; data row i pairs key i with box i.
static const char *const checkBoxes[] = {"OptionEnableSettings", "OptionEnableTray", "OptionHideWhenFull",
                                         "OptionWarnBelow20", "OptionShowPercentage"};

// Null when no top-level widget is named Settings, and also when the one named so is not a
// Settings.
static Settings *findSettings()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("Settings"))
            return qobject_cast<Settings *>(widget);
    }
    return nullptr;
}

// Loads content and opens the dialog, even where the file greys the menu
// item: the dialog reads the file itself.
static QPointer<Settings> open(MeterRig &rig, const QByteArray &content)
{
    // The menu item is enabled only for the trigger and then set back, so tests still see what the
    // file made of it.
    rig.load(content);
    QAction *item = rig.mnuSettings();
    const bool enabled = item->isEnabled();
    item->setEnabled(true);
    item->trigger();
    item->setEnabled(enabled);
    // Held as QPointer by the callers, so that it reads null once the dialog is deleted.
    return findSettings();
}

// Null on a null dialog rather than a call through it.
template <typename T = QWidget> static T *child(QWidget *dialog, const char *name)
{
    return dialog ? dialog->findChild<T *>(QLatin1String(name)) : nullptr;
}

static void click(QWidget *dialog, const char *button)
{
    QTest::mouseClick(child(dialog, button), Qt::LeftButton);
}

class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // A dialog left from the last test would be the one the next test's findSettings finds;
        // deleting null does nothing.
        delete findSettings();
    }

    // One key on at a time, so that two keys crossed on their way to the boxes
    // show as a wrong tick.
    void shouldTickTheBoxOfEachKeyInTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("only MoveMouseOver") << QByteArray("[PowerMenu]\nMoveMouseOver=1\n")
                                            << QStringList{"RadioOnMouseOver"};
        // Each row turns on one key; with MoveMouseOver off RadioOnClick is checked, so the row
        // for EnableTray expects exactly RadioOnClick and OptionEnableTray.
        const QByteArray keys[] = {"EnableSettings", "EnableTray", "HideWhenFull", "WarnBelow20", "ShowPercentage"};
        for (int i = 0; i < 5; ++i)
            QTest::addRow("only %s", keys[i].constData())
                << QByteArray("[PowerMenu]\n" + keys[i] + "=1\n") << QStringList{"RadioOnClick", checkBoxes[i]};
    }

    void shouldTickTheBoxOfEachKeyInTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, checked);
        MeterRig rig;
        const auto dialog = open(rig, content);
        QVERIFY(dialog);
        for (const char *name : checkBoxes)
            QCOMPARE(child<QCheckBox>(dialog, name)->isChecked(), checked.contains(QLatin1String(name)));
        for (const char *name : {"RadioOnClick", "RadioOnMouseOver"})
            QCOMPARE(child<QRadioButton>(dialog, name)->isChecked(), checked.contains(QLatin1String(name)));
    }

    // The file has no ShowPercentage line: the meter reads that as on and shows label3, the dialog
    // reads it as off, so the save writes ShowPercentage=0 at the end and hides the text.
    void shouldHideTheTextOnSavingAFileWithoutShowPercentage()
    {
        MeterRig rig;
        const auto dialog = open(rig, "[PowerMenu]\nEnableSettings=1\n");
        QVERIFY(rig.label3()->isVisible());
        QVERIFY(!child<QCheckBox>(dialog, "OptionShowPercentage")->isChecked());
        click(dialog, "Command1");
        QVERIFY(rig.settings().endsWith("\nShowPercentage=0\n"));
        QVERIFY(!rig.label3()->isVisible());
    }

    // The file has a comment, the same key names in other sections and an unknown key in
    // [PowerMenu]. The save must change WarnBelow20 and MoveMouseOver in place and add the four
    // missing keys in Keys order before [Later]. The partly checked EnableTray box must save as 1.
    void shouldSaveEveryKeyAndKeepEveryOtherLine()
    {
        MeterRig rig;
        const auto dialog = open(rig, "; edited by hand\n[Other]\nHideWhenFull=1\n\n"
                                      "[PowerMenu]\nWarnBelow20=1\nColour=blue\nMoveMouseOver=0\n"
                                      "[Later]\nEnableTray=0\n");
        child<QRadioButton>(dialog, "RadioOnMouseOver")->setChecked(true);
        child<QCheckBox>(dialog, "OptionEnableTray")->setCheckState(Qt::PartiallyChecked);
        child<QCheckBox>(dialog, "OptionHideWhenFull")->setChecked(true);
        child<QCheckBox>(dialog, "OptionWarnBelow20")->setChecked(false);
        child<QCheckBox>(dialog, "OptionShowPercentage")->setChecked(true);
        click(dialog, "Command1");

        QCOMPARE(rig.settings(), QByteArray("; edited by hand\n[Other]\nHideWhenFull=1\n\n"
                                            "[PowerMenu]\nWarnBelow20=0\nColour=blue\nMoveMouseOver=1\n"
                                            "EnableSettings=0\nEnableTray=1\nHideWhenFull=1\nShowPercentage=1\n"
                                            "[Later]\nEnableTray=0\n"));
        QVERIFY(rig.label3()->isVisible());
        QVERIFY(!rig.tray.shown); // the tray icon waits for the next start
        // The log holds the one information box, whose title is the program's.
        QCOMPARE(rig.log, QStringList{"box:Settings are saved, some of them may need a restart to take effect"});
        QCOMPARE(rig.prompts.boxes[0].style, MessageStyle::Information);
        QCOMPARE(rig.prompts.boxes[0].title, "Dimmerling");
        QVERIFY(dialog);
        rig.prompts.closeBoxes();
        // Closing the box deletes the dialog, which the QPointer shows; QTRY waits for the
        // deletion.
        QTRY_VERIFY(!dialog);
        // Greyed at once, so the dialog cannot come back.
        rig.mnuSettings()->trigger();
        QVERIFY(!findSettings());
        QCOMPARE(rig.switches(), QStringLiteral("MoveMouseOver HideWhenFull"));
    }

    void shouldChangeNothingOnCancelAndReadAfreshWhenOpenedAgain()
    {
        MeterRig rig;
        // CRLF line endings, so any rewrite at all would show as a byte difference from content.
        const QByteArray content = "[PowerMenu]\r\nMoveMouseOver=1\r\nEnableSettings=1\r\nWarnBelow20=1\r\n";
        const auto dialog = open(rig, content);
        for (const char *name : checkBoxes)
            child<QCheckBox>(dialog, name)->toggle();
        child<QRadioButton>(dialog, "RadioOnClick")->setChecked(true);
        // Command2, after every box was toggled, must leave the file byte for byte, the menu item
        // and text as they were, and nothing logged.
        click(dialog, "Command2");
        QCOMPARE(rig.settings(), content);
        QVERIFY(rig.mnuSettings()->isEnabled() && rig.label3()->isVisible());
        QVERIFY(rig.log.isEmpty());
        QTRY_VERIFY(!dialog);
        QCOMPARE(rig.switches(), QStringLiteral("MoveMouseOver WarnBelow20"));

        // The file is changed after the dialog closes; reopening must show the new values, so the
        // dialog reads the file each time it opens.
        rig.writeSettings("[PowerMenu]\nHideWhenFull=1\n");
        rig.mnuSettings()->trigger();
        QWidget *again = findSettings();
        QVERIFY(again && again->isVisible());
        QVERIFY(child<QCheckBox>(again, "OptionHideWhenFull")->isChecked());
        QVERIFY(!child<QCheckBox>(again, "OptionEnableSettings")->isChecked());
    }

    // Nothing reaches the file or the meter; the box names the file and why.
    // The other faults a save meets are AtomicFile's (tst_atomicfile).
    void shouldKeepTheDialogOpenAndSayWhyWhenSavingFails()
    {
        MeterRig rig;
        const auto dialog = open(rig, "[PowerMenu]\nMoveMouseOver=0\n");
        QVERIFY(dialog);
        const QString path = rig.settingsPath();
        // A folder put where the file was makes the save fail; the box must be Critical, name the
        // path and the reason, and end with "Nothing was saved."
        QVERIFY(QFile::remove(path) && QDir().mkdir(path));
        child<QCheckBox>(dialog, "OptionHideWhenFull")->setChecked(true);
        click(dialog, "Command1");
        QCOMPARE(rig.prompts.boxes.size(), 1);
        QCOMPARE(rig.prompts.boxes[0].style, MessageStyle::Critical);
        const QString text = rig.prompts.boxes[0].text;
        QVERIFY2(text.contains(path) && text.contains("it is a folder") && text.endsWith("Nothing was saved."), qPrintable(text));
        // Lets any pending close or deletion run before checking that the dialog is still shown.
        QTest::qWait(0);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(QFileInfo(path).isDir());
        // The unsaved HideWhenFull must not reach the meter.
        QVERIFY(!rig.switches().contains("HideWhenFull"));
    }

    void shouldNameTheWholeFileWhateverItsPath_data()
    {
        QTest::addColumn<int>("length");
        // Whole paths are expected below 100 characters, so 40 must show in full and 140 and 250
        // shortened.
        for (int length : {40, 140, 250})
            QTest::addRow("%d characters", length) << length;
    }

    // A long path is shortened in the middle of its folders, never cut off,
    // and the file's own name is always there. The rig's folder stands in for
    // the home folder, which shows as "~": the row's length then holds
    // whatever TMPDIR is.
    void shouldNameTheWholeFileWhateverItsPath()
    {
        QFETCH(int, length);
        MeterRig rig;
        const QByteArray home = qgetenv("HOME");
        // HOME points at the rig's folder, so the label shows the path from "~", and the scope
        // guard restores HOME afterwards.
        const auto restore = qScopeGuard([&home] { qputenv("HOME", home); });
        qputenv("HOME", QFile::encodeName(rig.dir.path()));
        QString shown = QStringLiteral("~");
        // Adds folders of up to 40 'f' until 13 more characters ("/settings.ini") would reach
        // length. For 40: 1 + 13 < 40, so one folder of qMin(40, 40 - 1 - 14) = 25 is added; 27 +
        // 13 is not below 40, so the loop stops.
        while (shown.size() + 13 < length)
            shown += '/' + QString(qMin<qsizetype>(40, length - shown.size() - 14), 'f');
        const QString folder = rig.dir.path() + shown.mid(1);
        QVERIFY(QDir().mkpath(folder));
        rig.application.folderPath = folder;
        const auto dialog = open(rig, "[PowerMenu]\n");
        QVERIFY(dialog);
        const QString text = child<QLabel>(dialog, "Label2")->text();
        // However it is shortened, the text keeps the file's name and the path's first 12
        // characters, and the tooltip gives the full path.
        QVERIFY2(text.endsWith("/settings.ini.") && text.contains(shown.left(12)), qPrintable(text));
        QCOMPARE(text.contains(shown + "/settings.ini."), length < 100);
        QCOMPARE(child<QLabel>(dialog, "Label2")->toolTip(), folder + "/settings.ini");
        // Layout::faults must find nothing in the dialog at any of these lengths.
        QCOMPARE(Layout::faults(dialog), QString());
    }

    void shouldDrawEveryControlAtTheDesignSizeWhateverTheDesktopFont_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<qreal>("points");
        QTest::newRow("DejaVu Sans 9 pt") << "DejaVu Sans" << 9.0;
        QTest::newRow("DejaVu Serif 11 pt") << "DejaVu Serif" << 11.0;
    }

    // The design's boxes hold its 8.25 pt text only: any larger desktop font
    // would cut it. The family stays the desktop's, the warning bold.
    void shouldDrawEveryControlAtTheDesignSizeWhateverTheDesktopFont()
    {
        QFETCH(QString, family);
        QFETCH(qreal, points);
        const QFont original = QApplication::font();
        const auto restore = qScopeGuard([&original] { QApplication::setFont(original); });
        // Two desktop fonts that both differ from the design's 8.25 pt, the point size rounded for
        // QFont.
        QApplication::setFont(QFont(family, qRound(points)));
        MeterRig rig;
        const auto dialog = open(rig, "[PowerMenu]\n");
        QVERIFY(dialog);
        QStringList otherFonts;
        for (const QWidget *control : dialog->findChildren<QWidget *>()) {
            // The warning's note may be shrunk to fit its box.
            const QFont font = control->font();
            const bool shrinks = control->objectName() == QLatin1String("Label2");
            // Every control except Label2 must be exactly 8.25 pt, Label2 at most that, and all in
            // the desktop family; each mismatch is collected so the failure lists them all.
            if ((shrinks ? font.pointSizeF() > 8.25 : font.pointSizeF() != 8.25) || font.family() != family)
                otherFonts << control->objectName() + QLatin1Char(' ') + font.toString();
        }
        QCOMPARE(otherFonts.join(QStringLiteral("; ")), QString());
        // Label1, the warning, must stay bold.
        QVERIFY(child(dialog, "Label1")->font().bold());
        QCOMPARE(Layout::faults(dialog), QString());
    }

    void shouldShowEveryControlWholeAndTakeKeysAsDesigned()
    {
        MeterRig rig;
        const QByteArray content = "[PowerMenu]\n";
        const auto dialog = open(rig, content);
        // A tool window with neither a minimise nor a maximise button.
        QCOMPARE(dialog->windowFlags() & (Qt::WindowType_Mask | Qt::WindowMinMaxButtonsHint), Qt::Tool);
        // Centred on the fake's work area.
        QCOMPARE(dialog->pos(), QPoint((1280 - dialog->width()) / 2, (800 - dialog->height()) / 2));
        // Each frame's border runs above its first control, not through it: down
        // a column right of the title, the first pixel unlike the top one.
        for (const auto &[frame, first] : {std::pair{"Frame3", "OptionHideWhenFull"}, std::pair{"Frame2", "RadioOnClick"},
                                           std::pair{"Frame1", "OptionEnableSettings"}}) {
            const QImage image = child(dialog, frame)->grab().toImage();
            // The scan runs down a column three quarters across, from row 1, until a pixel differs
            // from row 0. Divided by the device pixel ratio, that row must lie above the first
            // control's y.
            const int x = image.width() * 3 / 4;
            int border = 1;
            while (border < image.height() && image.pixel(x, border) == image.pixel(x, 0))
                ++border;
            QVERIFY2(border / image.devicePixelRatio() < child(dialog, first)->y(), frame);
        }

        QStringList order;
        // Follows the focus chain from Command1 and keeps only widgets Tab can reach, stopping at
        // ten names, so the last name shows the chain closes back on Command1.
        for (QWidget *widget = child(dialog, "Command1"); order.size() < 10; widget = widget->nextInFocusChain()) {
            if (widget->focusPolicy() & Qt::TabFocus)
                order << widget->objectName();
        }
        QCOMPARE(order, QStringList({"Command1", "Command2", "OptionEnableSettings", "OptionEnableTray",
                                     "RadioOnClick", "RadioOnMouseOver", "OptionHideWhenFull",
                                     "OptionShowPercentage", "OptionWarnBelow20", "Command1"}));

        // Save has the focus, and neither Enter nor Escape saves or closes.
        QCOMPARE(dialog->focusWidget(), child(dialog, "Command1"));
        // Escape, Return and Enter, sent both to Save and to a check box, must neither save nor
        // close: the dialog stays shown, nothing is logged and the file keeps its text.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(child(dialog, "Command1"), key);
            QTest::keyClick(child(dialog, "OptionEnableTray"), key);
        }
        // Lets any close these keys might have queued run before the checks.
        QTest::qWait(0);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(rig.log.isEmpty());
        QCOMPARE(rig.settings(), content);
    }
};

QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"
