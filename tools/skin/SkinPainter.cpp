// Draws the program's default skin: every picture the windows load from the
// Images folder, in one flat look (SkinStyle.h). Usage: corvane-skin-painter FOLDER

#include "SkinStyle.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace skin;

// The pictures DrawGlyph knows. Its switch has a case for each value and no default, so a value
// added here without a case there draws nothing.
enum class Glyph {
    Play,
    Pause,
    Stop,
    Prev,
    Next,
    Sound,
    Import,
    Scan,
    PlayNow,
    AddList,
    Html,
    Setup,
    Help,
    Folder,
    Artist,
    Heart,
    Recent,
    TopSongs,
    TopArtist,
    Playlist,
    Star,
    Note,
    File,
    Share,
    Repeat,
    Random,
    PageUp,
    PageDown,
    Clear,
    PanelDown,
    PanelUp,
    Grid,
    Lines,
    ArrowUp,
    ArrowDown
};

// Set once in main before anything is painted. Save puts a slash and the file name behind it, and
// writing an image does not create folders, so the folder has to exist already.
QString gFolder;
// Counts the pictures that could not be written. A failed one does not stop the others; main turns
// a count above zero into exit code 1.
int gFailures = 0;

// The format is named outright rather than taken from the file name's ending. BMP keeps the pixels
// without loss, which the keyed pictures rely on: the key colour has to come back exactly or the
// cut-away parts would show.
void Save(const QImage& image, const QString& name) {
    if (!image.convertToFormat(QImage::Format_RGB32).save(gFolder + "/" + name, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
        ++gFailures;
    }
}

// A new QImage holds undefined pixels, so it is filled before anyone paints on it. The format has
// no transparency, so whatever a painter leaves alone shows this ground colour.
QImage Canvas(QSize size, const QColor& ground) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(ground);
    return image;
}

// The size is in pixels, not points, so the text keeps its place in these fixed-size pictures
// whatever resolution the screen reports. Full hinting fits the small letters to whole pixels.
QFont Font(int pixelSize, bool bold = false) {
    QFont font(FontFamily);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Saves and restores the painter around the text, so callers can go on with the pen and font they
// had set.
void Text(QPainter& painter, const QRectF& box, const QString& text, const QColor& color, const QFont& font,
          int flags = Qt::AlignCenter) {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, flags, text);
    painter.restore();
}

