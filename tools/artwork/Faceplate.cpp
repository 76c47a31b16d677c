/*
 * Paints the calculator's front into one image from back to front: body, upper plate, solar strip,
 * display, names, then keys. DrawFaceplate hands a single painter through these passes; pen, brush
 * and font carry over from one to the next, so each pass sets what it uses. Key positions and
 * legends come from kFaceplateKeys, and the display is placed by the kLcd constants.
 * MissingLegendGlyphs paints nothing and can run first: it tests the same key legends against the
 * legend font.
 */
#include "Faceplate.h"

#include "FaceplateKeys.h"
#include "Legend.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace kv9art {

namespace {

// Colours of the body and its printing.
const QColor kOutside(0x121315);
// A QColor made from a plain RGB number is opaque, whatever its top byte holds. Translucent
// colours need the four-component form or setAlpha.
const QColor kBodyTop(0x383a40);
const QColor kBodyMiddle(0x2d2f34);
const QColor kBodyBottom(0x222327);
const QColor kPrintGrey(0x9a9da4);
const QColor kPrintWhite(0xeeeff1);
const QColor kShiftColour(0xf2b33d);
const QColor kAlphaColour(0xec5c50);
const QColor kAccentOrange(0xf08a3e);

// Colours of the display glass and of its lit segments.
const QColor kGlassTop(0xc8d1bc);
const QColor kGlassBottom(0xb2bda7);
const QColor kSegment(0x232a22);

// The paint for one kind of cap. The skirt is the side that shows around the raised face, and both
// are shaded from their Top to their Bottom colour. The alpha of the highlight sets how strongly
// the face's rim shines: 70 on the dark caps, 200 on the light ones.
struct CapColours
{
    QColor skirtTop, skirtBottom, faceTop, faceBottom, highlight, legend;
};

const CapColours kFunctionCap{QColor(0x2b2d32), QColor(0x1b1c20),          QColor(0x50535a),
                              QColor(0x3e4147), QColor(255, 255, 255, 70), QColor(0xf4f4f5)};
const CapColours kNumberCap{QColor(0xa6a6a1), QColor(0x8b8b86),           QColor(0xf3f2ed),
                            QColor(0xd5d4ce), QColor(255, 255, 255, 200), QColor(0x1d1e21)};
const CapColours kAccentCap{QColor(0xb9531b), QColor(0x963c0f),           QColor(0xf79d56),
                            QColor(0xe3722b), QColor(255, 225, 200, 160), QColor(0xffffff)};

// With QRectF, right() is exactly left + width, where the integer QRect would give one less. The
// centre and radii of the cursor pad are computed from these edges.
QRectF KeyRect(const FaceplateKey& key)
{
    return QRectF(key.left, key.top, key.width, key.height);
}

QColor LegendColourOf(LegendColour colour)
{
    switch (colour) {
    case LegendColour::Shift: return kShiftColour;
    case LegendColour::Alpha: return kAlphaColour;
    case LegendColour::White: break;
    }
    return kPrintWhite;
}

// Matches the whole legend only: box, slash, box is three characters, and the form with another
// box in front is four. PrintLegend tells the two apart by that length.
bool IsFractionTemplate(const QString& legend)
{
    return legend == QStringLiteral("\u25A1/\u25A1") ||
           legend == QStringLiteral("\u25A1\u25A1/\u25A1");
}

// A legend as printed: the fraction templates are stacked, everything else
// is typeset on one line.
void PrintLegend(QPainter& painter, const QString& legend, const QFont& font, QPointF centre,
                 qreal maxWidth, const QColor& colour)
{
    if (IsFractionTemplate(legend)) {
        // The stacked template is sized from the font, 1.7 capital heights tall; maxWidth plays no
        // part for it.
        const qreal height = QFontMetricsF(font).capHeight() * 1.7;
        DrawFractionTemplate(painter, centre, height, legend.size() == 4, colour);
        return;
    }
    if (legend == QStringLiteral(",")) {
        // A comma hangs below the baseline: lift it so its ink sits centred.
        centre.ry() -= QFontMetricsF(font).capHeight() * 0.3;
    }
    DrawLegend(painter, legend, font, centre, maxWidth, colour);
}

void PaintBody(QPainter& painter)
{
    painter.fillRect(QRect(0, 0, kFaceplateWidth, kFaceplateHeight), kOutside);
    const QRectF body(4, 4, kFaceplateWidth - 8, kFaceplateHeight - 8);
    QLinearGradient shade(0, 0, 0, kFaceplateHeight);
    shade.setColorAt(0.0, kBodyTop);
    shade.setColorAt(0.4, kBodyMiddle);
    shade.setColorAt(1.0, kBodyBottom);
    QPainterPath outline;
    outline.addRoundedRect(body, 64, 64);
    painter.fillPath(outline, shade);

    // The moulded edge catches the light from above.
    QLinearGradient edge(0, 0, 0, kFaceplateHeight);
    edge.setColorAt(0.0, QColor(255, 255, 255, 90));
    edge.setColorAt(0.5, QColor(255, 255, 255, 28));
    edge.setColorAt(1.0, QColor(255, 255, 255, 12));
    painter.setPen(QPen(QBrush(edge), 2.0));
    painter.setBrush(Qt::NoBrush);
    // The corner radius shrinks by as much as the outline moves inwards, 64 to 63 here and 60
    // below, which keeps the lines parallel around the corners.
    painter.drawRoundedRect(body.adjusted(1, 1, -1, -1), 63, 63);
    painter.setPen(QPen(QColor(0, 0, 0, 110), 1.5));
    painter.drawRoundedRect(body.adjusted(4, 4, -4, -4), 60, 60);
}

// The upper plate that carries the solar cells, the display and the names.
void PaintUpperPlate(QPainter& painter)
{
    const QRectF plate(22, 28, kFaceplateWidth - 44, 808);
    QLinearGradient shade(0, plate.top(), 0, plate.bottom());
    shade.setColorAt(0.0, QColor(0x3f4147));
    shade.setColorAt(1.0, QColor(0x303237));
    painter.setPen(Qt::NoPen);
    // A dark copy 3 pixels lower goes down first; the plate then covers all of it but the lower
    // edge, which remains as a shadow.
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawRoundedRect(plate.translated(0, 3), 44, 44);
    painter.setBrush(shade);
    painter.drawRoundedRect(plate, 44, 44);

    // Fine horizontal brushing, the same on every run of the generator.
    painter.save();
    // Keeps the brushing 2 pixels inside the plate and within its round corners. The clip must be
    // lifted again before the rim is drawn, as the rim lies only 0.75 of a pixel inside the edge
    // and would be cut off.
    QPainterPath face;
    face.addRoundedRect(plate.adjusted(2, 2, -2, -2), 42, 42);
    painter.setClipPath(face);
    // A linear congruential generator with a fixed start; quint32 arithmetic wraps on overflow,
    // which the generator relies on. Strength and tone are taken from high bits because the low
    // bits of such a generator repeat after a few steps. Another seed or an extra step changes the
    // whole pattern.
    quint32 seed = 0x4b563921u;
    for (int y = int(plate.top()); y < int(plate.bottom()); ++y) {
        seed = seed * 1664525u + 1013904223u;
        const int alpha = int(seed >> 29); // 0..7
        const bool light = (seed >> 20) & 1;
        painter.setPen(QPen(light ? QColor(255, 255, 255, alpha) : QColor(0, 0, 0, alpha), 1));
        // The half pixel puts a line one pixel wide exactly on its row; on a whole number,
        // antialiasing would smear it over two rows.
        painter.drawLine(QPointF(plate.left(), y + 0.5), QPointF(plate.right(), y + 0.5));
    }
    painter.restore();

    QLinearGradient rim(0, plate.top(), 0, plate.bottom());
    rim.setColorAt(0.0, QColor(255, 255, 255, 80));
    rim.setColorAt(0.15, QColor(255, 255, 255, 25));
    rim.setColorAt(1.0, QColor(255, 255, 255, 10));
    painter.setPen(QPen(QBrush(rim), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(plate.adjusted(0.75, 0.75, -0.75, -0.75), 44, 44);
}

void PaintSolarStrip(QPainter& painter)
{
    const QRectF frame(494, 92, 362, 112);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 35));
    painter.drawRoundedRect(frame.translated(0, 1.5), 9, 9);
    painter.setBrush(QColor(0x17131a));
    painter.drawRoundedRect(frame, 9, 9);

    const QRectF cells = frame.adjusted(7, 7, -7, -7);
    constexpr int kCells = 4;
    const qreal gap = 3;
    // The strip inside the frame is 348 wide; less three gaps of 3 that leaves 339, so each cell
    // is 84.75 wide.
    const qreal cellWidth = (cells.width() - gap * (kCells - 1)) / kCells;
    for (int i = 0; i < kCells; ++i) {
        const QRectF cell(cells.left() + i * (cellWidth + gap), cells.top(), cellWidth,
                          cells.height());
        QLinearGradient shade(0, cell.top(), 0, cell.bottom());
        shade.setColorAt(0.0, QColor(0x4a3441));
        shade.setColorAt(0.55, QColor(0x35242f));
        shade.setColorAt(1.0, QColor(0x2a1c25));
        painter.fillRect(cell, shade);
        // The collecting fingers of the cell.
        painter.setPen(QPen(QColor(150, 120, 140, 55), 1));
        // The first finger lies at y 105.5, the middle of a pixel row, and steps of 7 keep the
        // rest there too, so they stay sharp. The last one ends at least 3 above the cell's lower
        // edge.
        for (qreal y = cell.top() + 6.5; y < cell.bottom() - 3; y += 7)
            painter.drawLine(QPointF(cell.left() + 2, y), QPointF(cell.right() - 2, y));
        painter.setPen(QPen(QColor(170, 140, 160, 80), 1.4));
        painter.drawLine(QPointF(cell.center().x(), cell.top() + 2),
                         QPointF(cell.center().x(), cell.bottom() - 2));
    }
    // The glass over the cells reflects the room.
    QLinearGradient gloss(cells.topLeft(), QPointF(cells.left() + 140, cells.bottom()));
    gloss.setColorAt(0.0, QColor(255, 255, 255, 46));
    gloss.setColorAt(0.6, QColor(255, 255, 255, 8));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillRect(cells, gloss);

    QFont font = LegendFont(19, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    painter.setFont(font);
    painter.setPen(kPrintGrey);
    // The points given to drawText are the left ends of the baselines, not the top corners of the
    // text.
    painter.drawText(QPointF(82, 142), QStringLiteral("SCIENTIFIC"));
    painter.drawText(QPointF(82, 170), QStringLiteral("CALCULATOR"));
    painter.setPen(QPen(kAccentOrange, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(83, 186), QPointF(150, 186));
}

// A 5 x 7 dot font for the sample display, one string of five dots per row.
struct DotGlyph
{
    char name;
    // Top row first, with '#' for a lit dot. Each string must hold five characters, because
    // WriteDots reads columns 0 to 4 without looking at the length.
    const char* rows[7];
};

// clang-format off
constexpr DotGlyph kDotGlyphs[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'*', {".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "....."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
};
// clang-format on

const DotGlyph* FindDotGlyph(char c)
{
    for (const DotGlyph& glyph : kDotGlyphs) {
        if (glyph.name == c)
            return &glyph;
    }
    // For a character without a glyph WriteDots lights nothing but still advances one cell,
    // leaving a gap.
    return nullptr;
}

// One lit segment on the glass, with the faint shadow it casts on the
// reflector behind the liquid crystal.
void LightSegment(QPainter& painter, const QRectF& segment, qreal darkness)
{
    // The shadow goes first so that the ink covers it where they overlap. Darkness runs from 0 to
    // 1 and scales both alphas: 0.5 gives a shadow of 22 and ink of 117, 1.0 gives 45 and 235.
    painter.fillRect(segment.translated(2, 3), QColor(35, 45, 30, int(45 * darkness)));
    QColor ink = kSegment;
    ink.setAlpha(int(235 * darkness));
    painter.fillRect(segment, ink);
}

// Turns a matrix position into picture pixels: DotY and DotX give the offset from the glass's top
// left corner, and the dot itself is 4 x 4 pixels.
void LightDot(QPainter& painter, int line, int column)
{
    LightSegment(painter, QRectF(kLcdLeft + DotX(column), kLcdTop + DotY(line), 4, 4), 1.0);
}

// Writes text on the dot matrix, top-left dot at (line, column), each dot of
// the font drawn as scale x scale matrix dots; returns the next free column.
int WriteDots(QPainter& painter, const char* text, int line, int column, int scale)
{
    for (const char* c = text; *c; ++c) {
        const DotGlyph* glyph = FindDotGlyph(*c);
        if (glyph) {
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) {
                    if (glyph->rows[row][col] != '#')
                        continue;
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            LightDot(painter, line + row * scale + dy, column + col * scale + dx);
                }
            }
        }
        // Five dots of glyph and one of space, times the scale. The space is added after the last
        // character too, so the returned column already stands clear of the text.
        column += 6 * scale;
    }
    return column;
}

// Lights a status icon, the picture's grey levels giving the segment's density.
void LightIcon(QPainter& painter, const QImage& picture, int canvasX)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // qGray looks at red, green and blue but not at alpha, so the background of a picture
            // has to be near white in its colour, not merely transparent.
            const int level = qGray(picture.pixel(x, y));
            // Levels from 250 up count as background and are skipped. Below that, black gives
            // density 1.0 and level 128 about 0.5; each picture pixel becomes one faceplate pixel.
            if (level < 250)
                LightSegment(painter,
                             QRectF(kLcdLeft + canvasX + x, kLcdTop + kLcdIconTop + y, 1, 1),
                             (255 - level) / 255.0);
        }
    }
}

