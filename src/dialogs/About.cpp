/*
 * Builds the About dialog from design positions in twips, each turned into pixels by Twips::rect.
 * The constructor lays out the window, texts, links and Close button, and showAgain draws the two
 * SVG pictures at their labels' sizes before showing. Link clicks, and Return or Enter on a
 * focused link, go through openLink. If the platform cannot open the address, openLink shows it in
 * a message. Close only hides the dialog, so its icons and control pointers last as long as the
 * dialog does.
 */
#include "About.h"

#include "DialogWindow.h"
#include "LinkLabel.h"
#include "common/Program.h"
#include "common/Twips.h"
#include "platform/Prompts.h"

#include <QPushButton>
#include <QUrl>

namespace {

// The maker's hosts are placeholders until the project has a home of its own.
const QString HomePage = QStringLiteral("https://www.example.org/");
const QString DonationPage = QStringLiteral("https://donate.example.org/index.php?source=DimmerlingInApp");
const QString FreewareArticle = QStringLiteral("https://en.wikipedia.org/wiki/Freeware");

constexpr Colour FreewareGreen = 0x00C000;
constexpr Colour LinkBlue = 0xFF0000;

// The texts are in Verdana where it is installed, else in the desktop's sans-serif.
QFont verdana(qreal points, QFont::Weight weight = QFont::Normal, bool underline = false)
{
    // Passing -1 leaves the size to setPointSizeF, which takes fractional sizes such as 8.25.
    QFont font(QStringLiteral("Verdana"), -1, weight);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setUnderline(underline);
    return font;
}

} // namespace

About::About(const Platform &platform)
    : m_platform(platform)
    , m_donate(QStringLiteral(":/donate.svg"))
    , m_logo(QStringLiteral(":/logo.svg"))
{
    DialogWindow::setUp(this, m_platform.desktop, QStringLiteral("About"), tr("About Dimmerling"), 4680, 1920);
    addTexts();
    // The links are made in reading order, which Tab follows from Close; no link overlaps another control.
    Image1 = link("Image1", tr("Donate"), DonationPage, Twips::rect(3360, 120, 1245, 675));
    LinkLabel *Label5 = link("Label5", QUrl(HomePage).host(), HomePage, Twips::rect(120, 1560, 1935, 255));
    Label5->setFont(verdana(Twips::FontPoints, QFont::Normal, true));
    DialogWindow::setTextColour(Label5, LinkBlue);
    LinkLabel *Label6 = link("Label6", tr("Freeware"), FreewareArticle, Twips::rect(2160, 1560, 1095, 255));
    Label6->setFont(verdana(Twips::FontPoints, QFont::Bold));
    Label6->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    DialogWindow::setTextColour(Label6, FreewareGreen);
    auto *Command1 = DialogWindow::placed(new QPushButton(tr("Close"), this), QStringLiteral("Command1"),
                                          Twips::rect(3360, 1440, 1215, 375));
    connect(Command1, &QPushButton::clicked, this, &About::Command1_Click);
    Command1->setFocus();
}

void About::addTexts()
{
    // The design box of 1935 by 615 twips becomes 129 by 41 pixels.
    DialogWindow::label(this, QStringLiteral("Label1"), Program::Name, 720, 120, 1935, 615)->setFont(verdana(15.75));
    QLabel *Label2 = DialogWindow::label(this, QStringLiteral("Label2"), tr("by the authors"), 720, 480, 1815, 255);
    Label2->setFont(verdana(Twips::FontPoints));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The version stands on the by-line's line, in front of it.
    DialogWindow::label(this, QStringLiteral("Label3"), tr("v%1").arg(Program::Version), 720, 480, 615, 255);
    QLabel *Label4 = DialogWindow::label(this, QStringLiteral("Label4"),
                                         tr("Dimmerling is a tiny application that monitors your battery power "
                                            "and becomes more visible as the power level becomes critical."),
                                         120, 840, 4455, 615);
    Label4->setFont(verdana(Twips::FontPoints));
    Label4->setWordWrap(true);
    // This must come after the font and word wrap are set, since fitText measures with them. It
    // steps down by 0.25 points from 8.25, never below 6.
    DialogWindow::fitText(Label4);
    // The label starts without text; showAgain gives it its picture, and the accessible name
    // stands in for that picture.
    Image2 = DialogWindow::label(this, QStringLiteral("Image2"), QString(), 0, 120, 720, 720);
    Image2->setAccessibleName(tr("%1 logo").arg(Program::Name));
}

void About::showAgain()
{
    // The pictures are drawn for the densest screen, so they are sharp on any, even on one plugged in since.
    Image1->setPixmap(m_donate.pixmap(Image1->size()));
    Image2->setPixmap(m_logo.pixmap(Image2->size()));
    DialogWindow::showAgain(this);
}

void About::Command1_Click()
{
    // Hiding keeps the dialog and its controls, so the next showAgain reuses them.
    hide();
}

LinkLabel *About::link(const char *name, const QString &text, const QString &address, const QRect &box)
{
    auto *label = DialogWindow::placed(new LinkLabel(text, address, this), QLatin1String(name), box);
    // The address is captured by value, so the lambda keeps its own copy after link returns.
    connect(label, &LinkLabel::clicked, this, [this, address] { openLink(address); });
    return label;
}

void About::openLink(const QString &address)
{
    // If no browser could be started, the address goes into a message the user can copy from.
    if (!m_platform.prompts.openLink(QUrl(address)))
        m_platform.prompts.messageBox(
            tr("No web browser could be started. To visit the page, copy its address into your browser:\n%1")
                .arg(address),
            MessageStyle::Information, Program::Name);
}