// Builds a five-pointed star from ten corners, 36 degrees apart, that switch between the outer and
// the inner radius. The first lies at -90 degrees, which is straight up because y grows downwards:
// centre (12, 12.5) with outer radius 9.5 starts at (12, 3).
QPainterPath StarPath(QPointF centre, double outer, double inner) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 == 0 ? outer : inner;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        i == 0 ? path.moveTo(point) : path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// Draws a glyph designed on a 24 x 24 grid into box; outlines keep the one
// stroke width of the set whatever the box's size.
void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the width sets the scale, so box should be square and wider than zero. A 16 pixel box
    // gives two thirds, and a grid point (12, 12) then lands 8 pixels into it.
    const double scale = box.width() / 24.0;
    painter.translate(box.topLeft());
    painter.scale(scale, scale);
    // The painter's scale also multiplies the pen width, so it is divided out first: at a scale of
    // two thirds the pen is 1.5 times Stroke on the grid and comes out as Stroke on the picture.
    QPen pen(color, Stroke / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Paints a solid shape without an outline, then puts the outline pen and the empty brush back.
    // The cases below count on that when they mix both kinds, as the speaker with its two arcs
    // does.
    const auto fill = [&](const QPainterPath& path) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(path);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    };
    // Closing the path matters for shapes that are outlined rather than filled, such as the
    // folder: without it the last edge, back to the first corner, could be missing.
    const auto polygon = [](std::initializer_list<QPointF> points) {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points)));
        path.closeSubpath();
        return path;
    };
    // Draws a head and an open shoulder curve around (x, y). At (12, 12) with size 14 the head is
    // centred at y 5.7 with a radius of 3.92, and the shoulders run from (5, 19.7) to (19, 19.7).
    const auto person = [&](double x, double y, double size) {
        painter.drawEllipse(QPointF(x, y - size * 0.45), size * 0.28, size * 0.28);
        QPainterPath body;
        body.moveTo(x - size * 0.5, y + size * 0.55);
        body.cubicTo(x - size * 0.5, y, x + size * 0.5, y, x + size * 0.5, y + size * 0.55);
        painter.drawPath(body);
    };
    // A filled head to the left of a stem with a curved flag. At (12.5, 12) with size 20 the stem
    // runs from y 18 up to y 4, and the head reaches from x 4.9 to 12.9, just past the stem, so
    // that the two join.
    const auto note = [&](double x, double y, double size) {
        QPainterPath head;
        head.addEllipse(QPointF(x - size * 0.18, y + size * 0.32), size * 0.2, size * 0.15);
        fill(head);
        painter.drawLine(QPointF(x, y + size * 0.3), QPointF(x, y - size * 0.4));
        QPainterPath flag;
        flag.moveTo(x, y - size * 0.4);
        flag.quadTo(x + size * 0.1, y - size * 0.15, x + size * 0.32, y - size * 0.12);
        painter.drawPath(flag);
    };
    // y is the middle of the angle's height. For y 12, down gives (6, 10), (12, 14), (18, 10); up
    // turns the sign of d and gives (6, 14), (12, 10), (18, 14).
    const auto chevron = [&](double y, bool up) {
        const double d = up ? -4 : 4;
        painter.drawPolyline(
            QPolygonF({QPointF(6, y - d / 2), QPointF(12, y + d / 2), QPointF(18, y - d / 2)}));
    };
    switch (glyph) {
    case Glyph::Play:
        fill(polygon({{7, 4.5}, {19.5, 12}, {7, 19.5}}));
        break;
    case Glyph::Pause: {
        QPainterPath path;
        path.addRoundedRect(QRectF(6, 5, 4.5, 14), 1, 1);
        path.addRoundedRect(QRectF(13.5, 5, 4.5, 14), 1, 1);
        fill(path);
        break;
    }
    case Glyph::Stop: {
        QPainterPath path;
        path.addRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
        fill(path);
        break;
    }
    case Glyph::Prev:
    case Glyph::Next: {
        painter.save();
        // Next is Prev mirrored within the grid: the two calls turn x into 24 - x. The triangle's
        // tip goes from 8.5 to 15.5 and the bar from 5..7.8 to 16.2..19, so one set of numbers
        // serves both.
        if (glyph == Glyph::Next) {
            painter.translate(24, 0);
            painter.scale(-1, 1);
        }
        QPainterPath path = polygon({{19, 5.5}, {8.5, 12}, {19, 18.5}});
        path.addRect(QRectF(5, 5.5, 2.8, 13));
        fill(path);
        painter.restore();
        break;
    }
    case Glyph::Sound:
        fill(polygon({{3.5, 9}, {7.5, 9}, {12.5, 4.5}, {12.5, 19.5}, {7.5, 15}, {3.5, 15}}));
        // drawArc takes sixteenths of a degree, counted anticlockwise from three o'clock. From -60
        // over 120 degrees gives a bow that opens towards the speaker.
        painter.drawArc(QRectF(10, 8, 6, 8), -60 * 16, 120 * 16);
        painter.drawArc(QRectF(10, 4.5, 10, 15), -60 * 16, 120 * 16);
        break;
    case Glyph::Import:
        painter.drawLine(QPointF(12, 3.5), QPointF(12, 14.5));
        painter.drawPolyline(QPolygonF({QPointF(7.5, 10), QPointF(12, 14.5), QPointF(16.5, 10)}));
        painter.drawPolyline(QPolygonF({QPointF(4, 14), QPointF(4, 20), QPointF(20, 20), QPointF(20, 14)}));
        break;
    case Glyph::Scan:
        painter.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        painter.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
        break;
    case Glyph::PlayNow:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        fill(polygon({{10, 8}, {16.5, 12}, {10, 16}}));
        break;
    case Glyph::AddList:
        painter.drawLine(QPointF(4, 6), QPointF(15, 6));
        painter.drawLine(QPointF(4, 11), QPointF(15, 11));
        painter.drawLine(QPointF(4, 16), QPointF(10, 16));
        painter.drawLine(QPointF(17, 13), QPointF(17, 21));
        painter.drawLine(QPointF(13, 17), QPointF(21, 17));
        break;
    case Glyph::Html:
        painter.drawPolyline(QPolygonF({QPointF(8, 7), QPointF(3, 12), QPointF(8, 17)}));
        painter.drawPolyline(QPolygonF({QPointF(16, 7), QPointF(21, 12), QPointF(16, 17)}));
        painter.drawLine(QPointF(14, 5), QPointF(10, 19));
        break;
    case Glyph::Setup:
        painter.drawEllipse(QPointF(12, 12), 3, 3);
        painter.drawEllipse(QPointF(12, 12), 7, 7);
        // Eight teeth, 45 degrees apart, run outwards from the outer ring's radius of 7 to 9.5.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            painter.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)),
                             QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)));
        }
        break;
    case Glyph::Help:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawArc(QRectF(9, 6.5, 6, 6), -30 * 16, 210 * 16);
        // Picks up where the arc begins: its centre is (12, 9.5) and its radius 3, so -30 degrees
        // lies at about (14.6, 11). Moving the arc means moving this point too.
        painter.drawLine(QPointF(14.6, 11), QPointF(12, 13.5));
        painter.drawLine(QPointF(12, 13.5), QPointF(12, 14));
        fill([] {
            QPainterPath dot;
            dot.addEllipse(QPointF(12, 17.3), 1.3, 1.3);
            return dot;
        }());
        break;
    case Glyph::Folder:
        painter.drawPath(polygon({{3, 5.5}, {9, 5.5}, {11, 8}, {21, 8}, {21, 19}, {3, 19}}));
        painter.drawLine(QPointF(3, 11), QPointF(21, 11));
        break;
    case Glyph::Artist:
        person(12, 12, 14);
        break;
    case Glyph::Heart: {
        QPainterPath path;
        // Starts at the bottom tip, goes up the left side to the dip at (12, 8) and comes back
        // down the right. The right half's points are the left's mirrored at x 12, so 5.5 answers
        // 18.5; change them in pairs.
        path.moveTo(12, 20);
        path.cubicTo(3, 14, 2.5, 8.5, 5.5, 6);
        path.cubicTo(8, 4, 11, 5, 12, 8);
        path.cubicTo(13, 5, 16, 4, 18.5, 6);
        path.cubicTo(21.5, 8.5, 21, 14, 12, 20);
        painter.drawPath(path);
        break;
    }
    case Glyph::Recent:
        painter.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        painter.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)}));
        break;
    case Glyph::TopSongs: {
        QPainterPath path;
        // Each bar's top and height add up to 20, which stands all three on one base line.
        path.addRect(QRectF(4, 13, 4, 7));
        path.addRect(QRectF(10, 8, 4, 12));
        path.addRect(QRectF(16, 4, 4, 16));
        fill(path);
        break;
    }
    case Glyph::TopArtist:
        person(9.5, 13, 12);
        fill(StarPath(QPointF(18, 6.5), 4.5, 2));
        break;
    case Glyph::Playlist:
        painter.drawLine(QPointF(3.5, 6), QPointF(14, 6));
        painter.drawLine(QPointF(3.5, 11), QPointF(14, 11));
        painter.drawLine(QPointF(3.5, 16), QPointF(9, 16));
        note(17.5, 14, 12);
        break;
    case Glyph::Star:
        fill(StarPath(QPointF(12, 12.5), 9.5, 4));
        break;
    case Glyph::Note:
        note(12.5, 12, 20);
        break;
    case Glyph::File:
        painter.drawPath(polygon({{6, 3.5}, {14, 3.5}, {18.5, 8}, {18.5, 20.5}, {6, 20.5}}));
        painter.drawPolyline(QPolygonF({QPointF(14, 3.5), QPointF(14, 8), QPointF(18.5, 8)}));
        break;
    case Glyph::Share:
        painter.drawLine(QPointF(7, 12), QPointF(17, 6.5));
        painter.drawLine(QPointF(7, 12), QPointF(17, 17.5));
        // The dots are filled after the lines and cover their ends, so the lines need not meet the
        // dots' centres exactly.
        for (const QPointF centre : {QPointF(6.5, 12), QPointF(17.5, 6), QPointF(17.5, 18)}) {
            QPainterPath dot;
            dot.addEllipse(centre, 3.2, 3.2);
            fill(dot);
        }
        break;
    case Glyph::Repeat:
        painter.drawPolyline(QPolygonF({QPointF(5, 13), QPointF(5, 8), QPointF(18, 8)}));
        painter.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(18, 8), QPointF(15, 11)}));
        painter.drawPolyline(QPolygonF({QPointF(19, 11), QPointF(19, 16), QPointF(6, 16)}));
        painter.drawPolyline(QPolygonF({QPointF(9, 13), QPointF(6, 16), QPointF(9, 19)}));
        break;
    case Glyph::Random:
        painter.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(8, 7), QPointF(15, 17), QPointF(20, 17)}));
        painter.drawPolyline(QPolygonF({QPointF(3, 17), QPointF(8, 17), QPointF(15, 7), QPointF(20, 7)}));
        painter.drawPolyline(QPolygonF({QPointF(17.5, 4.5), QPointF(20, 7), QPointF(17.5, 9.5)}));
        painter.drawPolyline(QPolygonF({QPointF(17.5, 14.5), QPointF(20, 17), QPointF(17.5, 19.5)}));
        break;
    case Glyph::PageUp:
        chevron(9, true);
        chevron(16, true);
        break;
    case Glyph::PageDown:
        // Page down is page up turned over: its middles 8 and 15 are 24 less 16 and 24 less 9.
        chevron(8, false);
        chevron(15, false);
        break;
    case Glyph::Clear:
        painter.drawLine(QPointF(6, 6), QPointF(18, 18));
        painter.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Glyph::PanelDown:
    case Glyph::ArrowDown:
        chevron(12, false);
        break;
    case Glyph::PanelUp:
    case Glyph::ArrowUp:
        chevron(12, true);
        break;
    case Glyph::Grid: {
        QPainterPath path;
        // Squares of 6.5 at 4 and 13.5 leave a gap of 3 and an equal margin of 4 on both sides of
        // the grid.
        for (const QPointF corner : {QPointF(4, 4), QPointF(13.5, 4), QPointF(4, 13.5), QPointF(13.5, 13.5)})
            path.addRoundedRect(QRectF(corner, QSizeF(6.5, 6.5)), 1, 1);
        fill(path);
        break;
    }
    case Glyph::Lines:
        for (double y : {6.0, 12.0, 18.0})
            painter.drawLine(QPointF(4, y), QPointF(20, y));
        break;
    }
    painter.restore();
}

