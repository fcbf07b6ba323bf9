#pragma once

#include <QIcon>

// The program's icon: 16 and 32 px rendered at build time, other sizes drawn from its SVG when
// first asked for. A plain SVG icon makes the window system render four sizes before the gauge shows.
QIcon programIcon();