void PaintSampleDisplay(QPainter& painter, const QImage (&pictures)[kLcdPictureFileCount])
{
    // Angle unit degrees, natural input and output.
    for (const tLcdIconPlace& cell : kLcdIconPlaces) {
        // The picture number is also the index into the array, so the array must keep the order
        // the icon table expects. Icons other than these two stay unlit.
        if (cell.picture == 10 || cell.picture == 15)
            LightIcon(painter, pictures[cell.picture], cell.x);
    }
    const int end = WriteDots(painter, "12*(3+4)", 2, 1, 1);
    for (int line = 1; line <= 9; ++line)
        LightDot(painter, line, end);
    // A fixed text, not calculated: a change to the sample expression needs its new result written
    // here.
    const char* result = "84";
    // Each character takes 12 columns at scale 2, less the 2 of space after the last. For "84"
    // that is 22, so writing starts at column 169 and the last column used is 190, however long
    // the result is.
    const int width = int(qstrlen(result)) * 12 - 2;
    WriteDots(painter, result, 47, 191 - width, 2);
}

void PaintDisplay(QPainter& painter, const QImage (&pictures)[kLcdPictureFileCount])
{
    // The bezel is a dark well in the plate; its lower lip catches the light.
    const QRectF bezel(44, 326, 841, 406);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 45));
    painter.drawRoundedRect(bezel.translated(0, 2), 26, 26);
    QLinearGradient well(0, bezel.top(), 0, bezel.bottom());
    well.setColorAt(0.0, QColor(0x0f1012));
    well.setColorAt(0.12, QColor(0x17181b));
    well.setColorAt(1.0, QColor(0x1f2024));
    painter.setBrush(well);
    painter.drawRoundedRect(bezel, 26, 26);

    painter.setBrush(QColor(0x08090a));
    // A nearly black margin 7 pixels wide on every side of the glass; the glass painted next
    // covers the rest of this rectangle.
    painter.drawRoundedRect(QRectF(kLcdLeft - 7, kLcdTop - 7, kLcdWidth + 14, kLcdHeight + 14), 5,
                            5);

    const QRect glass(kLcdLeft, kLcdTop, kLcdWidth, kLcdHeight);
    QLinearGradient shade(0, glass.top(), 0, glass.bottom());
    shade.setColorAt(0.0, kGlassTop);
    shade.setColorAt(1.0, kGlassBottom);
    painter.fillRect(glass, shade);
    // The light builds up slowly to 45 percent of the diagonal and is gone by 55 percent, which
    // gives the band one soft and one harder edge.
    QLinearGradient sheen(glass.topLeft(), glass.bottomRight());
    sheen.setColorAt(0.0, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.45, QColor(255, 255, 255, 30));
    sheen.setColorAt(0.55, QColor(255, 255, 255, 0));
    painter.fillRect(glass, sheen);
    // The bezel's edge shades the top of the glass.
    QLinearGradient lip(0, glass.top(), 0, glass.top() + 10);
    lip.setColorAt(0.0, QColor(0, 0, 0, 55));
    lip.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.fillRect(QRect(glass.left(), glass.top(), glass.width(), 10), lip);

    painter.save();
    // Segment shadows fall 2 pixels right and 3 down, so without the clip those at the border
    // could spill onto the bezel.
    painter.setClipRect(glass);
    PaintSampleDisplay(painter, pictures);
    painter.restore();
}

