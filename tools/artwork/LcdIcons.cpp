#include "LcdIcons.h"

#include "Legend.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kv9art {

namespace {

// The icons share one band of rows so that their letters line up on the
// display: capitals 17 rows high standing on row 19 of every picture,
// whatever the picture's height.
constexpr qreal kBandTop = 1.0;
constexpr qreal kBandHeight = 19.5;
constexpr qreal kCapHeight = 17.0;
constexpr qreal kBaseline = 19.5;

// Fills the outline of a word between left and right: capitals kCapHeight
// high on the shared baseline, the letters squeezed sideways, down to
// minSqueeze of their width, where the picture is narrow; only a word that
// does not fit even then is made smaller.
void FillWord(QPainter& painter, qreal left, qreal right, const QString& text, bool condensed,
              const QColor& colour, qreal minSqueeze = 0.5)
{
    const QFont font = LegendFont(100, true, condensed);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    qreal sy = kCapHeight / QFontMetricsF(font).capHeight();
    qreal sx = sy;
    const qreal room = right - left;
    if (bounds.width() * sx > room) {
        sx = room / bounds.width();
        if (sx < sy * minSqueeze)
            sy = sx / minSqueeze;
    }
    QTransform transform;
    transform.translate((left + right) / 2, kBaseline);
    transform.scale(sx, sy);
    transform.translate(-bounds.center().x(), 0);
    painter.fillPath(transform.map(path), colour);
}

void DrawTriangle(QPainter& painter, QPointF a, QPointF b, QPointF c)
{
    const QPointF points[3] = {a, b, c};
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(points, 3);
}

void DrawAngleSign(QPainter& painter, int width)
{
    painter.setPen(QPen(Qt::black, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The stroke stands on the shared baseline like the letters do.
    const qreal bottom = kBaseline - 1.4;
    const QPointF corner(2.5, bottom);
    const QPointF points[3] = {QPointF(width - 3.0, 2.8), corner, QPointF(width - 2.5, bottom)};
    painter.drawPolyline(points, 3);
}

// Antialiasing leaves grey levels only, but the picture is made strictly grey
// so that the LCD shows no colour fringes.
QImage ToGrey(const QImage& image)
{
    QImage grey = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int v = qGray(line[x]);
            line[x] = qRgb(v, v, v);
        }
    }
    return grey;
}

} // namespace

QImage DrawLcdPicture(int index)
{
    const tLcdPictureFile& info = kLcdPictureFiles[index];
    QImage image(info.width, info.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    if (index == kLcdDotPicture) {
        image.fill(Qt::black);
        return ToGrey(image);
    }

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = info.width;
    const qreal bandBottom = kBandTop + kBandHeight;
    switch (index) {
    case 0: FillWord(painter, 2, w - 2, QStringLiteral("i"), false, Qt::black); break;
    case 1: DrawAngleSign(painter, w); break;
    case 2:
        DrawTriangle(painter, QPointF(2, kBandTop + kBandHeight / 2), QPointF(w - 3, 2.5),
                     QPointF(w - 3, bandBottom - 1.5));
        break;
    case 4: FillWord(painter, 1, w - 1, QStringLiteral("S"), false, Qt::black); break;
    case 5: FillWord(painter, 1, w - 1, QStringLiteral("A"), false, Qt::black); break;
    case 6: FillWord(painter, 1, w - 1, QStringLiteral("M"), false, Qt::black); break;
    case 7: FillWord(painter, 1, w - 1, QStringLiteral("STO"), true, Qt::black); break;
    case 8: {
        // The recall mark is too low for the shared band: it fills its
        // picture but for a clear frame of white.
        QPainterPath path;
        path.addText(0, 0, LegendFont(100, true, true), QStringLiteral("RCL"));
        const QRectF bounds = path.boundingRect();
        QTransform transform;
        transform.translate(1, 0.5);
        transform.scale((w - 2.0) / bounds.width(), (info.height - 1.6) / bounds.height());
        transform.translate(-bounds.left(), -bounds.top());
        painter.fillPath(transform.map(path), Qt::black);
        break;
    }
    case 9: FillWord(painter, 0.5, w - 0.5, QStringLiteral("ENG"), true, Qt::black, 0.4); break;
    case 10: FillWord(painter, 1, w - 1, QStringLiteral("D"), false, Qt::black); break;
    case 11: FillWord(painter, 1, w - 1, QStringLiteral("R"), false, Qt::black); break;
    case 12: FillWord(painter, 1, w - 1, QStringLiteral("G"), false, Qt::black); break;
    case 13: FillWord(painter, 1, w - 1, QStringLiteral("FIX"), true, Qt::black); break;
    case 14: FillWord(painter, 1, w - 1, QStringLiteral("SCI"), true, Qt::black); break;
    case 15: FillWord(painter, 1, w - 1, QStringLiteral("Math"), true, Qt::black); break;
    case 16:
        DrawTriangle(painter, QPointF(1.5, 3.5), QPointF(w - 1.5, 3.5),
                     QPointF(w / 2.0, bandBottom - 1));
        break;
    case 17:
        DrawTriangle(painter, QPointF(w / 2.0, 2), QPointF(1.5, bandBottom - 2.5),
                     QPointF(w - 1.5, bandBottom - 2.5));
        break;
    case 18: FillWord(painter, 0.5, w - 0.5, QStringLiteral("Disp"), true, Qt::black, 0.45); break;
    default: break;
    }
    painter.end();
    return ToGrey(image);
}

QImage DrawLcdPreview(const QImage (&pictures)[kLcdPictureFileCount])
{
    QImage canvas(kLcdCanvasWidth, kLcdCanvasHeight, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    for (const tLcdIconPlace& cell : kLcdIconPlaces)
        painter.drawImage(cell.x, kLcdIconTop, pictures[cell.picture]);
    // A checkerboard over the whole matrix, with its outer frame of dots lit,
    // shows where the dots begin and end.
    for (int line = 1; line <= 63; ++line) {
        for (int column = 0; column < 192; ++column) {
            const bool frame = line == 1 || line == 63 || column == 0 || column == 191;
            if (frame || (line / 4 + column / 4) % 2 == 0)
                painter.drawImage(DotX(column), DotY(line), pictures[kLcdDotPicture]);
        }
    }
    return canvas;
}

} // namespace kv9art