// Gives a square box in the middle of a canvas, moved down by dy. A side of 18 on a 28 x 22 canvas
// starts at (5, 2). The sum is done in doubles, so an odd difference leaves the box on a half
// pixel.
QRectF Centered(QSize canvas, double side, double dy = 0) {
    return {(canvas.width() - side) / 2, (canvas.height() - side) / 2 + dy, side, side};
}

// --- Toolbar ---------------------------------------------------------------

void ToolbarButton(const QString& name, Glyph glyph, const QString& caption) {
    // Writes three files for each button: the plain name, then the name with Active and with Down
    // behind it. The file name in Save below and the colours both follow this order.
    for (int state = 0; state < 3; ++state) { // up, active, down
        QImage image = Canvas(ToolbarGlyph, Toolbar);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pressed picture moves glyph and caption one pixel right and down together, while the
        // plate behind them stays where it is.
        const int shift = state == 2 ? 1 : 0;
        if (state > 0) {
            // Only the pressed plate has an outline. The rectangle starts at 1.5 so that a line
            // one pixel wide falls on whole pixels instead of being smeared over two.
            painter.setPen(state == 2 ? QPen(Accent, 1) : Qt::NoPen);
            painter.setBrush(state == 2 ? AccentPress : AccentPale);
            painter.drawRoundedRect(QRectF(1.5, 1.5, 45, 45), 6, 6);
        }
        const QColor ink = state == 0 ? Ink : AccentDark;
        DrawGlyph(painter, glyph, QRectF(12 + shift, 4 + shift, 24, 24), ink);
        Text(painter, QRectF(0 + shift, 31 + shift, 48, 14), caption, ink, Font(10));
        // The painter has to be finished before the image is read. Other functions here reach the
        // same by closing a block around the painter.
        painter.end();
        Save(image, name + (state == 0 ? ".bmp" : state == 1 ? "Active.bmp" : "Down.bmp"));
    }
}