void PaintNames(QPainter& painter)
{
    QFont brand = LegendFont(48, true);
    brand.setLetterSpacing(QFont::AbsoluteSpacing, 9);
    painter.setFont(brand);
    // The dark copy lies 2 pixels lower and has to be drawn before the white one, which would
    // otherwise be covered by its own shadow.
    painter.setPen(QColor(0, 0, 0, 120));
    painter.drawText(QPointF(82, 809), QStringLiteral("KELVARO"));
    painter.setPen(kPrintWhite);
    painter.drawText(QPointF(82, 807), QStringLiteral("KELVARO"));

    QFont model = LegendFont(40, true);
    QFont ultra = LegendFont(40, false);
    ultra.setItalic(true);
    // The trailing space is the gap between the two words; it is measured and drawn in the upright
    // font.
    const QString kv9 = QStringLiteral("KV-9 ");
    const QString plus = QStringLiteral("Ultra");
    const qreal kv9Width = QFontMetricsF(model).horizontalAdvance(kv9);
    const qreal plusWidth = QFontMetricsF(ultra).horizontalAdvance(plus);
    // Works back from the right margin at 848, so the pair stays flush right whatever widths the
    // font gives.
    const qreal left = 848 - kv9Width - plusWidth;
    painter.setFont(model);
    painter.setPen(kPrintWhite);
    painter.drawText(QPointF(left, 805), kv9);
    painter.setFont(ultra);
    painter.setPen(kAccentOrange);
    painter.drawText(QPointF(left + kv9Width, 805), plus);
}

