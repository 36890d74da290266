/*
 * Lays out shorts and grounds on the drawing, and checks, reads, changes and prints the values of
 * fixed and variable resistors. Resistances and geometry live in the cell passed in, not in the
 * model object, and a cell without the expected data block is left alone or handed to Cmpmdl.
 * Values stay in the unit the block names, so the data checks and the colour code go to base units
 * first. In the variable resistor, mouse drags and step commands both land on the grid that GridOf
 * works out, while KnobPosition goes the other way, from the value to pixels.
 */
#include "passive.h"

#include "contexts.h"
#include "units.h"
#include "valuetext.h"

#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace voltmdls {
namespace {

bool IsVertical(int orientation) { return orientation == 1 || orientation == 3; }

// Fills the terminal slots a model does not use. GetModelParam looks for the same kIntMax in
// points[3] to tell that no knob position has been stored.
constexpr VPoint kUnusedPoint{kIntMax, kIntMax};

// The unit field is not touched, so the same factor can undo the conversion later. Converting
// twice in one direction would scale the value twice.
void ConvertResistor(ResistorData& b, bool toBase) {
    b.resistance = ConvertValue(b.resistance, ResistanceFactor(UnitField(b.unit)), toBase);
}

// The four values share one unit field and have to be converted together; otherwise the grid
// arithmetic would mix values of different scale.
void ConvertVarResistor(VarResistorData& b, bool toBase) {
    const double factor = ResistanceFactor(UnitField(b.unit));
    b.lower = ConvertValue(b.lower, factor, toBase);
    b.upper = ConvertValue(b.upper, factor, toBase);
    b.step = ConvertValue(b.step, factor, toBase);
    b.resistance = ConvertValue(b.resistance, factor, toBase);
}

// Rounds to the nearest whole number, halves up.
double RoundHalfUp(double x) { return std::floor(x + 0.5); }

// The step grid of a variable resistor: n steps from the lower end to the
// upper, the slider at step k. Invalid when the block could not be on a grid
// at all (a step that is not a positive number, values that are not finite):
// the data check refuses such blocks, and the slider leaves them alone.
struct StepGrid {
    bool valid = false;
    double n = 0;
    double k = 0;
};

// With lower 100, upper 1100, step 100 and a value of 630, n is 10 and k is 5.3 rounded to 5. k is
// not capped at n here, so a value above the upper end gives a k beyond the last step.
StepGrid GridOf(const VarResistorData& b) {
    StepGrid grid;
    // Written as !(step > 0) rather than step <= 0 so that NaN is refused too. The divisions by
    // the step, here and in SetCompValue, rely on this test.
    if (!(b.step > 0) || !std::isfinite(b.step) || !std::isfinite(b.lower) ||
        !std::isfinite(b.upper) || !std::isfinite(b.resistance)) {
        return grid;
    }
    grid.n = RoundHalfUp(std::fabs(b.upper - b.lower) / b.step);
    // A value below the lower end counts as no step up.
    grid.k = std::max(0.0, RoundHalfUp((b.resistance - b.lower) / b.step));
    // Finite inputs can still overflow: a range of 1e300 over a step of 1e-300 gives infinity.
    grid.valid = std::isfinite(grid.n) && std::isfinite(grid.k);
    return grid;
}

// std::clamp needs its low bound first, and the data check accepts an upper end below the lower
// one, so the two are put in order here.
double ClampToRange(double value, const VarResistorData& b) {
    return std::clamp(value, std::min(b.lower, b.upper), std::max(b.lower, b.upper));
}

} // namespace

// Short

unsigned CShort::GetMdlDataSize() { return 0; }

