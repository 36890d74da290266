// Layout and drawing of the base model: where the picture, the label and the
// terminals go, and how a cell is drawn on a screen or a printer.
#include "cmpmdl.h"
#include "drawkit.h"

#include "voltaria/platform/fonts.h"
#include "voltaria/platform/text1252.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRegion>

namespace voltmdls {

using draw::IsVertical;
using draw::ToQRect;

// The target rectangle takes the picture's logical size, not the size of a layout rectangle, so
// nothing is scaled to fit a cell here.
void Cmpmdl::BlitBitmap(QPainter* dc, const QImage* bitmap, int x, int y, unsigned rasterOp) {
    if (!dc || !bitmap) {
        return;
    }
    const QRect target(QPoint(x, y), LogicalSize(bitmap));
    switch (rasterOp) {
    case kRopWhite:
        // The picture only lends its size here; its content is not drawn, which blanks the area it
        // would cover.
        dc->fillRect(target, Qt::white);
        break;
    case kRopCopy:
        // Pictures are drawn on a transparent ground; a plain copy shows
        // that ground as the white of the original pictures.
        dc->fillRect(target, Qt::white);
        dc->drawImage(target, *bitmap);
        break;
    default:
        // AND with the surface: the picture's empty parts leave the
        // background visible, which the transparent ground gives directly.
        dc->drawImage(target, *bitmap);
        break;
    }
}

// Only the left and top of bmpRect are used; a null surface or picture is left to BlitBitmap,
// which ignores it.
void Cmpmdl::PutBmp(const QImage* bitmap, _str_DRAWCOMP* draw, QPainter* surface,
                    unsigned rasterOp) {
    if (draw) {
        BlitBitmap(surface, bitmap, draw->bmpRect.left, draw->bmpRect.top, rasterOp);
    }
}

// On paper the rectangle sets the size, unlike on screen: left 10 and right 42 give a width of 33.
void Cmpmdl::PrintBmp(QPainter* dc, const QImage* bitmap, const VRect& rect) {
    if (!dc || !bitmap) {
        return;
    }
    // One pixel larger to the right and bottom, as the picture covers its
    // rectangle's last row and column on paper too.
    draw::PrintPicture(
        dc, *bitmap,
        QRectF(rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1));
}

QSize Cmpmdl::PictureSize(const _str_DRAWCOMP* draw) {
    return LogicalSize(GetBmp(draw));
}

// Sets bmpRect alone; draw must not be null, which SetDrawStruct ensures. The label, the cell
// rectangle and the terminals derive from bmpRect and have to be worked out again afterwards.
void Cmpmdl::PlaceBitmap(_str_DRAWCOMP* draw, const VSize& size, const VPoint& p, CompSet mode) {
    const QSize picture = PictureSize(draw);
    const int w = picture.width();
    const int h = picture.height();
    VRect& r = draw->bmpRect;
    int left = r.left;
    int top = r.top;
    switch (mode) {
    // Returns before the size is written, so the whole rectangle stays; the refresh modes below
    // keep only the corner and take the size of the current picture.
    case CompSetKeep:
        return;
    case CompSetFromCellOrigin:
        left = draw->cellRect.left + p.x;
        top = draw->cellRect.top + p.y;
        break;
    // The point is the lower right corner of a box of the given size; this is the only mode that
    // reads size.
    case CompSetMinusSize:
        left = p.x - size.cx;
        top = p.y - size.cy;
        break;
    case CompSetFirstTerminal:
    case CompSetSecondTerminal: {
        // Mode 7 puts the second terminal on the point: the same as mode 6
        // for the opposite orientation.
        int o = draw->orientation;
        if (mode == CompSetSecondTerminal) {
            o = (o + 2) % 4;
        }
        // The halves are rounded as in SetDim, so the terminal lands exactly on the point. With a
        // 32 by 32 picture, orientation 0 and the point (100, 100), the corner is (100, 84), and
        // SetDim finds the first terminal at 84 + 16 = 100 again.
        switch (o) {
        case 0:
            left = p.x;
            top = p.y - h / 2;
            break;
        case 1:
            left = p.x - w / 2;
            top = p.y - h;
            break;
        case 2:
            left = p.x - w;
            top = p.y - h / 2;
            break;
        default:
            left = p.x - w / 2;
            top = p.y;
            break;
        }
        break;
    }
    case CompSetRefresh8:
    case CompSetRefresh9:
    case CompSetRefresh10:
        break;
    default:
        // The remaining modes centre the picture on the point.
        left = p.x - w / 2;
        top = p.y - h / 2;
        break;
    }
    r.left = left;
    r.top = top;
    r.right = left + w;
    r.bottom = top + h;
}

// Needs a finished bmpRect. A vertical part has its label to the right, a horizontal one below.
// Without a font or a label the text counts as 0 by 0, and a thin rectangle beside the picture
// remains.
void Cmpmdl::PlaceLabel(_str_DRAWCOMP* draw, const QFont* font, const QPaintDevice* device) {
    QSize text(0, 0);
    // Measured as the windows draw it: the same font, the same decoding.
    if (font && draw->label) {
        text = voltaria::platform::MeasureLabel(*font, draw->label, device);
    }
    const int textWidth = text.width();
    const int textHeight = text.height();
    const VRect& b = draw->bmpRect;
    VRect& l = draw->labelRect;
    if (IsVertical(draw->orientation)) {
        l.left = b.right + 2;
        l.right = b.right + textWidth + 3;
        const int height = b.bottom - b.top;
        if (textHeight <= height) {
            l.top = b.top + (height - textHeight) / 2;
            l.bottom = l.top + textHeight;
        } else {
            l.top = b.top;
            l.bottom = b.bottom;
        }
    } else {
        l.top = b.bottom + 1;
        l.bottom = b.bottom + textHeight + 2;
        const int width = b.right - b.left;
        // A text 20 wide under a picture 32 wide starts 6 to the right of the picture's left edge.
        if (textWidth <= width) {
            l.left = b.left + (width - textWidth) / 2;
            l.right = l.left + textWidth;
        } else {
            // A wider text gets a rectangle no wider than the picture; DrawMarks does not clip, so
            // the name still appears in full and runs on to the right.
            l.left = b.left;
            l.right = b.right;
        }
    }
}

// Expects cellRect to equal bmpRect on entry, since only the side facing the label is moved. Point
// 0 is the first terminal and point 1 the second; turning the part by two steps swaps them.
void Cmpmdl::SetDim(_str_DRAWCOMP* draw) {
    const VRect& b = draw->bmpRect;
    VRect& c = draw->cellRect;
    const int midX = b.left + (b.right - b.left) / 2;
    const int midY = b.top + (b.bottom - b.top) / 2;
    switch (draw->orientation) {
    case 0:
        c.bottom = draw->labelRect.bottom;
        draw->points[0] = {b.left, midY};
        draw->points[1] = {b.right, midY};
        break;
    case 1:
        c.right = draw->labelRect.right;
        draw->points[0] = {midX, b.bottom};
        draw->points[1] = {midX, b.top};
        break;
    case 2:
        c.bottom = draw->labelRect.bottom;
        draw->points[0] = {b.right, midY};
        draw->points[1] = {b.left, midY};
        break;
    default:
        c.right = draw->labelRect.right;
        draw->points[0] = {midX, b.top};
        draw->points[1] = {midX, b.bottom};
        break;
    }
    // This layout has two terminals, so the next two points get a value that no real position
    // uses.
    draw->points[2] = {kIntMax, kIntMax};
    draw->points[3] = {kIntMax, kIntMax};
    // In every other case point 4 keeps what it holds.
    if ((id_ == 621 || id_ == 623) && draw->StateWord() != kNormalStateMarker) {
        draw->points[4] = {kIntMax, kIntMax};
    }
}

// The order matters: the label is placed against the new picture rectangle, and cellRect must be a
// copy of that rectangle before SetDim widens it to take in the label. Neither size nor p is
// changed.
void Cmpmdl::SetDrawStruct(QWidget*, const QFont* font, _str_DRAWCOMP* draw, VSize& size, VPoint& p,
                           CompSet mode) {
    if (!draw) {
        return;
    }
    PlaceBitmap(draw, size, p, mode);
    PlaceLabel(draw, font);
    draw->cellRect = draw->bmpRect;
    SetDim(draw);
}

void Cmpmdl::DrawPicture(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font,
                         const QImage* picture) {
    if (draw::IsPrinting(dc)) {
        PrintBmp(dc, picture, draw->bmpRect);
        // Text measures differently on the printer, so the label is placed again for that device.
        // This overwrites labelRect in draw, while cellRect keeps its earlier extent.
        PlaceLabel(draw, font, dc->device());
    } else {
        PutBmp(picture, draw, dc, kRopAnd);
    }
}

// Runs after DrawPicture, which may have moved labelRect for printing. The font and pen set for
// the label are undone before the terminal dots are drawn.
void Cmpmdl::DrawMarks(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, bool withLabel) {
    const bool selected = (draw->flags & kFlagSelected) != 0;
    if (withLabel && draw->label && *draw->label) {
        dc->save();
        if (font) {
            dc->setFont(*font);
        }
        const QRect labelRect = ToQRect(draw->labelRect);
        const QString text = voltaria::platform::DecodeCp1252(draw->label);
        if (selected) {
            // A selected cell shows its name as a window caption shows its title.
            const QPalette palette = QGuiApplication::palette();
            dc->fillRect(labelRect, palette.color(QPalette::Active, QPalette::Highlight));
            dc->setPen(palette.color(QPalette::Active, QPalette::HighlightedText));
        }
        dc->drawText(labelRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
        dc->restore();
    }
    // Any count other than 1 draws two dots, the points that SetDim fills with real positions.
    const int terminals = connectionPoints_ == 1 ? 1 : 2;
    for (int i = 0; i < terminals; ++i) {
        draw::DrawTerminalDot(dc, draw->points[i], selected);
    }
}

void Cmpmdl::UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                           CCompCellCore*) {
    if (!draw || !dc) {
        return;
    }
    // If there is no picture, both drawing paths skip it, and the label and terminals still
    // appear.
    DrawPicture(draw, dc, font, GetBmpHandle(draw, anlz));
    DrawMarks(draw, dc, font);
}

// Replaces the caller's region with the two rectangles joined, not their bounding box, so the
// empty space beside a narrow label stays outside.
void Cmpmdl::SetCompRgn(CCompCellCore* cell, QRegion* region) {
    if (!cell || !region) {
        return;
    }
    *region = QRegion(ToQRect(cell->draw.bmpRect)).united(QRegion(ToQRect(cell->draw.labelRect)));
}

} // namespace voltmdls