// Draws shadow, skirt, face and shine, each over the one before. The shadow reaches 3 pixels below
// the cap, and callers must leave that room inside the key's rectangle. The radius must be above
// 2.5, as the inner outlines subtract up to that much.
void PaintCapBody(QPainter& painter, const QRectF& cap, qreal radius, const CapColours& colours)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 130));
    painter.drawRoundedRect(cap.translated(0, 3), radius, radius);

    QLinearGradient skirt(0, cap.top(), 0, cap.bottom());
    skirt.setColorAt(0.0, colours.skirtTop);
    skirt.setColorAt(1.0, colours.skirtBottom);
    painter.setBrush(skirt);
    painter.drawRoundedRect(cap, radius, radius);

    // The deeper margin at the bottom shows more of the skirt there, so the cap looks raised.
    // CapFace uses the same margins to centre the legend; change both together.
    const QRectF face = cap.adjusted(3, 2, -3, -6);
    QLinearGradient top(0, face.top(), 0, face.bottom());
    top.setColorAt(0.0, colours.faceTop);
    top.setColorAt(1.0, colours.faceBottom);
    painter.setBrush(top);
    painter.drawRoundedRect(face, radius - 2, radius - 2);

    // The shine ends at the middle of the face, where the highlight reaches alpha 0, so only the
    // upper half of the rim is lit.
    QLinearGradient shine(0, face.top(), 0, face.center().y());
    shine.setColorAt(0.0, colours.highlight);
    QColor clear = colours.highlight;
    clear.setAlpha(0);
    shine.setColorAt(1.0, clear);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(shine), 1.4));
    painter.drawRoundedRect(face.adjusted(0.7, 0.7, -0.7, -0.7), radius - 2.5, radius - 2.5);
}

