#pragma once

#include <QLabel>

// A label whose whole box is one web link: a left click anywhere in it, or Return or Enter once Tab
// brought the focus there, emits clicked. Screen readers hear a link to the address.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    // name stays the link's name for screen readers when a picture replaces it.
    LinkLabel(const QString &name, const QString &address, QWidget *parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