void CShort::SetDrawStruct(QWidget*, const QFont*, _str_DRAWCOMP* draw, VSize&, VPoint& p,
                           CompSet mode) {
    if (!draw) {
        return;
    }
    VPoint& first = draw->points[0];
    VPoint& second = draw->points[1];
    switch (mode) {
    case 1:
        first = p;
        draw->cellRect = {p.x, p.y, p.x, p.y};
        return;
    case 0:
    case 2: {
        second = p;
        // Two ends on the same spot count as lying, because the y test comes first. Orientation
        // does not depend on which end is first, so it can be set before the swap below.
        if (first.y == second.y) {
            draw->orientation = 0;
        } else if (first.x == second.x) {
            draw->orientation = 1;
        } else {
            draw->orientation = 4;
        }
        // Mode 0 orders the ends left to right, then top to bottom: (50, 20) to (10, 20) becomes
        // (10, 20) to (50, 20). Mode 2 keeps the order, so the first end stays the one mode 1
        // placed.
        if (mode == 0 && (second.x < first.x || (second.x == first.x && second.y < first.y))) {
            std::swap(first, second);
        }
        // The margin gives even a straight line a box with some thickness. SetDim takes the same 2
        // pixels off again: ends (10, 20) and (50, 20) give the box 8, 18, 52, 22 and the picture
        // 10, 20, 50, 20. The box must therefore be set before SetDim is called.
        draw->cellRect = {std::min(first.x, second.x) - 2, std::min(first.y, second.y) - 2,
                          std::max(first.x, second.x) + 2, std::max(first.y, second.y) + 2};
        SetDim(draw);
        return;
    }
    case 4: {
        const auto shift = [&p](VRect& r) {
            r.left += p.x;
            r.right += p.x;
            r.top += p.y;
            r.bottom += p.y;
        };
        // Both ends and all three rectangles move by the same offset, so the layout still holds
        // without another SetDim. Points 2 and 3 are left out: they hold kUnusedPoint, and adding
        // to it would overflow and lose the mark.
        for (VPoint* end : {&first, &second}) {
            end->x += p.x;
            end->y += p.y;
        }
        shift(draw->cellRect);
        shift(draw->bmpRect);
        shift(draw->labelRect);
        return;
    }
    default:
        return;
    }
}

void CShort::SetDim(_str_DRAWCOMP* draw) {
    if (!draw) {
        return;
    }
    const VRect& c = draw->cellRect;
    draw->bmpRect = {c.left + 2, c.top + 2, c.right - 2, c.bottom - 2};
    draw->labelRect = {draw->bmpRect.left, draw->bmpRect.top, draw->bmpRect.left,
                       draw->bmpRect.top};
    draw->points[2] = kUnusedPoint;
    draw->points[3] = kUnusedPoint;
}

void CShort::SetCompRgn(CCompCellCore* cell, QRegion* region) {
    if (!cell || !region) {
        return;
    }
    const VPoint& a = cell->draw.points[0];
    const VPoint& b = cell->draw.points[1];
    const QPolygon band({QPoint(a.x - 2, a.y - 2), QPoint(a.x + 2, a.y - 2),
                         QPoint(b.x + 2, b.y + 2), QPoint(b.x - 2, b.y + 2)});
    *region = QRegion(band, Qt::OddEvenFill);
}

// Ground

unsigned CGrnd::GetMdlDataSize() { return 0; }

int CGrnd::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502};
    return Listed(kProperties, property);
}

void CGrnd::PlaceLabel(_str_DRAWCOMP* draw, const QFont*, const QPaintDevice*) {
    if (draw) {
        // An empty rectangle at the picture's lower left corner stands for the absent label, so
        // bmpRect has to be set before this runs.
        draw->labelRect = {draw->bmpRect.left, draw->bmpRect.bottom, draw->bmpRect.left,
                           draw->bmpRect.bottom};
    }
}

void CGrnd::SetDim(_str_DRAWCOMP* draw) {
    if (!draw) {
        return;
    }
    const VRect& b = draw->bmpRect;
    // Halves are cut to whole pixels: left 10 and right 41 give 25.
    const int midX = b.left + (b.right - b.left) / 2;
    const int midY = b.top + (b.bottom - b.top) / 2;
    switch (draw->orientation) {
    case 0:
        draw->points[0] = {b.left, midY};
        break;
    case 1:
        draw->points[0] = {midX, b.bottom};
        break;
    case 2:
        draw->points[0] = {b.right, midY};
        break;
    default:
        draw->points[0] = {midX, b.top};
        break;
    }
    draw->cellRect = b;
    draw->points[1] = kUnusedPoint;
    draw->points[2] = kUnusedPoint;
    draw->points[3] = kUnusedPoint;
}

// Colour code

