// Drawing of the loads and switches: the bulb's glow, the bell's ringing
// picture, the fan's rotor frames, burnt and blown pictures, switch states.
#include "drawkit.h"
#include "loads.h"

#include <QPainter>

namespace voltmdls {

using draw::HasResults;

namespace {

// A state word with this value makes CVent::UpdateOneCell skip the base drawing and paint just
// what lies over it.
constexpr int32_t kAnimationOnly = -1;

// First numbers of the fan's rotor frames for orientations 0..3.
constexpr unsigned kFanFrames[4] = {1130, 1142, 1166, 1154};

} // namespace

// ---- CLamp: the bulb's glow ----

void CLamp::SetDim(_str_DRAWCOMP* draw) {
    // Places the two points from which LitPicture later starts its fills. They are fractions of
    // the bitmap rectangle, so they have to be computed again whenever that rectangle changes.
    if (!draw) {
        return;
    }
    Cmpmdl::SetDim(draw);
    const VRect& r = draw->bmpRect;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const bool vertical = draw::IsVertical(draw->orientation);
    // The points lie inside the regions the art paints in the fill colours.
    auto at = [&](int per32) {
        // Offsets run in 32nds along the component's axis and stay in the middle across it. With a
        // height of 64 and a lying orientation, at(6) is 12 below the top and at(2) is 4 below it.
        return vertical ? VPoint{r.left + w * per32 / 32, r.top + h / 2}
                        : VPoint{r.left + w / 2, r.top + h * per32 / 32};
    };
    if (draw->presentation == 1) {
        draw->points[4] = at(6); // the glow around the filament
        draw->points[3] = at(2); // the glass
    } else {
        draw->points[4] = at(12); // the white disc of the symbol
        draw->points[3] = at(12);
    }
}

QImage CLamp::LitPicture(const QImage& picture, const _str_DRAWCOMP& draw, const LampGlow& glow) {
    // The conversion yields a separate image in a format FloodFill accepts, so the shared picture
    // keeps its unlit colours for other cells.
    QImage lit = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb grey = qRgb(192, 192, 192);
    const QRgb white = qRgb(255, 255, 255);
    const VPoint centre = draw.points[4];
    if (draw.presentation == 1) {
        // The fill starts only on exactly this grey. Art with another shade at the point stays
        // unchanged, without any error.
        draw::FloodFill(lit, draw::PicturePixel(lit, draw.bmpRect, centre), grey, glow.light.rgb());
        // The glass is a second grey region with its own start point. Were it joined to the first,
        // that fill would already have recoloured it and this one would normally find no grey
        // left.
        if (glow.secondFill) {
            draw::FloodFill(lit, draw::PicturePixel(lit, draw.bmpRect, draw.points[3]), grey,
                            glow.glass.rgb());
        }
    } else if (glow.secondFill) {
        // The symbol has a single area to colour, so it takes the glass colour alone and ignores
        // glow.light.
        const VPoint glass{draw.points[3].x, centre.y};
        draw::FloodFill(lit, draw::PicturePixel(lit, draw.bmpRect, glass), white, glow.glass.rgb());
    }
    return lit;
}

// Without results the rating is restored and the base class does all the drawing. With results the
// base call is replaced by its own sequence: choose the picture, colour a copy if the glow asks
// for it, draw it, then add the marks on top.
void CLamp::UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                          CCompCellCore* cell) {
    if (!draw || !dc) {
        return;
    }
    if (!HasResults(anlz)) {
        RestoreRating(cell);
        Cmpmdl::UpdateOneCell(draw, dc, font, anlz, cell);
        return;
    }
    const QImage* picture = GetBmpHandle(draw, anlz);
    const LampGlow glow = GetGlow(cell, anlz);
    // Points still at kIntMax mean there is nowhere to start a fill, so the plain picture is drawn
    // instead.
    if (glow.paint && picture && draw->points[4].x != kIntMax && draw->points[3].x != kIntMax) {
        const QImage lit = LitPicture(*picture, *draw, glow);
        DrawPicture(draw, dc, font, &lit);
    } else {
        DrawPicture(draw, dc, font, picture);
    }
    DrawMarks(draw, dc, font);
}

// Loads the overlays that the bell and the fan also use: index 0 serves presentation 1, index 1
// any other presentation.
void CLamp::LoadBurntOverlays(void* library, ResLoadBitmapsFn load) {
    burnt_[0] = LoadLibraryBitmap(library, load, 1120);
    burnt_[1] = LoadLibraryBitmap(library, load, 1388);
}

const QImage* CLamp::BurntOverlay(int presentation) const {
    const QImage& overlay = burnt_[presentation == 1 ? 0 : 1];
    // An overlay that failed to load becomes a null pointer, which DrawCentred takes as nothing to
    // draw.
    return overlay.isNull() ? nullptr : &overlay;
}

// ---- CBell ----

void CBell::LoadExtraPictures(void* library, ResLoadBitmapsFn load) {
    ringing_.Load(library, load, 1100, 1368);
    LoadBurntOverlays(library, load);
}

