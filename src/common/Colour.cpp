#include "Colour.h"

#include <algorithm>
#include <cmath>

namespace {

// Text that people with low vision can still read, by the same guidelines.
constexpr double ReadableContrast = 4.5;
constexpr int MixSteps = 10;

double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double worstContrast(const QColor &text, const QList<QColor> &backgrounds)
{
    double worst = 21.0;
    for (const QColor &background : backgrounds)
        worst = std::min(worst, contrast(text, background));
    return worst;
}

} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const auto [darker, lighter] = std::minmax({luminance(a), luminance(b)});
    return (lighter + 0.05) / (darker + 0.05);
}

QColor readableOn(const QColor &text, const QList<QColor> &backgrounds)
{
    // Towards whichever end reads better over these backgrounds, keeping as
    // much of the wanted colour as that allows.
    const float end = worstContrast(Qt::black, backgrounds) >= worstContrast(Qt::white, backgrounds) ? 0.0F : 1.0F;
    QColor candidate = text;
    for (int step = 1; step <= MixSteps && worstContrast(candidate, backgrounds) < ReadableContrast; ++step) {
        const auto mix = [&](float from) { return from + (end - from) * float(step) / MixSteps; };
        candidate = QColor::fromRgbF(mix(text.redF()), mix(text.greenF()), mix(text.blueF()));
    }
    return candidate;
}
