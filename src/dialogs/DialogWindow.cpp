#include "DialogWindow.h"

#include "common/ProgramIcon.h"
#include "common/Twips.h"
#include "platform/Desktop.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWindow>

void DialogWindow::setUp(QWidget *dialog, Desktop &desktop, const QString &name, const QString &caption,
                         int widthTwips, int heightTwips)
{
    dialog->setObjectName(name);
    dialog->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(caption);
    dialog->setWindowIcon(programIcon());
    dialog->setFixedSize(Twips::toPixels(widthTwips), Twips::toPixels(heightTwips));
    // The dialog is centred once, when created: shown again, it stays where the user moved it.
    if (const auto area = desktop.workArea())
        desktop.moveTo(dialog, (2 * area->x() + area->width() - dialog->width()) / 2,
                       (2 * area->y() + area->height() - dialog->height()) / 2);
}

QLabel *DialogWindow::label(QWidget *parent, const QString &name, const QString &text, int left, int top,
                            int width, int height)
{
    auto *label = placed(new QLabel(text, parent), name, Twips::rect(left, top, width, height));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void DialogWindow::setTextColour(QWidget *control, Colour colour)
{
    QPalette palette = control->palette();
    const QColor window = palette.color(QPalette::Window);
    const QColor designed = toQColor(colour);
    // The colour was chosen for a light window; on a dark one it is lightened just enough to read.
    palette.setColor(QPalette::WindowText, window.lightnessF() < 0.5 ? readableOn(designed, {window}) : designed);
    control->setPalette(palette);
}

void DialogWindow::showAgain(QWidget *dialog)
{
    // Qt neither raises nor activates a dialog the window manager took off
    // the screen (another workspace, minimized): mapped again, not minimized,
    // it comes where the user is.
    if (dialog->isVisible() && !dialog->windowHandle()->isExposed())
        dialog->hide();
    dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void DialogWindow::fitText(QLabel *label)
{
    // Smaller than 6 points would be harder to read than text cut short.
    constexpr qreal Smallest = 6.0;
    QFont font = label->font();
    const QRect room = label->contentsRect();
    while (font.pointSizeF() - 0.25 >= Smallest
           && QFontMetrics(font).boundingRect(room, Qt::TextWordWrap, label->text()).height() > room.height())
        font.setPointSizeF(font.pointSizeF() - 0.25);
    label->setFont(font);
}