void PaintToolbar() {
    QImage ground = Canvas(ToolbarBackground, skin::Toolbar);
    // The painter is a temporary that ends with this statement, so the image is complete when it
    // is saved. The line takes up the bottom row, height - 1.
    QPainter(&ground).fillRect(0, ToolbarBackground.height() - 1, ToolbarBackground.width(), 1, Line);
    Save(ground, "ToolbarBackground.bmp");
    // The name is the stem of three file names in the folder the windows load from, so a change
    // here has to be matched where they are loaded.
    ToolbarButton("ToolbarImport", Glyph::Import, "Import");
    ToolbarButton("ToolbarScan", Glyph::Scan, "Scan");
    ToolbarButton("ToolbarPlayNow", Glyph::PlayNow, "Play");
    ToolbarButton("ToolbarAddList", Glyph::AddList, "Save");
    ToolbarButton("ToolbarHtml", Glyph::Html, "HTML");
    ToolbarButton("ToolbarSetup", Glyph::Setup, "Options");
    ToolbarButton("ToolbarHelp", Glyph::Help, "Help");
}

// --- Node selector tabs -----------------------------------------------------

void Tab(const QString& name, Glyph glyph) {
    for (bool down : {false, true}) {
        QImage image = Canvas(TabGlyph, down ? Light : TabGround);
        QPainter painter(&image);
        // The selected tab gets a bar three pixels wide on its left edge, besides the lighter
        // ground and the accented glyph.
        if (down)
            painter.fillRect(0, 0, 3, TabGlyph.height(), Accent);
        painter.fillRect(0, TabGlyph.height() - 1, TabGlyph.width(), 1, Line);
        // The glyph sits one pixel right of the middle in both pictures, not only beside the bar,
        // so it does not jump when the tab is selected.
        DrawGlyph(painter, glyph, Centered(TabGlyph, 18, 0).translated(1, 0), down ? Accent : Ink);
        painter.end();
        Save(image, name + (down ? "Down.bmp" : ".bmp"));
    }
}

// --- Play panel -------------------------------------------------------------

void PlayButton(const QString& name, Glyph glyph) {
    for (int state = 0; state < 3; ++state) {
        QImage image = Canvas(PlayGlyph, Panel);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(state == 0 ? PanelRaised : state == 1 ? Accent : AccentDark);
        // The circle is centred on (20, 20) in fixed numbers, whereas the glyph is centred by
        // PlayGlyph. The two agree on a 40 x 40 picture only, so a new size needs both looked at.
        painter.drawEllipse(QRectF(2, 2, 36, 36));
        // Only the glyph moves when pressed; the circle stays in place and shows the press by its
        // darker colour.
        const double shift = state == 2 ? 1 : 0;
        DrawGlyph(painter, glyph, Centered(PlayGlyph, 20).translated(shift, shift),
                  state == 0 ? PanelInk : Light);
        painter.end();
        Save(image, name + (state == 0 ? ".bmp" : state == 1 ? "Active.bmp" : "Down.bmp"));
    }
}

void PlayModeButton(const QString& name, Glyph glyph) {
    // These buttons come in two pictures, plain and Down, with no Active one.
    for (bool down : {false, true}) {
        QImage image = Canvas(PlayModeGlyph, Panel);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(down ? AccentDark : PanelRaised);
        // Leaves half a pixel on each side of a 28 x 22 picture. Like the play button's circle it
        // does not follow the size constant by itself.
        painter.drawRoundedRect(QRectF(0.5, 0.5, 27, 21), 4, 4);
        DrawGlyph(painter, glyph, Centered(PlayModeGlyph, 18), down ? Light : PanelInk);
        painter.end();
        Save(image, name + (down ? "Down.bmp" : ".bmp"));
    }
}

// A keyed picture: drawn on the ground it will sit on, then every pixel the
// shape covers less than half is set to the key colour, so the edge stays smooth
// against that ground and the rest is cut away.
QImage Keyed(QSize size, const QColor& ground, const std::function<void(QPainter&)>& draw) {
    // draw runs twice, once on the ground and once on a transparent image, so it has to paint the
    // same shape both times. Its colours should be opaque: a fill with an alpha below 128 would
    // count as uncovered and be cut away.
    QImage picture = Canvas(size, ground);
    // Starts fully transparent, so after drawing the alpha of each pixel tells how much of it the
    // shape covers, whatever the colours are.
    QImage coverage(size, QImage::Format_ARGB32);
    coverage.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read below; the same goes for the
        // second one.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    }
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    }
    // An alpha of 127 becomes the key colour, one of 128 keeps its pixel from picture, already
    // blended with the ground. The choice is made for each pixel alone, so no half-mixed key
    // colour can appear at the edge.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (qAlpha(coverage.pixel(x, y)) < 128)
                picture.setPixel(x, y, Key.rgb());
    return picture;
}

// grooveTop plus grooveHeight has to stay below the height, or the groove would paint over the
// bottom row. The seek bar's 4 and 4 fill rows 4 to 7, so its picture needs at least nine rows.
void Track(const QString& name, QSize size, int grooveTop, int grooveHeight, const QColor& fill) {
    // The ruler repeats whole (the seek bar has no fixed ends), so every column
    // is alike; its bottom row stays key-coloured, which makes it the ruler's
    // transparent colour.
    QImage ruler = Canvas(size, Key);
    QPainter painter(&ruler);
    painter.fillRect(0, grooveTop, size.width(), grooveHeight, fill);
    // Goes over the first row of the groove just filled, so it has to come second. With 4 and 4,
    // row 4 is the darker edge and rows 5 to 7 keep the fill.
    painter.fillRect(0, grooveTop, size.width(), 1, Groove);
    painter.end();
    Save(ruler, name);
}

