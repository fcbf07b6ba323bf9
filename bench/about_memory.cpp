// The About box opened and closed as often as a day might see it (600 times
// by default, or the count given), through the meter's menu as a user opens
// it: prints the resident memory and the heap in use before the first
// opening, after the first, the hundredth and the last, what each opening
// after the first cost, and what emptying Qt's pixmap cache gives back.
// Exits 1 when the last opening's memory is 5 MB or more above the start's.

#include "BenchMeter.h"
#include "platform/BatteryStatus.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPixmapCache>
#include <QPushButton>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int DefaultOpenings = 600;
constexpr qint64 AllowedGrowth = 5'000'000;

class SteadyBattery : public BatteryStatus
{
public:
    qint16 charge() override { return 57; }
    qint16 acStatus() override { return 0; }
};

struct Memory
{
    qint64 resident = 0; // bytes
    qint64 heap = 0;     // bytes malloc handed out and that are not yet freed
};

// After the freed memory went back to the system where it could.
Memory measure()
{
    malloc_trim(0);
    Memory memory;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                memory.resident = line.simplified().split(' ').value(1).toLongLong() * 1024;
        }
    }
    const struct mallinfo2 info = mallinfo2();
    memory.heap = qint64(info.uordblks + info.hblkhd);
    return memory;
}

void print(const char *when, const Memory &memory, const Memory &start)
{
    std::printf("%-30s RSS %8.2f MB (%+7.2f)   heap in use %8.2f MB (%+7.2f)\n", when, memory.resident / 1e6,
                (memory.resident - start.resident) / 1e6, memory.heap / 1e6, (memory.heap - start.heap) / 1e6);
}

// Opens the box from the menu, lets it paint, and closes it with its button.
void openAndClose(QAction *about)
{
    about->trigger();
    QApplication::processEvents();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("About") && window->isVisible())
            window->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    }
    QApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    quietOffscreen();
    QApplication app(argc, argv);
    const int openings = argc > 1 ? std::atoi(argv[1]) : DefaultOpenings;
    if (openings < 2)
        return 2;
    QTemporaryDir folder;
    QFile settings(folder.filePath(QStringLiteral("settings.ini")));
    if (!settings.open(QIODevice::WriteOnly) || settings.write("[PowerMenu]\nWarnBelow20=0\nEnableTray=0\n") < 0)
        return 2;
    settings.close();
    SteadyBattery battery;
    BenchMeter bench(folder.path(), battery);
    bench.tick();
    QApplication::processEvents();
    auto *about = bench.meter.findChild<QAction *>(QStringLiteral("MnuAbout"));

    std::printf("About box opened %d times (pixmap cache limit %d KB)\n", openings, QPixmapCache::cacheLimit());
    const Memory start = measure();
    print("before the first opening", start, start);
    openAndClose(about);
    const Memory first = measure();
    print("after 1 opening", first, start);
    for (int opened = 2; opened <= openings; ++opened) {
        openAndClose(about);
        if (opened == 100 && openings > 100)
            print("after 100 openings", measure(), start);
    }
    const Memory last = measure();
    print(qPrintable(QStringLiteral("after %1 openings").arg(openings)), last, start);
    std::printf("each opening after the first: %+.1f kB RSS, %+.1f kB heap\n",
                (last.resident - first.resident) / 1e3 / (openings - 1), (last.heap - first.heap) / 1e3 / (openings - 1));
    // What of it Qt's pixmap cache held: the pictures drawn at each opening end up there.
    QPixmapCache::clear();
    print("with the pixmap cache emptied", measure(), start);
    const bool within = last.resident - start.resident < AllowedGrowth;
    std::printf("%s: %.2f MB above the start (allowed: under %.0f MB)\n", within ? "met" : "MISSED",
                (last.resident - start.resident) / 1e6, AllowedGrowth / 1e6);
    return within ? 0 : 1;
}
