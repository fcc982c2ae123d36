/*
 * Paints the tool bar images at run time instead of loading picture files. The name lookup picks a
 * drawing function and wraps it in an icon engine, which Qt then asks for an image in a given size
 * and mode. The engine fits a unit square into the requested area, so the drawing functions work
 * in coordinates from 0 to 1, pen widths included, and choose their colours from the mode.
 */
#include "editor/tool_bar_icons.h"

#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cstring>

namespace {

// Colours of an image in one state: the line, the body and the light detail.
struct Ink {
    QColor line;
    QColor body;
    QColor detail;
};

Ink inkFor(QIcon::Mode mode) {
    // Just the disabled mode has its own colours; normal, active and selected share the set below.
    if (mode == QIcon::Disabled) {
        return {QColor(0xa8, 0xa8, 0xa8), QColor(0xf0, 0xf0, 0xf0), QColor(0xc8, 0xc8, 0xc8)};
    }
    return {QColor(0x20, 0x4a, 0x87), QColor(0xff, 0xff, 0xff), QColor(0x72, 0x9f, 0xcf)};
}

// One sheet of paper with three lines of text, in a box of unit size scaled by the painter.
void drawSheet(QPainter& p, const QRectF& r, const Ink& ink) {
    p.setPen(QPen(ink.line, 0.07));
    p.setBrush(ink.body);
    p.drawRoundedRect(r, 0.06, 0.06);
    p.setPen(QPen(ink.detail, 0.07, Qt::SolidLine, Qt::FlatCap));
    for (int i = 1; i <= 3; ++i) {
        // Dividing by 4.5 leaves a wider gap under the last line: in a sheet 0.62 high the lines
        // lie about 0.14, 0.28 and 0.41 below its top.
        const double y = r.top() + r.height() * i / 4.5;
        p.drawLine(QPointF(r.left() + r.width() * 0.22, y),
                   QPointF(r.right() - r.width() * 0.22, y));
    }
}

void drawCopy(QPainter& p, QIcon::Mode mode) {
    const Ink ink = inkFor(mode);
    drawSheet(p, QRectF(0.08, 0.06, 0.52, 0.62), ink);
    // Drawn second so that its filled body covers the corner where the two sheets overlap.
    drawSheet(p, QRectF(0.38, 0.32, 0.54, 0.62), ink);
}

void drawHelp(QPainter& p, QIcon::Mode mode) {
    const Ink ink = inkFor(mode);
    const QColor disc =
        mode == QIcon::Disabled ? QColor(0xc0, 0xc0, 0xc0) : QColor(0x34, 0x65, 0xa4);
    p.setPen(QPen(mode == QIcon::Disabled ? ink.line : ink.line.darker(120), 0.06));
    p.setBrush(disc);
    p.drawEllipse(QRectF(0.05, 0.05, 0.9, 0.9));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(64);
    QPainterPath mark;
    mark.addText(0, 0, font, QStringLiteral("?"));
    const QRectF box = mark.boundingRect();
    // The glyph is laid out at 64 pixels and then shrunk to 0.56 of the icon height by its real
    // outline, so font metrics don't affect its size.
    const double scale = 0.56 / box.height();
    p.save();
    p.translate(0.5, 0.5);
    p.scale(scale, scale);
    // Painter transforms reach the points in reverse order of the calls: the glyph is centred on
    // the origin, then scaled, then moved to the middle of the disc.
    p.translate(-box.center());
    p.fillPath(mark, mode == QIcon::Disabled ? QColor(0xf4, 0xf4, 0xf4) : QColor(Qt::white));
    p.restore();
}

using Drawing = void (*)(QPainter&, QIcon::Mode);

class PaintedIconEngine : public QIconEngine {
public:
    explicit PaintedIconEngine(Drawing draw) : m_draw(draw) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const double side = std::min(rect.width(), rect.height());
        // The drawing functions leave their pen and brush set; the save and restore here keep
        // those and the transform from the caller's painter.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Centres the square in the longer direction: a 24 by 16 area gives side 16 and a shift of
        // 4 to the right.
        painter->translate(rect.x() + (rect.width() - side) / 2,
                           rect.y() + (rect.height() - side) / 2);
        painter->scale(side, side);
        m_draw(*painter, mode);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap image(size);
        // A new pixmap starts with undefined contents, so it must be cleared before painting
        // around the shapes.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return image;
    }

    // The function pointer is the engine's whole state, so a new engine made from it is a full
    // copy; the caller owns it.
    QIconEngine* clone() const override { return new PaintedIconEngine(m_draw); }

private:
    Drawing m_draw;
};

} // namespace

QIcon VokToolBarIcon(const char* pszImage) {
    if (pszImage == nullptr) {
        return {};
    }
    if (std::strcmp(pszImage, "vok-edit-copy") == 0) {
        // The icon takes ownership of the engine and deletes it.
        return QIcon(new PaintedIconEngine(&drawCopy));
    }
    if (std::strcmp(pszImage, "vok-help") == 0) {
        return QIcon(new PaintedIconEngine(&drawHelp));
    }
    return {};
}