// An outlined disc for a slider. The outline lies half outside the ellipse's edge, and the inset
// of one pixel gives that half its room. The edge is blended against Panel, so the knob looks
// right on that ground and would show a fringe on another.
void Knob(const QString& name, QSize size) {
    Save(Keyed(size, Panel,
               [&](QPainter& painter) {
                   painter.setPen(QPen(Accent, Stroke));
                   painter.setBrush(Light);
                   painter.drawEllipse(QRectF(1, 1, size.width() - 2, size.height() - 2));
               }),
         name);
}

void PlayPanel() {
    QImage ground = Canvas(PlayPanelBackground, Panel);
    // Only the top row is lighter, which sets the panel off from what lies above it.
    QPainter(&ground).fillRect(0, 0, PlayPanelBackground.width(), 1, PanelRaised);
    Save(ground, "PlayPanelBackground.bmp");
    PlayButton("BarPlay", Glyph::Play);
    PlayButton("BarPause", Glyph::Pause);
    PlayButton("BarStop", Glyph::Stop);
    PlayButton("BarPre", Glyph::Prev);
    PlayButton("BarNext", Glyph::Next);
    PlayButton("BarSound", Glyph::Sound);
    PlayModeButton("BarRepeat", Glyph::Repeat);
    PlayModeButton("BarRandom", Glyph::Random);
    Track("SeekRuler.bmp", SeekRuler, 4, 4, PanelRaised);
    Knob("SeekThumb.bmp", SeekThumb);
    Track("VolumeRuler.bmp", VolumeRuler, 3, 4, Accent);
    Knob("VolumeThumb.bmp", VolumeThumb);
}

// --- Mini panel -------------------------------------------------------------

void MiniButton(const QString& name, Glyph glyph) {
    // One picture without states. The 16 pixel box at (1, 1) leaves an even border on an 18 x 18
    // picture.
    QImage image = Canvas(MiniGlyph, Window);
    QPainter painter(&image);
    DrawGlyph(painter, glyph, QRectF(1, 1, 16, 16), Ink);
    painter.end();
    Save(image, name);
}

void MiniPanel() {
    // These names are complete, ending included, because MiniButton adds nothing to them, unlike
    // the toolbar, tab and play buttons.
    MiniButton("Playlist_PageUpSmallButton.bmp", Glyph::PageUp);
    MiniButton("Playlist_PageDownSmallButton.bmp", Glyph::PageDown);
    MiniButton("Playlist_ClearSmallButton.bmp", Glyph::Clear);
    MiniButton("HidePlayPanel.bmp", Glyph::PanelDown);
    MiniButton("ShowPlayPanel.bmp", Glyph::PanelUp);
    MiniButton("Playlist_PrevSmallButton.bmp", Glyph::Prev);
    MiniButton("Playlist_PlaySmallButton.bmp", Glyph::Play);
    MiniButton("Playlist_PauseSmallButton.bmp", Glyph::Pause);
    MiniButton("Playlist_StopSmallButton.bmp", Glyph::Stop);
    MiniButton("Playlist_NextSmallButton.bmp", Glyph::Next);
    MiniButton("Playlist_ShowButton.bmp", Glyph::Grid);
    MiniButton("Playlist_ShowText.bmp", Glyph::Lines);
}

// --- Letter bar ---------------------------------------------------------------

void LetterStrips() {
    // Each state is one picture with the whole row of letters, so the three files share the same
    // cell positions.
    for (int state = 0; state < 3; ++state) { // normal, active, down
        QImage image = Canvas(LetterStrip, LetterGround);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < LetterCount; ++i) {
            // Cell i begins at LetterLeft + i * LetterStep. The half pixel and the 1 taken off
            // keep the outline inside the cell: with a cell of 20 its lines run at 0.5 and 19.5
            // and fill pixels 0 and 19.
            const QRectF cell(LetterLeft + i * LetterStep + 0.5, LetterTop + 0.5, LetterCell - 1,
                              LetterCell - 1);
            painter.setPen(state == 2 ? QPen(AccentDark, 1) : QPen(state == 1 ? Accent : Line, 1));
            painter.setBrush(state == 0 ? Light : state == 1 ? AccentPale : Accent);
            painter.drawRoundedRect(cell, 4, 4);
            // Counts on from A, so LetterCount may be 26 at most before the characters stop being
            // letters.
            Text(painter, cell, QString(QChar('A' + i)),
                 state == 0   ? Ink
                 : state == 1 ? AccentDark
                              : Light,
                 Font(13, true));
        }
        painter.end();
        Save(image, state == 0   ? "LetterButtons.bmp"
                    : state == 1 ? "LetterButtonsActive.bmp"
                                 : "LetterButtonsDown.bmp");
    }
}

// --- Browser ------------------------------------------------------------------

void TextFlag(const QString& name, const QString& label, const QColor& colour) {
    QImage image = Canvas(Flag, Browser);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Leaves the top and bottom rows in the browser's ground colour, so badges in neighbouring
    // rows do not touch.
    painter.drawRoundedRect(QRectF(0, 1, Flag.width(), Flag.height() - 2), 2, 2);
    Text(painter, QRectF(0, 1, Flag.width(), Flag.height() - 2), label, Light, Font(9, true));
    painter.end();
    Save(image, name);
}

void GlyphFlag(const QString& name, Glyph glyph) {
    QImage image = Canvas(Flag, Browser);
    QPainter painter(&image);
    // Centred across but set at the very top. Dividing by 2.0 keeps the half when the width left
    // over is odd.
    DrawGlyph(painter, glyph, QRectF((Flag.width() - 16) / 2.0, 0, 16, 16), Ink);
    painter.end();
    Save(image, name);
}

