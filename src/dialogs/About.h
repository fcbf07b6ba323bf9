#pragma once

#include "platform/Platform.h"

#include <QDialog>
#include <QIcon>

class LinkLabel;
class QLabel;

// "About Dimmerling": name, version, description, three links; closing only hides it, in its place.
// The design's names are kept: Label1 the name, Label2 the by-line, Label3 the version, Label4 the
// description, Label5 and Label6 the home-page and Freeware links, Image1 the donation link, Image2
// the logo, Command1 the Close button.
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
    // Kept for the dialog's life: Qt caches an icon's pictures under the icon, so a new one at each
    // opening would leave another 25 kB in its pixmap cache, up to 10 MB.
    const QIcon m_donate;
    const QIcon m_logo;
    LinkLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
};