// The face of a cap, where its legend is printed.
QRectF CapFace(const QRectF& cap)
{
    return cap.adjusted(3, 2, -3, -6);
}

void PaintKeyCap(QPainter& painter, const FaceplateKey& key)
{
    const QRectF rect = KeyRect(key);
    // Decoded before its length is used: a sign outside ASCII takes several bytes in UTF-8, yet a
    // sign such as U+00D7 must count as one character below.
    const QString legend = QString::fromUtf8(key.Legend());
    switch (key.style) {
    case CapStyle::Function: {
        const QRectF cap = rect.adjusted(4, 3, -4, -6);
        PaintCapBody(painter, cap, 11, kFunctionCap);
        const QRectF face = CapFace(cap);
        PrintLegend(painter, legend, LegendFont(27, true), face.center(), face.width() - 10,
                    kFunctionCap.legend);
        break;
    }
    case CapStyle::Number:
    case CapStyle::Accent: {
        const CapColours& colours = key.style == CapStyle::Accent ? kAccentCap : kNumberCap;
        // Leaves room for the shadow. For the 0 key, from 1882 to 1979, the cap spans 1885 to 1973
        // and its shadow ends at 1976, still inside the rectangle that the button shows.
        const QRectF cap = rect.adjusted(4, 3, -4, -6);
        PaintCapBody(painter, cap, 15, colours);
        const QRectF face = CapFace(cap);
        const bool single = legend.size() == 1;
        const bool digit = single && legend.at(0).isDigit();
        // A digit gets size 48, any other lone character 52 and everything longer 34. Markup
        // characters count towards the length.
        const int size = digit ? 48 : single ? 52 : 34;
        PrintLegend(painter, legend, LegendFont(size, true), face.center(), face.width() - 12,
                    colours.legend);
        break;
    }
    case CapStyle::Blank: {
        // The key's name is printed on the body, above a small cap that
        // carries nothing.
        DrawLegend(painter, legend, LegendFont(18, true),
                   QPointF(rect.center().x(), rect.top() + 13), rect.width() - 8,
                   LegendColourOf(key.legendColour));
        // Starts 27 pixels down to clear the printed name and ends 8 above the rectangle's lower
        // edge, which leaves 5 below the shadow.
        const QRectF cap(rect.left() + 20, rect.top() + 27, rect.width() - 40, rect.height() - 35);
        PaintCapBody(painter, cap, 9, kFunctionCap);
        break;
    }
    // The four pad styles come here; PaintCursorPad has already drawn them as one piece.
    default: break;
    }
}