ColourCode ComputeColourCode(double ohms) {
    // Writes the value as m * 10^e by way of the logarithm, then rounds m to two figures in n. For
    // 4700, e is 3, m is 4.7 and n is 47; the multiplier exponent is e - 1 = 2 because n is ten
    // times m, and 47 * 10^2 is 4700 again.
    ColourCode code;
    if (std::isnan(ohms) || std::isinf(ohms)) {
        // -99 lies outside every range BandColour knows, which is what turns these bands black.
        code.digit1 = code.digit2 = code.exponent = -99;
        code.coded = ohms;
        return code;
    }
    // Zero and negative values must leave here, since log10 has no finite result for them. They
    // get the code 0, 1 with exponent -2, that is 1 * 10^-2 = 0.01.
    if (ohms <= 0.01) {
        code.digit1 = 0;
        code.digit2 = 1;
        code.exponent = -2;
        code.coded = 0.01;
        return code;
    }
    const double l = std::log10(ohms);
    // Truncation goes towards zero, so below 1 ohm m stays under 1 and the first digit is 0: 0.05
    // gives e = -1, m = 0.5, digits 0 and 5, exponent -2. Rounding down instead would give
    // exponent -3, for which there is no band colour.
    int e = static_cast<int>(std::trunc(l));
    const double m = std::pow(10.0, l - e);
    int d1 = static_cast<int>(std::trunc(m));
    double g = m - d1;
    // log10 and pow are not exact, so a whole digit such as 2 can come out as 1.9999999999999996.
    // Without this step its first digit would be 1.
    if (g >= 0.9999999999999978) {
        ++d1;
        g = 0;
    }
    int d2 = 0;
    int n = 0;
    if (g < 2.220446e-15) {
        n = 10 * d1;
    } else {
        const double t = 10.0 * g;
        const double whole = std::trunc(t);
        d2 = static_cast<int>(whole) + (t - whole >= 0.5 ? 1 : 0);
        n = 10 * d1 + d2;
        // Rounding can carry past two figures: 9970 has m = 9.97, so n reaches 100. It becomes 10
        // with e raised to 4, coded as 10 * 10^3 = 10000.
        if (n == 100) {
            d1 = 1;
            d2 = 0;
            n = 10;
            ++e;
        }
    }
    code.digit1 = d1;
    code.digit2 = d2;
    code.exponent = e - 1;
    code.coded = n * std::pow(10.0, e - 1);
    return code;
}

uint32_t BandColour(int value) {
    static constexpr uint32_t kDigits[] = {
        0x02000000, 0x02004080, 0x020000FF, 0x020099FF, 0x0200FFFF,
        0x0200FF00, 0x02FF0000, 0x02FF00FF, 0x02C0C0C0, 0x02FFFFFF,
    };
    if (value >= 0 && value <= 9) {
        return kDigits[value];
    }
    // Negative numbers only make sense for the multiplier band: 4.7 ohms is 47 * 10^-1, so its
    // third band is gold.
    if (value == -1) {
        return kBandGold;
    }
    if (value == -2) {
        return kBandSilver;
    }
    return kBandBlack;
}

// Resistor

void CResistor::ResetData(CCompCellCore* cell) {
    Cmpmdl::ResetData(cell);
    if (ResistorData* b = DataOf<ResistorData>(cell)) {
        *b = kResistorReset;
        // Comes last because the bands are worked out from the resistance just written.
        UpdateColourCode(cell);
    }
}

void CResistor::ConvertUnits(CCompCellCore* cell, bool toBase) {
    if (ResistorData* b = DataOf<ResistorData>(cell)) {
        ConvertResistor(*b, toBase);
    }
}

int CResistor::CheckData(CCompCellCore* cell) {
    const ResistorData* b = DataOf<ResistorData>(cell);
    if (!b) {
        return 0;
    }
    // The test runs on a copy in base units, so the cell keeps its own unit. normDepth is passed
    // along because the block may already be converted at this point.
    const ResistorData base = BlockInBaseUnits(*b, cell->normDepth, ConvertResistor);
    return AboveZero(base.resistance) ? 1 : 0;
}

unsigned CResistor::GetMdlDataSize() { return sizeof(ResistorData); }

CCmplx CResistor::GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) {
    const ResistorData* b = DataOf<ResistorData>(cell);
    if (!b) {
        return Cmpmdl::GetCompValue(valueId, cell, anlz);
    }
    switch (valueId) {
    case kValVoltage:
        return cell->voltage;
    case kValCurrent:
        return cell->current;
    // Any id other than voltage or current is answered with the resistance, in whatever unit the
    // block holds at the moment.
    default:
        return CCmplx(b->resistance, 0.0);
    }
}

