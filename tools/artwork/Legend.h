// Typesetting of the short legends printed on and above the key caps.
//
// A legend is one line of text with a little markup: ^{...} raises a run as a
// superscript, _{...} lowers it as a subscript, and the box characters U+25A1
// and U+25AB are drawn as empty template boxes (the place holders the
// calculator shows for an argument still to be typed).
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QVector>

class QPainter;

namespace kv9art {

struct LegendRun
{
    QString text;
    int level = 0; // 0 on the baseline, +1 superscript, -1 subscript
};

// Splits the markup into runs; unknown or unbalanced markup is kept as text.
QVector<LegendRun> ParseLegend(const QString& markup);

// Width of the typeset legend in pixels for the given base font.
qreal LegendWidth(const QString& markup, const QFont& font);

// Draws the legend centred horizontally on centre.x(), with the capital
// height of the base font centred vertically on centre.y(). The base font is
// made smaller, if needed, until the legend fits into maxWidth.
void DrawLegend(QPainter& painter, const QString& markup, QFont font, const QPointF& centre,
                qreal maxWidth, const QColor& colour);

// The fraction template: a box over a bar over a box, with a whole-number box
// in front of it when mixed is true. height is the height of the whole stack.
void DrawFractionTemplate(QPainter& painter, const QPointF& centre, qreal height, bool mixed,
                          const QColor& colour);

// The font every legend is set in; a fixed face keeps the artwork reproducible.
QFont LegendFont(int pixelSize, bool bold, bool condensed = false);

} // namespace kv9art