void PaintSecondaryLegends(QPainter& painter, const FaceplateKey& key)
{
    const QString shift = QString::fromUtf8(key.ShiftLegend());
    const QString alpha = QString::fromUtf8(key.AlphaLegend());
    const QFont font = LegendFont(19, true, true);
    // This centre line lies above the key's rectangle, so the legends are printed on the body and
    // do not move with the button picture.
    const qreal y = key.top - 15;
    // Without an ALPHA legend the SHIFT legend has the full width to itself and is centred over
    // the key.
    if (alpha.isEmpty()) {
        if (!shift.isEmpty())
            PrintLegend(painter, shift, font, QPointF(key.left + key.width / 2.0, y), key.width + 4,
                        kShiftColour);
        return;
    }
    // With both present, SHIFT may take 5 to 75 percent of the key's width and ALPHA 75 to 99, so
    // the two areas meet without overlapping. On a key 100 wide, ALPHA is centred at 87 with 12 to
    // either side.
    if (!shift.isEmpty())
        PrintLegend(painter, shift, font, QPointF(key.left + key.width * 0.40, y), key.width * 0.7,
                    kShiftColour);
    PrintLegend(painter, alpha, font, QPointF(key.left + key.width * 0.87, y), key.width * 0.24,
                kAlphaColour);
}

