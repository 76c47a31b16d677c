/*
 * Measures and paints one-line legends and the fraction template. ParseLegend cuts the markup into
 * runs; RunWidth measures a run and DrawRun paints it, both splitting its text at the box
 * characters. The two must advance by the same amounts, or DrawLegend's centring and the places of
 * later runs drift. Script size, box size and rise all derive from the base font, which must
 * therefore have its size set in pixels, as LegendFont does.
 */
#include "Legend.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kv9art {

namespace {

constexpr QChar kBigBox(0x25A1);
constexpr QChar kSmallBox(0x25AB);
constexpr qreal kScriptScale = 0.62;

bool IsBox(QChar c)
{
    return c == kBigBox || c == kSmallBox;
}

QFont ScriptFont(const QFont& base, int level)
{
    if (level == 0)
        return base;
    QFont font = base;
    // Superscripts and subscripts share this size: a base of 20 gives 12.4, rounded to 12, while a
    // base of 8 gives 5 and is raised to the minimum of 6.
    font.setPixelSize(qMax(6, qRound(base.pixelSize() * kScriptScale)));
    return font;
}

// Capital height of the font; the boxes are sized and the scripts placed by it.
qreal CapHeight(const QFont& font)
{
    return QFontMetricsF(font).capHeight();
}

qreal BoxHeight(const QFont& font, QChar box)
{
    return CapHeight(font) * (box == kBigBox ? 0.95 : 0.75);
}

qreal BoxAdvance(const QFont& font, QChar box)
{
    // The factor 0.8 is the box width used in DrawBox. The other 0.12 is side space, half of which
    // DrawBox leaves on the left as its inset, so a change here needs the same change there.
    return BoxHeight(font, box) * 0.8 + font.pixelSize() * 0.12;
}

qreal RunWidth(const LegendRun& run, const QFont& base)
{
    const QFont font = ScriptFont(base, run.level);
    const QFontMetricsF metrics(font);
    qreal width = 0;
    QString text;
    for (QChar c : run.text) {
        if (IsBox(c)) {
            // Boxes are not glyphs of the font here, so the text gathered so far is measured first
            // and the box adds its own advance.
            width += metrics.horizontalAdvance(text) + BoxAdvance(font, c);
            text.clear();
        } else {
            text += c;
        }
    }
    return width + metrics.horizontalAdvance(text);
}

// Vertical offset of a run's baseline against the legend's baseline.
qreal RunRise(const QFont& base, int level)
{
    // Taken from the base font, not from the smaller script font. As y grows downwards, a capital
    // height of 10 puts a superscript 6.2 higher and a subscript 2.8 lower.
    const qreal cap = CapHeight(base);
    if (level > 0)
        return -cap * 0.62;
    if (level < 0)
        return cap * 0.28;
    return 0;
}

void DrawBox(QPainter& painter, const QFont& font, QChar box, qreal x, qreal baseline,
             const QColor& colour)
{
    const qreal height = BoxHeight(font, box);
    const qreal width = height * 0.8;
    const qreal pen = qMax<qreal>(1.2, font.pixelSize() / 13.0);
    const qreal inset = font.pixelSize() * 0.06;
    painter.save();
    painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on the rectangle's edge, so moving that edge in by half a pen keeps
    // the outer edge at exactly width by height.
    painter.drawRect(
        QRectF(x + inset + pen / 2, baseline - height + pen / 2, width - pen, height - pen));
    painter.restore();
}

void DrawRun(QPainter& painter, const LegendRun& run, const QFont& base, qreal x, qreal baseline,
             const QColor& colour)
{
    const QFont font = ScriptFont(base, run.level);
    const QFontMetricsF metrics(font);
    const qreal y = baseline + RunRise(base, run.level);
    painter.setFont(font);
    painter.setPen(colour);
    QString text;
    // Draws the pending text and moves x, which is captured by reference, so that a box following
    // it starts where the text ends.
    auto flush = [&]() {
        if (text.isEmpty())
            return;
        painter.drawText(QPointF(x, y), text);
        x += metrics.horizontalAdvance(text);
        text.clear();
    };
    for (QChar c : run.text) {
        if (IsBox(c)) {
            flush();
            DrawBox(painter, font, c, x, y, colour);
            x += BoxAdvance(font, c);
        } else {
            text += c;
        }
    }
    // Text after the last box, or the whole run if it has none, is still pending.
    flush();
}

} // namespace