void ActionButton(const QString& name, QSize size, const QColor& ground, int fontSize) {
    QImage image = Canvas(size, ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Accent);
    // A corner radius of half the height turns both ends into half circles.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), size.height() / 2.0,
                            size.height() / 2.0);
    // The triangle's box keeps three pixels free above and below, and the caption's place follows
    // from it. With a height of 22 the side is 16: the box begins at x 9, the caption at 24, and
    // the caption's box ends three pixels before the right edge.
    const double side = size.height() - 6;
    DrawGlyph(painter, Glyph::Play, QRectF(size.height() / 2.0 - 2, 3, side, side), Light);
    Text(painter,
         QRectF(size.height() / 2.0 + side - 3, 0, size.width() - side - size.height() / 2.0, size.height()),
         "Play", Light, Font(fontSize, true), Qt::AlignVCenter | Qt::AlignLeft);
    painter.end();
    Save(image, name);
}

void DefaultCover(const QString& name, const QColor& from, const QColor& to, bool record) {
    QImage image = Canvas(AlbumCover, from);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Runs from the top left to the bottom right corner and then fills the whole picture, so the
    // colour given to Canvas does not remain visible.
    QLinearGradient gradient(0, 0, AlbumCover.width(), AlbumCover.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    if (record) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1B, 0x20, 0x27));
        // From here on the record is placed in numbers that fit a 100 x 100 cover, with (50, 50)
        // as its middle.
        painter.drawEllipse(QPointF(50, 50), 38, 38);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x33, 0x3A, 0x45), 1));
        // Gives rings at 16, 20, 24, 28 and 32, which lie between the label's radius of 12 and the
        // disc's edge at 38.
        for (int r = 16; r <= 34; r += 4)
            painter.drawEllipse(QPointF(50, 50), r, r);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Accent);
        painter.drawEllipse(QPointF(50, 50), 12, 12);
        // The hole goes on top of the label, so it has to be drawn last.
        painter.setBrush(Light);
        painter.drawEllipse(QPointF(50, 50), 2.5, 2.5);
    } else {
        // Slightly see-through white lets some of the gradient shine through the note; the caption
        // below is a little fainter still.
        DrawGlyph(painter, Glyph::Note, QRectF(22, 18, 56, 56), QColor(255, 255, 255, 220));
        Text(painter, QRectF(0, 74, 100, 18), "No Cover", QColor(255, 255, 255, 200), Font(11, true));
    }
    painter.end();
    Save(image, name);
}

void PaintBrowser() {
    GlyphFlag("FileFlag.bmp", Glyph::File);
    GlyphFlag("ArtistFlag.bmp", Glyph::Artist);
    GlyphFlag("SongFlag.bmp", Glyph::Note);
    TextFlag("MP3Flag.bmp", "MP3", FlagMp3);
    TextFlag("RMFlag.bmp", "RM", FlagRm);
    TextFlag("WMAFlag.bmp", "WMA", FlagWma);
    TextFlag("FlashFlag.bmp", "SWF", FlagSwf);
    TextFlag("OggFlag.bmp", "OGG", FlagOgg);

    QImage share = Canvas(ShareMark, BrowserCaption);
    {
        QPainter painter(&share);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AccentPale);
        painter.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
        DrawGlyph(painter, Glyph::Share, QRectF(4, 4, 24, 24), Accent);
    }
    Save(share, "KazaaShareFolder.bmp");

    // The buttons are not keyed: their corners are plain ground colour. So each one is painted on
    // the ground of the place it is meant for, and a change of that ground means painting it anew.
    ActionButton("DirActBtn.bmp", DirActBtn, BrowserCaption, 12);
    ActionButton("AlbumActBtn.bmp", AlbumActBtn, AlbumCaption, 10);
    DefaultCover("DefAlbum1.bmp", QColor(0x5B, 0x8F, 0xD8), QColor(0x2A, 0x4F, 0x8F), true);
    DefaultCover("DefAlbum2.bmp", QColor(0x8E, 0x9B, 0xAE), QColor(0x4A, 0x55, 0x66), false);

    // The border lies behind the cover: a soft shadow and a hairline frame
    // around the 100 x 100 picture in its middle.
    QImage border = Canvas(skin::AlbumBorder, skin::Browser);
    {
        QPainter painter(&border);
        painter.setRenderHint(QPainter::Antialiasing);
        // Five faint layers lie inside one another, from 108 pixels wide down to 100. The rim gets
        // one layer and the middle all five, so the shadow fades outwards. All are centred on (55,
        // 56), one pixel lower than the frame, which makes the shadow fall downwards.
        for (int i = 5; i >= 1; --i) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 14));
            painter.drawRoundedRect(QRectF(5 - i + 1, 5 - i + 2, 100 + 2 * i - 2, 100 + 2 * i - 2), 3, 3);
        }
        // Covers the middle of the shadow, so it has to follow the loop. It spans pixels 4 to 105,
        // and the four lines take its outermost ones, leaving exactly 5 to 104 for the 100 pixel
        // cover.
        painter.fillRect(QRectF(4, 4, 102, 102), Light);
        painter.fillRect(QRectF(4, 4, 102, 1), Line);
        painter.fillRect(QRectF(4, 105, 102, 1), Line);
        painter.fillRect(QRectF(4, 4, 1, 102), Line);
        painter.fillRect(QRectF(105, 4, 1, 102), Line);
    }
    Save(border, "AlbumBorder.bmp");
}

// --- Now Playing ------------------------------------------------------------