// Returns the first key of the style, which is enough for the pad because each of its four styles
// occurs once in the table. A style that no key has yields the first entry, so the reference is
// valid in any case.
const FaceplateKey& KeyOfStyle(CapStyle style)
{
    for (const FaceplateKey& key : kFaceplateKeys) {
        if (key.style == style)
            return key;
    }
    return kFaceplateKeys[0];
}

// The direction must have length 1, since it is multiplied by the arrow's length and, turned a
// quarter, by half its width. For the up arrow, tip (464.5, 866) and direction (0, -1) put the
// base at y 881 with corners 13 to either side.
void PaintArrow(QPainter& painter, QPointF tip, QPointF direction, qreal length, qreal width)
{
    const QPointF normal(-direction.y(), direction.x());
    const QPointF base = tip - direction * length;
    const QPointF points[3] = {tip, base + normal * (width / 2), base - normal * (width / 2)};
    painter.setPen(QPen(QColor(0, 0, 0, 90), 1));
    painter.setBrush(QColor(0xe9eaec));
    painter.drawPolygon(points, 3);
}

// The round cursor pad between the top-row keys; its four rims are the up,
// down, left and right keys.
void PaintCursorPad(QPainter& painter)
{
    const QRectF up = KeyRect(KeyOfStyle(CapStyle::PadUp));
    const QRectF down = KeyRect(KeyOfStyle(CapStyle::PadDown));
    const QRectF left = KeyRect(KeyOfStyle(CapStyle::PadLeft));
    const QRectF right = KeyRect(KeyOfStyle(CapStyle::PadRight));
    // The pad spans the outer edges of its four keys: 345 to 584 across and 854 to 1036 down, so
    // the centre is (464.5, 945) and the radii below come to 115.5 and 86.
    const QPointF centre((left.left() + right.right()) / 2, (up.top() + down.bottom()) / 2);
    const qreal rx = (right.right() - left.left()) / 2 - 4;
    const qreal ry = (down.bottom() - up.top()) / 2 - 5;

    // Two pixels are taken off the height only, so the pad ends at 1029 and its shadow at 1032,
    // within the down key's rectangle, which ends at 1036.
    const QRectF outer(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry - 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 130));
    painter.drawEllipse(outer.translated(0, 3));
    QLinearGradient skirt(0, outer.top(), 0, outer.bottom());
    skirt.setColorAt(0.0, QColor(0x2c2e33));
    skirt.setColorAt(1.0, QColor(0x1a1b1f));
    painter.setBrush(skirt);
    painter.drawEllipse(outer);

    const QRectF face = outer.adjusted(4, 3, -4, -7);
    // The bright spot sits a quarter of the face's height above the middle, in line with the light
    // from above on the body and the caps.
    QRadialGradient dome(face.center() - QPointF(0, face.height() * 0.25), rx * 1.1);
    dome.setColorAt(0.0, QColor(0x64676f));
    dome.setColorAt(0.7, QColor(0x4a4d54));
    dome.setColorAt(1.0, QColor(0x3a3d43));
    painter.setBrush(dome);
    painter.drawEllipse(face);
    painter.setBrush(Qt::NoBrush);
    QLinearGradient rim(0, face.top(), 0, face.bottom());
    rim.setColorAt(0.0, QColor(255, 255, 255, 90));
    rim.setColorAt(0.5, QColor(255, 255, 255, 0));
    painter.setPen(QPen(QBrush(rim), 1.4));
    painter.drawEllipse(face.adjusted(0.7, 0.7, -0.7, -0.7));

    // The centre is a fixed recess, not a key.
    const QRectF hub(face.center().x() - 34, face.center().y() - 25, 68, 50);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1.2));
    QLinearGradient well(0, hub.top(), 0, hub.bottom());
    well.setColorAt(0.0, QColor(0x2e3035));
    well.setColorAt(1.0, QColor(0x43464d));
    painter.setBrush(well);
    painter.drawEllipse(hub);

    const qreal cx = centre.x();
    // The left and right rectangles differ in height, 32 and 29, so their centres are averaged to
    // put both arrows on one line.
    const qreal cy = (left.center().y() + right.center().y()) / 2;
    // Each tip is measured from its own key's outer edge, which keeps the whole arrow inside the
    // part of the picture that this key's button shows.
    PaintArrow(painter, QPointF(cx, up.top() + 12), QPointF(0, -1), 15, 26);
    PaintArrow(painter, QPointF(cx, down.bottom() - 14), QPointF(0, 1), 15, 26);
    PaintArrow(painter, QPointF(left.left() + 16, cy), QPointF(-1, 0), 15, 22);
    PaintArrow(painter, QPointF(right.right() - 16, cy), QPointF(1, 0), 15, 22);
}

