#pragma once

#include <QRect>
#include <QtGlobal>

// Window geometry is designed in twips; Qt's device-independent pixels are 15 twips (96 dpi).
namespace Twips {

constexpr float PerPixel = 15.0F;
// The design's size of ordinary text, in points (the family is the window's own choice).
constexpr qreal FontPoints = 8.25;

constexpr int toPixels(double twips)
{
    const double pixels = twips / PerPixel;
    return pixels >= 0 ? int(pixels + 0.5) : -int(-pixels + 0.5);
}

constexpr float fromPixels(qint32 pixels)
{
    return float(pixels) * PerPixel;
}

constexpr QRect rect(int left, int top, int width, int height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

} // namespace Twips