void CResistor::SetCompValue(unsigned, CCmplx value, CCompCellCore* cell, _strAnlZ*) {
    if (ResistorData* b = DataOf<ResistorData>(cell)) {
        // Only the real part counts and the id is ignored. The bands keep their colours until
        // UpdateColourCode runs.
        b->resistance = value.re;
    }
}

void CResistor::GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) {
    const ResistorData* b = DataOf<ResistorData>(cell);
    if (!b) {
        Cmpmdl::GetValStr(width, precision, buffer, cell);
        return;
    }
    CopyText(buffer, ValueUnitText(b->resistance, width, precision, UnitField(b->unit)));
}

void CResistor::CxtGetArray(CCompCellCore*, std::vector<unsigned>& ids, bool dataOnly) {
    // Entries are appended, so whatever the caller already put in the list stays ahead of them.
    ids.push_back(kCxtData);
    if (!dataOnly) {
        ids.push_back(kCxtVoltage);
        ids.push_back(kCxtCurrent);
    }
}

void CResistor::UpdateColourCode(CCompCellCore* cell) {
    ResistorData* b = DataOf<ResistorData>(cell);
    if (!b) {
        return;
    }
    // ComputeColourCode expects ohms, so the block is in base units between this call and
    // UnNormalData. The two calls must stay paired.
    NormalData(cell);
    const ColourCode code = ComputeColourCode(b->resistance);
    b->band[0] = BandColour(code.digit1);
    b->band[1] = BandColour(code.digit2);
    b->band[2] = BandColour(code.exponent);
    b->band[3] = kBandGold;
    if (cell->draw.StateWord() == kColourCodeMarker) {
        // Written while the block is still in base units, so that UnNormalData brings the coded
        // value back to the cell's unit with the rest.
        b->resistance = code.coded;
    }
    UnNormalData(cell);
}

// Variable resistor

void CResistor_Var::ResetData(CCompCellCore* cell) {
    Cmpmdl::ResetData(cell);
    if (VarResistorData* b = DataOf<VarResistorData>(cell)) {
        *b = kVarResistorReset;
    }
}

void CResistor_Var::ConvertUnits(CCompCellCore* cell, bool toBase) {
    if (VarResistorData* b = DataOf<VarResistorData>(cell)) {
        ConvertVarResistor(*b, toBase);
    }
}

int CResistor_Var::CheckData(CCompCellCore* cell) {
    const VarResistorData* b = DataOf<VarResistorData>(cell);
    if (!b) {
        return 0;
    }
    const VarResistorData base = BlockInBaseUnits(*b, cell->normDepth, ConvertVarResistor);
    // The range must hold at least one whole step: 100 to 1100 passes with a step of 100 and fails
    // with 2000.
    const bool ok = AboveZero(base.lower) && AboveZero(base.upper) && AboveZero(base.step) &&
                    base.step <= std::fabs(base.upper - base.lower);
    return ok ? 1 : 0;
}

unsigned CResistor_Var::GetMdlDataSize() { return sizeof(VarResistorData); }

CCmplx CResistor_Var::GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) {
    const VarResistorData* b = DataOf<VarResistorData>(cell);
    if (!b) {
        return Cmpmdl::GetCompValue(valueId, cell, anlz);
    }
    return CCmplx(b->resistance, 0.0);
}