void PaintKeyboard(QPainter& painter)
{
    // The pad goes first, so that whatever the loop prints near it lies on top.
    PaintCursorPad(painter);
    for (const FaceplateKey& key : kFaceplateKeys) {
        PaintKeyCap(painter, key);
        PaintSecondaryLegends(painter, key);
    }
}

} // namespace

QImage DrawFaceplate(const QImage (&pictures)[kLcdPictureFileCount])
{
    QImage image(kFaceplateWidth, kFaceplateHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(kOutside);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // The order matters, as each pass paints over the earlier ones: the display needs the plate
    // beneath it, and the keys need the finished body.
    PaintBody(painter);
    PaintUpperPlate(painter);
    PaintSolarStrip(painter);
    PaintDisplay(painter, pictures);
    PaintNames(painter);
    PaintKeyboard(painter);
    // Painting has to be finished before the image is converted.
    painter.end();
    // The body pass has filled every pixel with an opaque colour, so dropping the alpha channel
    // loses nothing.
    return image.convertToFormat(QImage::Format_RGB32);
}

QString MissingLegendGlyphs()
{
    const QFontMetricsF regular(LegendFont(20, false));
    const QFontMetricsF bold(LegendFont(20, true));
    QString missing;
    auto check = [&](const char* text) {
        // ParseLegend splits the markup into runs, so the check looks at the text of the runs
        // rather than at the raw legend string.
        for (const LegendRun& run : ParseLegend(QString::fromUtf8(text))) {
            for (QChar c : run.text) {
                const bool box = c == QChar(0x25A1) || c == QChar(0x25AB);
                // Box characters are exempt because they are drawn as shapes and need no glyph.
                // Any other character must exist in both the regular and the bold face, and one
                // that is missing from several legends is reported once.
                if (!box && (!regular.inFont(c) || !bold.inFont(c)) && !missing.contains(c))
                    missing += c;
            }
        }
    };
    for (const FaceplateKey& key : kFaceplateKeys) {
        check(key.Legend());
        check(key.ShiftLegend());
        check(key.AlphaLegend());
    }
    // Empty when nothing is missing; otherwise the characters stand in the order in which they
    // were first met.
    return missing;
}

} // namespace kv9art
