#pragma once

#include "common/Colour.h"

#include <QRect>
#include <QString>

class QLabel;
class QWidget;
class Desktop;

// What the two dialogs share: a fixed-size tool window with a close box only, centred, placed in twips.
namespace DialogWindow {

// Makes dialog one of those: name, caption, icon, window kind, client size (twips).
void setUp(QWidget *dialog, Desktop &desktop, const QString &name, const QString &caption, int widthTwips,
           int heightTwips);
void showAgain(QWidget *dialog);
// Shrinks the font until the wrapped text fits: the design had a narrower font than most desktops.
void fitText(QLabel *label);
// A label with its text at the top left of its design box (twips).
QLabel *label(QWidget *parent, const QString &name, const QString &text, int left, int top, int width,
              int height);
// Colours a control's text, lightened where a dark theme would leave it unreadable.
void setTextColour(QWidget *control, Colour colour);

// Names a control and puts it at its place (pixels, relative to its parent).
template <typename Control>
Control *placed(Control *control, const QString &name, const QRect &geometry)
{
    control->setObjectName(name);
    control->setGeometry(geometry);
    return control;
}

} // namespace DialogWindow