void CResistor_Var::SetCompValue(unsigned valueId, CCmplx value, CCompCellCore* cell, _strAnlZ*) {
    VarResistorData* b = DataOf<VarResistorData>(cell);
    if (!b || valueId != kValSliderPosition) {
        return;
    }
    // The mouse position is taken as the centre of the knob, turned into a distance from the lower
    // end, scaled to ohms in the block's unit and rounded to a whole step.
    const StepGrid grid = GridOf(*b);
    if (!grid.valid) {
        return;
    }
    const _str_DRAWCOMP& draw = cell->draw;
    const QSize knob = KnobSize(draw.presentation, draw.orientation);
    const VRect& r = draw.bmpRect;
    const bool vertical = IsVertical(draw.orientation);
    // Here the margin is taken in whole pixels.
    const int u = static_cast<int>((vertical ? r.bottom - r.top : r.right - r.left) * 0.1);
    // The track is the middle eight tenths of the picture, and the knob must stay wholly on it, so
    // its centre can move only that length less the knob's own.
    const int travel = 8 * u - (vertical ? knob.height() : knob.width());
    // Past this test travel is positive, which the division below needs and which keeps the
    // std::clamp bounds in order.
    if (travel <= 0) {
        return; // no room to slide: the picture is smaller than its knob
    }
    double q = 0;
    if (vertical) {
        // s is the knob's centre at the lower end. Screen y grows downwards, so the distance is s
        // minus the mouse position and dragging up raises the value.
        const int s = r.bottom - knob.height() / 2 - u;
        q = s - std::clamp(value.im, static_cast<double>(s - travel), static_cast<double>(s));
    } else {
        const int s = r.left + knob.width() / 2 + u;
        q = std::clamp(value.re, static_cast<double>(s), static_cast<double>(s + travel)) - s;
    }
    // A picture 100 wide from x = 0 with a knob of 10 has u = 10, travel = 70 and s = 15. The
    // mouse at x = 50 gives q = 35; on a range of 100 to 1100 the offset is 500, which is 5 steps
    // of 100 and a value of 600.
    const double offset = q * std::fabs(b->upper - b->lower) / travel;
    const double count = std::clamp(RoundHalfUp(offset / b->step), 0.0, grid.n);
    // The last step can overshoot when the range is not a whole number of steps: 100 to 1050 by
    // 100 rounds 9.5 up to 10 steps, or 1100, which is cut back to 1050.
    b->resistance = ClampToRange(b->lower + count * b->step, *b);
}

void CResistor_Var::ChangeValue(CCompCellCore* cell, unsigned stepKind, unsigned position) {
    VarResistorData* b = DataOf<VarResistorData>(cell);
    if (!b) {
        return;
    }
    const StepGrid grid = GridOf(*b);
    if (!grid.valid) {
        return;
    }
    // On 100 to 1100 by 100, a value of 630 starts at k = 5: kind 1 gives 700, kind 2 stops at 100
    // and kind 3 stops at 1100.
    double k = grid.k;
    switch (stepKind) {
    case 0:
        if (k > 0) {
            k -= 1;
        }
        break;
    case 1:
        if (k < grid.n) {
            k += 1;
        }
        break;
    case 2:
        k = std::max(k - 10, 0.0);
        break;
    case 3:
        k = std::min(k + 10, grid.n);
        break;
    case 5:
        // A position past the last step is ignored, not cut to n.
        if (static_cast<double>(position) <= grid.n) {
            k = position;
        }
        break;
    default:
        break;
    }
    // Every kind snaps the value onto the grid, even one that does not move.
    b->resistance = b->lower + k * b->step;
}

void CResistor_Var::GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) {
    const VarResistorData* b = DataOf<VarResistorData>(cell);
    if (!b) {
        Cmpmdl::GetValStr(width, precision, buffer, cell);
        return;
    }
    CopyText(buffer, ValueUnitText(b->resistance, width, precision, UnitField(b->unit)));
}

void CResistor_Var::CxtGetArray(CCompCellCore*, std::vector<unsigned>& ids, bool dataOnly) {
    ids.push_back(kCxtData);
    if (!dataOnly) {
        ids.push_back(kCxtVoltage);
        ids.push_back(kCxtCurrent);
    }
}

void CResistor_Var::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10504};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

const QImage* CResistor_Var::Knob(int presentation, int orientation) const {
    if (orientation < 0 || orientation > 3) {
        return nullptr;
    }
    // Slots 0 to 3 are the icon knobs and 4 to 7 the symbol knobs, each by orientation; the range
    // test above keeps the index inside the array.
    const QImage& knob = knobs_[static_cast<size_t>((presentation == 1 ? 0 : 4) + orientation)];
    return knob.isNull() ? nullptr : &knob;
}

const QImage* CResistor_Var::Arrow(bool vertical, bool up) const {
    // Slot order is up lying, up standing, down lying, down standing, matching the numbers 1384 to
    // 1387 in LoadExtraPictures.
    const QImage& arrow = arrows_[static_cast<size_t>((up ? 0 : 2) + (vertical ? 1 : 0))];
    return arrow.isNull() ? nullptr : &arrow;
}

QSize CResistor_Var::KnobSize(int presentation, int orientation) const {
    return LogicalSize(Knob(presentation, orientation));
}

