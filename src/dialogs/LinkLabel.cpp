#include "LinkLabel.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {

// Qt presents every label as static text or a graphic, whatever it does.
QAccessibleInterface *linkInterface(const QString &className, QObject *object)
{
    return className == QLatin1String("LinkLabel")
               ? new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Link)
               : nullptr;
}

} // namespace

LinkLabel::LinkLabel(const QString &name, const QString &address, QWidget *parent)
    : QLabel(name, parent)
{
    // Qt keeps an installed factory for the life of the program, so it is installed once.
    [[maybe_unused]] static const bool installed = (QAccessible::installFactory(linkInterface), true);
    setAccessibleName(name);
    setAccessibleDescription(tr("Opens %1 in your browser").arg(address));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCursor(Qt::PointingHandCursor);
    // The link takes the focus from the keyboard only, as a click opens the page at once.
    setFocusPolicy(Qt::TabFocus);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        QLabel::keyPressEvent(event);
    else if (!event->isAutoRepeat()) // held down, it opens one page, not one per repeat
        emit clicked();
}

// Qt draws no focus indicator on a label; this one goes over a picture too.
void LinkLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}