const QImage* CBell::GetBmpHandle(const _str_DRAWCOMP* draw, _strAnlZ* anlz) {
    // Both conditions are needed: a state word left over from an earlier analysis must not show
    // the bell ringing once there are no results.
    if (draw && HasResults(anlz) && draw->StateWord() != kNormalStateMarker) {
        return ringing_.Get(draw->presentation, draw->orientation);
    }
    return Cmpmdl::GetBmpHandle(draw, anlz);
}

void CBell::SetDim(_str_DRAWCOMP* draw) {
    // No glow points: the state word says whether the bell rings.
    if (draw) {
        Cmpmdl::SetDim(draw);
    }
}

void CBell::UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                          CCompCellCore* cell) {
    if (!draw || !dc) {
        return;
    }
    if (!HasResults(anlz)) {
        RestoreRating(cell);
    }
    Cmpmdl::UpdateOneCell(draw, dc, font, anlz, cell);
    // The overlay comes after the base drawing because it has to lie on top of the bell's picture.
    if (HasResults(anlz) && IsBurnt(cell)) {
        draw::DrawCentred(dc, BurntOverlay(draw->presentation), draw->bmpRect);
    }
}

// ---- CVent ----

void CVent::LoadExtraPictures(void* library, ResLoadBitmapsFn load) {
    for (size_t o = 0; o < 4; ++o) {
        for (size_t k = 0; k < kFrames; ++k) {
            // Frames of one orientation have consecutive numbers, but the starts do not rise with
            // the orientation: frame 1 of orientation 2 is 1167, of orientation 3 is 1155. Hence
            // the table instead of a formula.
            frames_[o][k] =
                LoadLibraryBitmap(library, load, kFanFrames[o] + static_cast<unsigned>(k));
        }
    }
    LoadBurntOverlays(library, load);
}

const QImage* CVent::Frame(int orientation, int frame) const {
    // The check comes before the casts to size_t, which would turn a negative index into a huge
    // one.
    if (orientation < 0 || orientation > 3 || frame < 0 || frame >= kFrames) {
        return nullptr;
    }
    const QImage& image = frames_[static_cast<size_t>(orientation)][static_cast<size_t>(frame)];
    return image.isNull() ? nullptr : &image;
}

void CVent::SetDim(_str_DRAWCOMP* draw) {
    if (draw) {
        // Goes straight to Cmpmdl, so no glow points are computed for the fan.
        Cmpmdl::SetDim(draw);
    }
}

void CVent::UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                          CCompCellCore* cell) {
    if (!draw || !dc) {
        return;
    }
    if (!HasResults(anlz)) {
        RestoreRating(cell);
        Cmpmdl::UpdateOneCell(draw, dc, font, anlz, cell);
        return;
    }
    // On an animation-only pass the picture drawn earlier stays in place and just the rotor window
    // is painted over it.
    if (draw->StateWord() != kAnimationOnly) {
        Cmpmdl::UpdateOneCell(draw, dc, font, anlz, cell);
    }
    if (IsBurnt(cell)) {
        draw::DrawCentred(dc, BurntOverlay(draw->presentation), draw->bmpRect);
        // Leaving here also keeps a burnt fan from reaching StepAnimation, so its rotor stands
        // still.
        return;
    }
    // The rotor frames are windows of the icon; the symbol does not turn.
    if (draw->presentation != 1) {
        return;
    }
    const int frame = StepAnimation(cell);
    // A negative frame means there is no rotor frame to paint this time.
    if (frame >= 0) {
        draw::DrawCentred(dc, Frame(draw->orientation, frame), draw->bmpRect);
    }
}

// ---- CFuse ----

void CFuse::LoadExtraPictures(void* library, ResLoadBitmapsFn load) {
    blown_.Load(library, load, 1108, 1376);
}

const QImage* CFuse::GetBmpHandle(const _str_DRAWCOMP* draw, _strAnlZ* anlz) {
    // Unlike the bell, the fuse does not ask for results here: the state word alone selects the
    // blown picture.
    if (draw && draw->StateWord() != kNormalStateMarker) {
        return blown_.Get(draw->presentation, draw->orientation);
    }
    return Cmpmdl::GetBmpHandle(draw, anlz);
}

void CFuse::UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                          CCompCellCore* cell) {
    if (!draw || !dc) {
        return;
    }
    if (!HasResults(anlz)) {
        // Mending precedes the base call, so that the cell is already mended when it is drawn.
        Mend(cell);
    }
    Cmpmdl::UpdateOneCell(draw, dc, font, anlz, cell);
}

// ---- CSwitch and CPushBtn ----

void CSwitch::LoadExtraPictures(void* library, ResLoadBitmapsFn load) {
    // Model 623 uses the pressed pictures as its closed state; GetBmpHandle then needs no case of
    // its own for it.
    if (id_ == 623) {
        closed_.Load(library, load, 1092, 1364); // pressed
    } else {
        closed_.Load(library, load, 1080, 1360);
    }
}

const QImage* CSwitch::GetBmpHandle(const _str_DRAWCOMP* draw, _strAnlZ* anlz) {
    // The position shows with or without analysis results, since it depends on the state word
    // alone.
    if (draw && draw->StateWord() != kNormalStateMarker) {
        return closed_.Get(draw->presentation, draw->orientation);
    }
    return Cmpmdl::GetBmpHandle(draw, anlz);
}

} // namespace voltmdls