// Inverse of the drag in SetCompValue, but for the knob's top-left instead of its centre: with a
// picture 100 wide, a knob of 10 and the value halfway, x is 10 + 70 * 0.5 = 45, so the centre is
// at 50.
VPoint CResistor_Var::KnobPosition(const _str_DRAWCOMP& draw, const VarResistorData& b) const {
    const QSize knob = KnobSize(draw.presentation, draw.orientation);
    const VRect& r = draw.bmpRect;
    const bool vertical = IsVertical(draw.orientation);
    const double u = (vertical ? r.bottom - r.top : r.right - r.left) * 0.1;
    const double travel = 8 * u - (vertical ? knob.height() : knob.width());
    const double range = std::fabs(b.upper - b.lower);
    // Equal ends would divide by zero, so the knob then rests at the lower end.
    double phi = range > 0 ? (b.resistance - b.lower) / range : 0.0;
    // A value off its range (a block not yet checked) keeps the knob on the picture.
    phi = std::isfinite(phi) ? std::clamp(phi, 0.0, 1.0) : 0.0;
    if (vertical) {
        // The lower end is at the bottom, and the knob's height comes off because the result is
        // its top edge.
        return {r.left, static_cast<int32_t>(r.bottom - u - travel * phi - knob.height())};
    }
    return {static_cast<int32_t>(r.left + u + travel * phi), r.top};
}

int CResistor_Var::GetModelParam(unsigned contextId, CCompCellCore* cell, void* out) {
    if (contextId != kPrmKnobWidth && contextId != kPrmKnobHeight && contextId != kPrmSliderRects) {
        return Cmpmdl::GetModelParam(contextId, cell, out);
    }
    if (!cell) {
        return 0;
    }
    const _str_DRAWCOMP& draw = cell->draw;
    const bool vertical = IsVertical(draw.orientation);
    if (contextId != kPrmSliderRects) {
        // The knob of the icons: 1027 lying, 1028 standing.
        const QSize knob = KnobSize(1, vertical ? 1 : 0);
        // Knob sizes come back as the return value, whereas the rectangles go to out and the
        // return value is 0.
        return contextId == kPrmKnobWidth ? knob.width() : knob.height();
    }
    const VarResistorData* b = DataOf<VarResistorData>(cell);
    if (!out || !b) {
        return 0;
    }
    VPoint knobAt = StoredKnobPosition(draw);
    if (knobAt.x == kIntMax || knobAt.y == kIntMax) {
        knobAt = KnobPosition(draw, *b);
    }
    // The caller's buffer must have room for these twelve 32-bit numbers, 48 bytes.
    int32_t rects[12];
    SliderRects(draw, knobAt, rects);
    std::memcpy(out, rects, sizeof rects);
    return 0;
}

void CResistor_Var::SliderRects(const _str_DRAWCOMP& draw, VPoint knobAt, int32_t out[12]) const {
    const bool vertical = IsVertical(draw.orientation);
    const QSize knob = KnobSize(draw.presentation, draw.orientation);
    // The size of the up arrow serves for both arrow rectangles.
    const QSize arrow = LogicalSize(Arrow(vertical, true));
    const VRect& r = draw.bmpRect;
    const int32_t rects[12] = {
        knobAt.x, knobAt.y, knobAt.x + knob.width(), knobAt.y + knob.height(),
        // One step up: top-right when lying, top-left when standing.
        vertical ? r.left : r.right - arrow.width(), r.top,
        vertical ? r.left + arrow.width() : r.right, r.top + arrow.height(),
        // One step down: top-left when lying, bottom-left when standing.
        r.left, vertical ? r.bottom - arrow.height() : r.top,
        r.left + arrow.width(), vertical ? r.bottom : r.top + arrow.height(),
    };
    std::memcpy(out, rects, sizeof rects);
}

void CResistor_Var::LoadExtraPictures(void* library, ResLoadBitmapsFn load) {
    // Single pictures: a missing one leaves its slot empty and the slider
    // works with a knob or arrow of no size.
    for (uint32_t o = 0; o < 4; ++o) {
        // The slot numbers here and the index arithmetic in Knob and Arrow have to change
        // together.
        knobs_[o] = LoadLibraryBitmap(library, load, 1027 + o);
        knobs_[4 + o] = LoadLibraryBitmap(library, load, 1380 + o);
        arrows_[o] = LoadLibraryBitmap(library, load, 1384 + o);
    }
}

} // namespace voltmdls
