// Smooth downscaling of the LCD canvas, pixel for pixel the area-averaging
// filter that QImage::scaled applies with Qt::SmoothTransformation, but
// computed per distinct canvas row: the rows inside one dot line are alike,
// so most of the horizontal filtering is done once and shared.
#pragma once

#include <QImage>
#include <QSize>

namespace lcdscale {

// Scales an RGB32 image to `size`, which must be smaller in both
// directions and at least 1/14 of the height. Returns a null image when that
// does not hold, or when this
// build of Qt filters differently (checked once per size against
// QImage::scaled); the caller then uses QImage::scaled.
QImage SmoothScaleDown(const QImage& image, const QSize& size);

// The same filter without the check, for the tests that compare it with
// QImage::scaled directly.
QImage SmoothScaleDownUnchecked(const QImage& image, const QSize& size);

} // namespace lcdscale