QFont LegendFont(int pixelSize, bool bold, bool condensed)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    if (condensed)
        font.setStretch(QFont::SemiCondensed);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Without font merging, a character the face lacks is not borrowed from another font. Without
    // subpixel antialiasing, the edges get no colour fringes.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias |
                                               QFont::NoFontMerging));
    return font;
}

QVector<LegendRun> ParseLegend(const QString& markup)
{
    QVector<LegendRun> runs;
    LegendRun current;
    // Ends the plain run, dropping it if empty, and resets the level to 0.
    auto close = [&]() {
        if (!current.text.isEmpty())
            runs.append(current);
        current = LegendRun();
    };
    for (int i = 0; i < markup.size(); ++i) {
        const QChar c = markup.at(i);
        // The mark counts as markup only with a brace right after it and a closing brace further
        // on; the ^ in "x^2" stays text.
        const bool script = (c == '^' || c == '_') && i + 1 < markup.size() &&
                            markup.at(i + 1) == '{' && markup.indexOf('}', i + 2) > 0;
        if (script) {
            close();
            // The first closing brace ends the script, so scripts do not nest. "10^{x}" gives "10"
            // at level 0 and "x" at level 1; i stops on the brace and the loop steps past it.
            const int end = markup.indexOf('}', i + 2);
            runs.append({markup.mid(i + 2, end - i - 2), c == '^' ? 1 : -1});
            i = end;
        } else {
            current.text += c;
        }
    }
    close();
    return runs;
}

qreal LegendWidth(const QString& markup, const QFont& font)
{
    qreal width = 0;
    for (const LegendRun& run : ParseLegend(markup))
        width += RunWidth(run, font);
    return width;
}

void DrawLegend(QPainter& painter, const QString& markup, QFont font, const QPointF& centre,
                qreal maxWidth, const QColor& colour)
{
    // The font is a copy, so the caller's stays as it was. Shrinking ends at 8 pixels, and a
    // legend still too wide is then drawn at that size.
    while (font.pixelSize() > 8 && LegendWidth(markup, font) > maxWidth)
        font.setPixelSize(font.pixelSize() - 1);
    const QVector<LegendRun> runs = ParseLegend(markup);
    qreal x = centre.x() - LegendWidth(markup, font) / 2;
    const qreal baseline = centre.y() + CapHeight(font) / 2;
    painter.save();
    for (const LegendRun& run : runs) {
        DrawRun(painter, run, font, x, baseline, colour);
        x += RunWidth(run, font);
    }
    painter.restore();
}

void DrawFractionTemplate(QPainter& painter, const QPointF& centre, qreal height, bool mixed,
                          const QColor& colour)
{
    const qreal pen = qMax<qreal>(1.3, height / 16.0);
    const qreal gap = height * 0.09;
    // The two boxes, two gaps and the bar add up to height: for 32 the pen is 2, each gap 2.88 and
    // each box 12.12.
    const qreal boxHeight = (height - 2 * gap - pen) / 2;
    const qreal boxWidth = boxHeight * 1.15;
    const qreal barWidth = boxWidth + height * 0.3;
    const qreal wholeHeight = height * 0.62;
    const qreal wholeBoxWidth = wholeHeight * 0.8;
    // Includes the space between the whole-number box and the fraction; 0 centres a plain fraction
    // by itself.
    const qreal wholeWidth = mixed ? wholeBoxWidth + height * 0.14 : 0;
    const qreal left = centre.x() - (wholeWidth + barWidth) / 2;
    const qreal top = centre.y() - height / 2;
    const qreal fractionCentre = left + wholeWidth + barWidth / 2;

    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    auto box = [&](qreal x, qreal y, qreal w, qreal h) {
        painter.drawRect(QRectF(x + pen / 2, y + pen / 2, w - pen, h - pen));
    };
    box(fractionCentre - boxWidth / 2, top, boxWidth, boxHeight);
    box(fractionCentre - boxWidth / 2, top + height - boxHeight, boxWidth, boxHeight);
    // Flat caps end the bar exactly at barWidth; square caps would add half a pen at both ends.
    painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::FlatCap));
    const qreal barY = centre.y();
    painter.drawLine(QPointF(left + wholeWidth, barY), QPointF(left + wholeWidth + barWidth, barY));
    if (mixed) {
        painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        box(left, centre.y() - wholeHeight / 2, wholeBoxWidth, wholeHeight);
    }
    painter.restore();
}

} // namespace kv9art