void NowPlaying() {
    QImage picture = Canvas(NowPlayingPicture, NowPlayingGround);
    {
        QPainter painter(&picture);
        // darker(108) divides the brightness by 1.08, so note and words stand out only faintly,
        // like a watermark.
        const QColor faint = NowPlayingGround.darker(108);
        DrawGlyph(painter, Glyph::Note, QRectF(4, 6, 48, 48), faint);
        Text(painter, QRectF(52, 0, 128, 60), "Now Playing", faint, Font(18, true),
             Qt::AlignVCenter | Qt::AlignLeft);
    }
    Save(picture, "NowPlaying.bmp");
    for (bool active : {false, true}) {
        QImage item = Canvas(PlaylistItem, NowPlayingGround);
        QPainter painter(&item);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(active ? Accent : Line, 1));
        painter.setBrush(active ? AccentPale : Light);
        // Half-pixel edges let the outline fill the outer pixels of a 34 x 20 picture.
        painter.drawRoundedRect(QRectF(0.5, 0.5, 33, 19), 3, 3);
        painter.end();
        Save(item, active ? "PlaylistItemBtnActive.bmp" : "PlaylistItemBtn.bmp");
    }
}

// --- Tree -----------------------------------------------------------------------

void TreeImages() {
    // Both names are written out because one cannot be made from the other by a rule: most
    // selected pictures end in _on, but the last ends in On.
    struct Entry {
        const char* normal;
        const char* selected;
        Glyph glyph;
    };
    const Entry entries[] = {
        {"tree_Artist.bmp", "tree_Artist_on.bmp", Glyph::Artist},
        {"tree_Folder.bmp", "tree_Folder_on.bmp", Glyph::Folder},
        {"tree_Fav.bmp", "tree_Fav_on.bmp", Glyph::Heart},
        {"tree_Played.bmp", "tree_Played_on.bmp", Glyph::Recent},
        {"tree_TopPlayed.bmp", "tree_TopPlayed_on.bmp", Glyph::TopSongs},
        {"tree_TopArtist.bmp", "tree_TopArtist_on.bmp", Glyph::TopArtist},
        {"tree_Playlist.bmp", "tree_Playlist_on.bmp", Glyph::Playlist},
        {"tree_MyFavorite.bmp", "tree_MyFavoriteOn.bmp", Glyph::Star},
    };
    for (const Entry& entry : entries) {
        for (bool selected : {false, true}) {
            QImage image = Canvas(TreeImage, Light);
            QPainter painter(&image);
            // Normal and selected differ in the glyph's colour alone; its place and the ground
            // stay the same.
            DrawGlyph(painter, entry.glyph, QRectF(0, 0, 16, 16), selected ? Accent : Ink);
            painter.end();
            Save(image, selected ? entry.selected : entry.normal);
        }
    }
}

// --- Skinned scroll bar ---------------------------------------------------------

void ScrollBar() {
    // The three arrays are read with the same state index, so their order has to match. The suffix
    // names the state and not the direction: PrevArrow_Down.bmp is the arrow that points up,
    // pressed.
    const char* suffixes[] = {"_Up.bmp", "_Down.bmp", "_Active.bmp", "_Disable.bmp"};
    const QColor grounds[] = {TabGround, AccentPress, AccentPale, TabGround};
    const QColor inks[] = {Ink, AccentDark, Accent, InkSoft};
    for (int state = 0; state < 4; ++state) {
        for (bool next : {false, true}) {
            QImage image = Canvas(ScrollArrow, grounds[state]);
            QPainter painter(&image);
            DrawGlyph(painter, next ? Glyph::ArrowDown : Glyph::ArrowUp, QRectF(0, 0, 16, 16), inks[state]);
            painter.end();
            Save(image, QString(next ? "NextArrow" : "PrevArrow") + suffixes[state]);
        }
    }
    QImage thumb = Canvas(ScrollThumb, QColor(0xB5, 0xB2, 0xB5));
    {
        QPainter painter(&thumb);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(InkSoft);
        // The bar is 10 wide, so a radius of 5 rounds its ends fully. Outside it the ground colour
        // stays visible.
        painter.drawRoundedRect(QRectF(3, 1, 10, 38), 5, 5);
        painter.setPen(QPen(Light, 1));
        // Three grip lines around y 20, the middle of the bar. The added half puts each line in
        // the centre of a pixel row, which keeps it sharp.
        for (int y : {16, 20, 24})
            painter.drawLine(QPointF(6, y + 0.5), QPointF(10, y + 0.5));
    }
    Save(thumb, "VertThumb.bmp");
}

// --- Splash, About, Tips ----------------------------------------------------------

void Logo(QPainter& painter, QPointF centre, double radius) {
    // Everything is measured from the radius, so the same record serves the splash at 78 and the
    // about picture at 46. Only the line width of the rings stays fixed.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x14, 0x18, 0x1E));
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x2E, 0x35, 0x40), 1));
    // Rings at 0.42, 0.51 and so on up to 0.87 of the radius, six in all; the next, 0.96, is past
    // the limit. The first lies clear of the label, which ends at 0.32.
    for (double r = radius * 0.42; r < radius * 0.95; r += radius * 0.09)
        painter.drawEllipse(centre, r, r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Accent);
    painter.drawEllipse(centre, radius * 0.32, radius * 0.32);
    painter.restore();
    // Comes after the restore, since DrawGlyph sets its own pen and scale. The box is centred on
    // the record: a radius of 78 gives a square of about 40.6.
    DrawGlyph(painter, Glyph::Note,
              QRectF(centre.x() - radius * 0.26, centre.y() - radius * 0.26, radius * 0.52, radius * 0.52),
              Light);
}

