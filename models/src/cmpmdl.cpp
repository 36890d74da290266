#include "cmpmdl.h"

#include "contexts.h"
#include "resources.h"
#include "valuetext.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace voltmdls {
namespace {

bool IsVertical(int orientation) { return orientation == 1 || orientation == 3; }

QRect ToQRect(const VRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

} // namespace

Cmpmdl::Cmpmdl(const ModelInfo& info)
    : id_(info.id), buttonBitmapId_(info.buttonBitmap), connectionPoints_(info.connectionPoints),
      set1Numbers_(info.set1), set2Numbers_(info.set2) {
    std::strncpy(label_, info.label, sizeof label_ - 1);
}

Cmpmdl::~Cmpmdl() = default;

void Cmpmdl::LoadPictures(void* library, ResLoadBitmapsFn load, double ratio) {
    library_ = library;
    if (id_ < 700 || id_ > 705) {
        LoadBitmapSet(set1_, set1Numbers_, library, load);
        LoadBitmapSet(set2_, set2Numbers_, library, load);
        LoadExtraPictures(library, load);
    }
    button_ = LoadButtonPicture(buttonBitmapId_, ratio);
}

const QImage* Cmpmdl::GetBmp(const _str_DRAWCOMP* draw) {
    if (!draw) {
        return nullptr;
    }
    if (draw->presentation == 1) {
        return set1_.Get(draw->frame1, draw->orientation);
    }
    return set2_.Get(draw->frame2, draw->orientation);
}

const QImage* Cmpmdl::GetBmpHandle(const _str_DRAWCOMP* draw, _strAnlZ*) { return GetBmp(draw); }

void Cmpmdl::ResetData(CCompCellCore* cell) {
    cell->sign = 1;
    cell->draw.flags = kDefaultDisplayFlags;
}

void Cmpmdl::ResetIdeal(CCompCellCore*) {}

int Cmpmdl::EditData(VRect, CCompCellCore*, char*, QWidget*) { return 1; }

int Cmpmdl::RtBtnEditData(VRect, CCompCellCore*, char*, QWidget*) { return 1; }

void Cmpmdl::NormalData(CCompCellCore* cell) {
    if (!cell) {
        return;
    }
    // Only the outermost level converts: nested callers find the block in
    // base units already.
    if (++cell->normDepth == 1) {
        ConvertUnits(cell, true);
    }
}

void Cmpmdl::UnNormalData(CCompCellCore* cell) {
    if (!cell || cell->normDepth <= 0) {
        return;
    }
    if (--cell->normDepth == 0) {
        ConvertUnits(cell, false);
    }
}

void Cmpmdl::ConvertUnits(CCompCellCore*, bool) {}

void Cmpmdl::LoadExtraPictures(void*, ResLoadBitmapsFn) {}

int Cmpmdl::CheckData(CCompCellCore*) { return 1; }

unsigned Cmpmdl::GetMdlDataSize() { return 0; }

CCmplx Cmpmdl::GetCompValue(unsigned, CCompCellCore*, _strAnlZ*) { return CCmplx(1.0, 1.0); }

void Cmpmdl::SetCompValue(unsigned, CCmplx, CCompCellCore*, _strAnlZ*) {}

void Cmpmdl::ChangeValue(CCompCellCore*, unsigned, unsigned) {}

CCmplx Cmpmdl::CalcConnection(char, CCompCellCore*, CCompCellCore*, CCompCellCore*, _strAnlZ*) {
    return CCmplx();
}

void Cmpmdl::GetValStr(int, int, char* buffer, CCompCellCore*) {
    CopyText(buffer, "Data not supported!");
}

int Cmpmdl::HaveProperty(unsigned) { return 0; }

void Cmpmdl::CxtGetArray(CCompCellCore*, std::vector<unsigned>& ids, bool dataOnly) {
    ids.push_back(kCxtData);
    if (!dataOnly) {
        ids.push_back(kCxtCurrent);
        ids.push_back(kCxtVoltage);
        ids.push_back(kCxtPower);
    }
}

void Cmpmdl::GetPrvRstrNames(unsigned* count, unsigned*) {
    if (count) {
        *count = 0;
    }
}

int Cmpmdl::GetModelParam(unsigned contextId, CCompCellCore*, void*) {
    return contextId == kCxtConnectionPoints ? connectionPoints_ : 0;
}

void Cmpmdl::GetParamStr(unsigned contextId, int width, int precision, const char* unit,
                         char* buffer, CCompCellCore* cell) {
    const std::string unitText = unit ? unit : "";
    CCmplx value;
    const char* milli = nullptr;
    switch (contextId) {
    case kCxtData:
        GetValStr(width, precision, buffer, cell);
        return;
    case kCxtCurrent:
        value = cell->current;
        milli = "mA";
        break;
    case kCxtVoltage:
        value = cell->voltage;
        milli = "mV";
        break;
    case kCxtPower:
        value = cell->current * cell->voltage;
        milli = "mW";
        break;
    case kCxtConnectionPoints:
        CopyText(buffer, FormatValue(GetModelParam(kCxtConnectionPoints, cell, nullptr), width,
                                     precision));
        return;
    default:
        return;
    }
    if (unitText.find(milli) != std::string::npos) {
        value *= 1000.0;
    }
    if (std::fabs(value.re) >= kIdealHigh || std::fabs(value.im) >= kIdealHigh) {
        CopyText(buffer, std::string(1, kInfinityMark));
        return;
    }
    CopyText(buffer, FormatValue(value.re, width, precision) + " " + unitText);
}

void Cmpmdl::BlitBitmap(QPainter* dc, const QImage* bitmap, int x, int y, unsigned rasterOp) {
    if (!dc || !bitmap) {
        return;
    }
    const QRect target(QPoint(x, y), LogicalSize(bitmap));
    switch (rasterOp) {
    case kRopWhite:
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

void Cmpmdl::PutBmp(const QImage* bitmap, _str_DRAWCOMP* draw, QPainter* surface,
                    unsigned rasterOp) {
    if (draw) {
        BlitBitmap(surface, bitmap, draw->bmpRect.left, draw->bmpRect.top, rasterOp);
    }
}

void Cmpmdl::PrintBmp(QPainter* dc, const QImage* bitmap, const VRect& rect) {
    if (!dc || !bitmap) {
        return;
    }
    // One pixel larger to the right and bottom, as the picture covers its
    // rectangle's last row and column on paper too.
    const QRectF target(rect.left, rect.top, rect.right - rect.left + 1,
                        rect.bottom - rect.top + 1);
    dc->drawImage(target, *bitmap);
}

QSize Cmpmdl::PictureSize(const _str_DRAWCOMP* draw) {
    return LogicalSize(GetBmp(draw));
}

void Cmpmdl::PlaceBitmap(_str_DRAWCOMP* draw, const VSize& size, const VPoint& p, CompSet mode) {
    const QSize picture = PictureSize(draw);
    const int w = picture.width();
    const int h = picture.height();
    VRect& r = draw->bmpRect;
    int left = r.left;
    int top = r.top;
    switch (mode) {
    case CompSetKeep:
        return;
    case CompSetFromCellOrigin:
        left = draw->cellRect.left + p.x;
        top = draw->cellRect.top + p.y;
        break;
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
        left = p.x - w / 2;
        top = p.y - h / 2;
        break;
    }
    r.left = left;
    r.top = top;
    r.right = left + w;
    r.bottom = top + h;
}

void Cmpmdl::PlaceLabel(_str_DRAWCOMP* draw, const QFont* font) {
    int textWidth = 0;
    int textHeight = 0;
    // Text can only be measured once a GUI application exists; before that
    // (a headless caller laying out geometry alone) the label takes no room.
    if (font && draw->label && QGuiApplication::instance()) {
        const QFontMetrics metrics(*font);
        textWidth = metrics.horizontalAdvance(QString::fromLatin1(draw->label));
        textHeight = metrics.height();
    }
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
        if (textWidth <= width) {
            l.left = b.left + (width - textWidth) / 2;
            l.right = l.left + textWidth;
        } else {
            l.left = b.left;
            l.right = b.right;
        }
    }
}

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
    draw->points[2] = {kIntMax, kIntMax};
    draw->points[3] = {kIntMax, kIntMax};
    if ((id_ == 621 || id_ == 623) && draw->StateWord() != kNormalStateMarker) {
        draw->points[4] = {kIntMax, kIntMax};
    }
}

void Cmpmdl::SetDrawStruct(QWidget*, const QFont* font, _str_DRAWCOMP* draw, VSize& size,
                           VPoint& p, CompSet mode) {
    if (!draw) {
        return;
    }
    PlaceBitmap(draw, size, p, mode);
    PlaceLabel(draw, font);
    draw->cellRect = draw->bmpRect;
    SetDim(draw);
}

void Cmpmdl::UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                           CCompCellCore*) {
    if (!draw || !dc) {
        return;
    }
    const QImage* picture = GetBmpHandle(draw, anlz);
    const bool printing = dc->device() && dc->device()->devType() == QInternal::Printer;
    if (printing) {
        PrintBmp(dc, picture, draw->bmpRect);
        PlaceLabel(draw, font);
    } else {
        PutBmp(picture, draw, dc, kRopAnd);
    }
    const bool selected = (draw->flags & kFlagSelected) != 0;
    if (draw->label && *draw->label) {
        dc->save();
        if (font) {
            dc->setFont(*font);
        }
        const QRect labelRect = ToQRect(draw->labelRect);
        const QString text = QString::fromLatin1(draw->label);
        if (selected) {
            const QPalette palette = QGuiApplication::palette();
            dc->fillRect(labelRect, palette.color(QPalette::Active, QPalette::Highlight));
            dc->setPen(palette.color(QPalette::Active, QPalette::HighlightedText));
        }
        dc->drawText(labelRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
        dc->restore();
    }
    dc->save();
    const QColor dot = selected ? QColor(192, 192, 192) : QColor(Qt::black);
    dc->setPen(dot);
    dc->setBrush(dot);
    const int terminals = connectionPoints_ == 1 ? 1 : 2;
    for (int i = 0; i < terminals; ++i) {
        const VPoint& t = draw->points[i];
        if (t.x == kIntMax) {
            continue;
        }
        dc->drawEllipse(QRect(t.x - 2, t.y - 2, 4, 4));
    }
    dc->restore();
}

void Cmpmdl::SetCompRgn(CCompCellCore* cell, QRegion* region) {
    if (!cell || !region) {
        return;
    }
    *region = QRegion(ToQRect(cell->draw.bmpRect)).united(QRegion(ToQRect(cell->draw.labelRect)));
}

void Cmpmdl::LoadBitmapSet(CBasicBmpArray& set, const std::vector<uint32_t>& firstNumbers,
                           void* library, ResLoadBitmapsFn load) {
    set.Clear();
    for (uint32_t first : firstNumbers) {
        PictureBlock block;
        for (uint32_t o = 0; o < 4; ++o) {
            block[o] = LoadLibraryBitmap(library, load, first + o);
            if (block[o].isNull()) {
                // An incomplete block is dropped and the rest of the set not tried.
                return;
            }
        }
        set.Append(std::move(block));
    }
}

void WriteRestrictionNames(const unsigned* names, size_t n, unsigned* count, unsigned* ids) {
    if (count) {
        *count = static_cast<unsigned>(n);
    }
    if (ids) {
        std::copy(names, names + n, ids);
    }
}

QImage Cmpmdl::LoadLibraryBitmap(void* library, ResLoadBitmapsFn load, uint32_t number) {
    return LoadPicture(library, load, number);
}

} // namespace voltmdls
