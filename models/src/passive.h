// Shorts, grounds and resistors.
#pragma once

#include "blocks_passive.h"
#include "cmpmdl.h"

#include <array>

namespace voltmdls {

// A wire segment: a line between its two ends, with no data of its own.
class CShort : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    // The placement mode says which end moves: 1 the first end, 0 and 2 the
    // second end (0 also puts the top-left end first), 4 moves the whole
    // short by the point taken as an offset; 3 and every other mode leave the
    // record as it is.
    void SetDrawStruct(QWidget* window, const QFont* font, _str_DRAWCOMP* draw, VSize& size,
                       VPoint& p, CompSet mode) override;
    // The line's own extent is the box inset by 2 pixels; a short has no label.
    void SetDim(_str_DRAWCOMP* draw) override;
    // A band 2 pixels either side of the line.
    void SetCompRgn(CCompCellCore* cell, QRegion* region) override;
    // A 1-pixel black line between the ends and the two terminal dots.
    void UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                       CCompCellCore* cell) override;
};

// A ground point: one terminal, no data, no label.
class CGrnd : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
    void PlaceLabel(_str_DRAWCOMP* draw, const QFont* font,
                    const QPaintDevice* device = nullptr) override;
    // The terminal sits at the middle of the side the orientation names:
    // 0 left, 1 bottom, 2 right, 3 top.
    void SetDim(_str_DRAWCOMP* draw) override;
    // The picture and its one terminal dot.
    void UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                       CCompCellCore* cell) override;
};

// A resistance split into the two digits and the multiplier of the colour
// code, and the value those stand for.
struct ColourCode {
    int digit1 = 0;
    int digit2 = 0;
    int exponent = 0; // of the multiplier 10^exponent
    double coded = 0.0;
};

// The colour code of a resistance in ohms. A value that is not a finite
// number has no code: its bands are black and its coded value is the value.
ColourCode ComputeColourCode(double ohms);

// Colour of a band for a digit 0..9 or a multiplier exponent -2..9; black for
// anything else.
uint32_t BandColour(int value);

class CResistor : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    void ResetData(CCompCellCore* cell) override;
    int EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window) override;
    int CheckData(CCompCellCore* cell) override;
    unsigned GetMdlDataSize() override;
    CCmplx GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) override;
    void SetCompValue(unsigned valueId, CCmplx value, CCompCellCore* cell, _strAnlZ* anlz) override;
    void GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) override;
    void CxtGetArray(CCompCellCore* cell, std::vector<unsigned>& ids, bool dataOnly) override;
    // Adds the first colour band: its two ends in the model points, the pen
    // width in the first model-extra word.
    void SetDim(_str_DRAWCOMP* draw) override;
    // The picture, then the four colour bands (icons with the colour-code
    // marker only).
    void UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                       CCompCellCore* cell) override;

    // Recomputes the colour bands from the resistance. With the colour-code
    // marker in the cell's state word the resistance becomes the coded value,
    // so that what the bands say and what the circuit computes agree. Run
    // after a reset, after the value dialog and when the view changes.
    void UpdateColourCode(CCompCellCore* cell);

protected:
    void ConvertUnits(CCompCellCore* cell, bool toBase) override;
};

class CResistor_Var : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    void ResetData(CCompCellCore* cell) override;
    int EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window) override;
    int CheckData(CCompCellCore* cell) override;
    unsigned GetMdlDataSize() override;
    CCmplx GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) override;
    // 5516 drags the slider to the mouse position (x, y) in the value's
    // real and imaginary parts; other ids change nothing.
    void SetCompValue(unsigned valueId, CCmplx value, CCompCellCore* cell, _strAnlZ* anlz) override;
    // Slider steps: 0 one down, 1 one up, 2 ten down, 3 ten up, 4 none,
    // 5 to the step `position`.
    void ChangeValue(CCompCellCore* cell, unsigned stepKind, unsigned position) override;
    void GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) override;
    void CxtGetArray(CCompCellCore* cell, std::vector<unsigned>& ids, bool dataOnly) override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;
    // 10701, 10702: knob width and height; 10704: the knob and arrow rectangles.
    int GetModelParam(unsigned contextId, CCompCellCore* cell, void* out) override;
    // Adds the wiper anchor, the end of the track the slider shorts, in the
    // first model-point pair: (left + w - u, middle) lying, (middle, top + u)
    // standing, u a tenth of the length. The model-extra words are unused.
    void SetDim(_str_DRAWCOMP* draw) override;
    // The picture, the line from the anchor to the knob, the knob (its place
    // kept in the record) and the two step arrows.
    void UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                       CCompCellCore* cell) override;

    // The slider knob of a presentation (1 icons, else symbols) and
    // orientation; null when the picture library has none.
    const QImage* Knob(int presentation, int orientation) const;
    // The step arrows: `up` the one-step-up arrow; vertical for orientations
    // 1 and 3. Null when the picture library has none.
    const QImage* Arrow(bool vertical, bool up) const;

    // Where the knob's top-left belongs for the present resistance: along
    // the middle 80 % of the picture, at its top edge (horizontal) or its
    // left edge (vertical). The drawing stores it with StoreKnobPosition.
    VPoint KnobPosition(const _str_DRAWCOMP& draw, const VarResistorData& block) const;
    // The knob position the last drawing stored, kept in the second pair of
    // model points (the first pair is the wiper anchor). int_max when the
    // slider has not been drawn since the last layout.
    static VPoint StoredKnobPosition(const _str_DRAWCOMP& draw) { return draw.points[3]; }
    static void StoreKnobPosition(_str_DRAWCOMP& draw, VPoint p) { draw.points[3] = p; }

protected:
    void ConvertUnits(CCompCellCore* cell, bool toBase) override;
    void LoadExtraPictures(void* library, ResLoadBitmapsFn load) override;

private:
    QSize KnobSize(int presentation, int orientation) const;
    // The knob (at `knobAt`) and the two step arrows as three rectangles,
    // left, top, right, bottom each: what the simulator hit-tests.
    void SliderRects(const _str_DRAWCOMP& draw, VPoint knobAt, int32_t out[12]) const;

    std::array<QImage, 8> knobs_;  // 1027..1030 (icons), 1380..1383 (symbols)
    std::array<QImage, 4> arrows_; // 1384..1387
};

} // namespace voltmdls