void Pictures() {
    QImage splash = Canvas(Splash, Panel);
    {
        QPainter painter(&splash);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, 0, Splash.height());
        gradient.setColorAt(0, QColor(0x2E, 0x36, 0x42));
        gradient.setColorAt(1, QColor(0x1A, 0x1F, 0x26));
        painter.fillRect(splash.rect(), gradient);
        // The record reaches from x 42 to 198, so the words can start at 222.
        Logo(painter, QPointF(120, 140), 78);
        Text(painter, QRectF(222, 92, 240, 40), "Corvane", Light, Font(34, true),
             Qt::AlignLeft | Qt::AlignVCenter);
        Text(painter, QRectF(222, 130, 240, 34), "Jukebox", QColor(0x8F, 0xB8, 0xEE), Font(28),
             Qt::AlignLeft | Qt::AlignVCenter);
        Text(painter, QRectF(222, 170, 240, 20), "Your music library", PanelInk, Font(13),
             Qt::AlignLeft | Qt::AlignVCenter);
        painter.fillRect(QRectF(0, Splash.height() - 4, Splash.width(), 4), Accent);
        // The line of text is part of the picture and cannot change while the program loads. It
        // ends ten pixels above the lower edge, clear of the four pixel bar.
        Text(painter, QRectF(16, Splash.height() - 30, 300, 20), "Loading the library...", InkSoft, Font(11),
             Qt::AlignLeft | Qt::AlignVCenter);
    }
    Save(splash, "Splash.bmp");

    QImage about = Canvas(About, Panel);
    {
        QPainter painter(&about);
        QLinearGradient gradient(0, 0, 0, About.height());
        gradient.setColorAt(0, QColor(0x2E, 0x36, 0x42));
        gradient.setColorAt(1, QColor(0x1A, 0x1F, 0x26));
        painter.fillRect(about.rect(), gradient);
        // The record's middle at 62 is half of 124, the width of the two caption boxes below, so
        // all three share one axis.
        Logo(painter, QPointF(62, 80), 46);
        Text(painter, QRectF(0, 140, 124, 26), "Corvane", Light, Font(19, true));
        Text(painter, QRectF(0, 166, 124, 22), "Jukebox", QColor(0x8F, 0xB8, 0xEE), Font(16));
        painter.fillRect(QRectF(0, About.height() - 4, About.width(), 4), Accent);
    }
    Save(about, "About.bmp");

    // The tip text is laid over the right part, so that part stays plain. The
    // check box and buttons sit on a band of their own across the whole width,
    // so that the check box's caption does not straddle the picture's edge.
    QImage tips = Canvas(Tips, Light);
    {
        QPainter painter(&tips);
        painter.setRenderHint(QPainter::Antialiasing);
        // Taken from the height of the picture, so the band stays at the bottom if Tips grows. The
        // coloured column on the left stops here.
        const int footerTop = Tips.height() - TipsFooterHeight;
        painter.fillRect(QRectF(0, 0, 96, footerTop), AccentPale);
        painter.fillRect(QRectF(0, footerTop, Tips.width(), TipsFooterHeight), Window);
        // Uses the first row of the band and therefore comes after its fill.
        painter.fillRect(QRectF(0, footerTop, Tips.width(), 1), Line);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF2, 0xC1, 0x4E));
        painter.drawEllipse(QPointF(48, 58), 20, 20);
        painter.setBrush(InkSoft);
        // The socket starts at y 76, two pixels above the bulb's lowest point at 78, so no gap
        // shows between them.
        painter.drawRoundedRect(QRectF(40, 76, 16, 12), 3, 3);
        painter.setPen(QPen(QColor(0xF2, 0xC1, 0x4E), Stroke, Qt::SolidLine, Qt::RoundCap));
        // Five rays, 45 degrees apart, from left over the top to right: angles from pi to two pi
        // point upwards because y grows downwards. The third goes from (48, 33) to (48, 27).
        // Starting 25 from the centre leaves a gap of 5 around the bulb.
        for (int i = 0; i < 5; ++i) {
            const double a = M_PI + i * M_PI / 4;
            painter.drawLine(QPointF(48 + 25 * std::cos(a), 58 + 25 * std::sin(a)),
                             QPointF(48 + 31 * std::cos(a), 58 + 31 * std::sin(a)));
        }
        // The heading and the line below it start at 112, which is 16 pixels clear of the coloured
        // column.
        Text(painter, QRectF(112, 14, 290, 30), "Did you know...", Ink, Font(18, true),
             Qt::AlignLeft | Qt::AlignVCenter);
        painter.fillRect(QRectF(112, 48, 290, 1), Line);
    }
    Save(tips, "Tips.bmp");
}

} // namespace

// Returns 0 when every picture was written, 1 when at least one failed and 2 when the arguments
// are wrong.
int main(int argc, char** argv) {
    // Fonts need the application object, so it comes before any painting. It also takes the
    // options meant for Qt out of argc and argv, which is why the arguments are counted only
    // afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    gFolder = QString::fromLocal8Bit(argv[1]);
    // The calls from here on can run in any order: each writes files of its own, and they share
    // nothing but gFolder and gFailures.
    PaintToolbar();
    Tab("TabArtist", Glyph::Artist);
    Tab("TabFolder", Glyph::Folder);
    Tab("TabFav", Glyph::Heart);
    Tab("TabPlaylist", Glyph::Playlist);
    PlayPanel();
    MiniPanel();
    LetterStrips();
    PaintBrowser();
    NowPlaying();
    TreeImages();
    ScrollBar();
    Pictures();
    return gFailures == 0 ? 0 : 1;
}
