#pragma once

#include "platform/Platform.h"

#include <QDialog>

class LinkLabel;
class QLabel;

// "About Dimmerling": name, version, description, three links; closing only hides it, in its place.
class About : public QDialog
{
    Q_OBJECT

public:
    explicit About(const Platform &platform);

    // Shows the dialog, or brings it to the front.
    void showAgain();

private:
    void addTexts();
    void Command1_Click();
    LinkLabel *link(const char *name, const QString &text, const QString &address, const QRect &box);
    void openLink(const QString &address);

    const Platform m_platform;
    LinkLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
};
