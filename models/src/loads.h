// Switches, push buttons, lamps, bells, fans and fuses.
#pragma once

#include "cmpmdl.h"
#include "loads_block.h"

#include <QColor>

#include <array>

namespace voltmdls {

// How a bulb glows for the current through it: which of its two regions
// are painted over the picture, and in which colours.
struct LampGlow {
    bool paint = false;      // false: the plain picture (off, or no results)
    bool burnt = false;      // burnt out: grey glass, black filament
    bool secondFill = false; // the glass is painted as well as the filament
    QColor light;            // filament region
    QColor glass;            // glass region
};

// The bulb, and the ground of the bell and the fan: a load defined by its
// nominal voltage and power.
class CLamp : public Cmpmdl {
public:
    explicit CLamp(const ModelInfo& info);

    void ResetData(CCompCellCore* cell) override;
    int EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window) override;
    int CheckData(CCompCellCore* cell) override;
    unsigned GetMdlDataSize() override;
    CCmplx GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) override;
    void SetCompValue(unsigned valueId, CCmplx value, CCompCellCore* cell, _strAnlZ* anlz) override;
    void GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) override;
    int HaveProperty(unsigned property) override;
    void CxtGetArray(CCompCellCore* cell, std::vector<unsigned>& ids, bool dataOnly) override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;

    // The two operations loads add. GetGlow tells how the load glows after
    // an analysis pass (only a bulb glows; bells and fans never paint).
    virtual LampGlow GetGlow(CCompCellCore* cell, _strAnlZ* anlz);
    // Brings the load back to rest once the circuit no longer runs: the
    // resistance follows from the nominal values again (a burnt-out load is
    // whole), and a bell falls silent.
    virtual void RestoreRating(CCompCellCore* cell);

    // The bulb's glow points: the filament's glow region in the model-extra
    // words, the glass region in the second model-point pair (icons); for
    // the symbols both name the white disc.
    void SetDim(_str_DRAWCOMP* draw) override;
    // With results, the bulb glows (its picture's glow and glass regions
    // painted before it is put on the surface); without, the bulb is whole
    // again and drawn plain.
    void UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                       CCompCellCore* cell) override;

    // The picture of a lit bulb: `picture` (laid out on the record's bitmap
    // rectangle) with its regions filled as `glow` says. Exactly what a
    // flood fill from the record's glow points over the surface would paint.
    static QImage LitPicture(const QImage& picture, const _str_DRAWCOMP& draw,
                             const LampGlow& glow);

    // True when the load has burnt out (its resistance at the high limit).
    bool IsBurnt(const CCompCellCore* cell) const;

    // What sets bulb, bell and fan apart in their values and texts.
    struct Kind {
        bool voltageAlias;     // 5508 sets the nominal voltage too
        bool powerId;          // 5509 sets the nominal power
        bool burntShowsVOverI; // a burnt-out load's text shows V/I, not its resistance
    };

protected:
    CLamp(const ModelInfo& info, const Kind& kind);

    void ConvertUnits(CCompCellCore* cell, bool toBase) override;
    // Resistance := V^2 / P, and with `alsoCurrent` rated current := V / R,
    // computed in base units.
    void RecomputeFromRating(CCompCellCore* cell, bool alsoCurrent);
    // The burnt-out overlay of bells and fans (1120 icons, 1388 symbols).
    void LoadBurntOverlays(void* library, ResLoadBitmapsFn load);
    const QImage* BurntOverlay(int presentation) const;

    const Kind& kind_;

private:
    std::array<QImage, 2> burnt_;
};

class CBell : public CLamp {
public:
    explicit CBell(const ModelInfo& info);
    void ResetData(CCompCellCore* cell) override;
    void ResetIdeal(CCompCellCore* cell) override;
    unsigned GetMdlDataSize() override;
    LampGlow GetGlow(CCompCellCore* cell, _strAnlZ* anlz) override;
    void RestoreRating(CCompCellCore* cell) override;
    // The ringing picture while the circuit runs and the bell rings.
    const QImage* GetBmpHandle(const _str_DRAWCOMP* draw, _strAnlZ* anlz) override;
    void SetDim(_str_DRAWCOMP* draw) override;
    // Without results the bell falls silent; a burnt-out bell gets the
    // overlay over its picture.
    void UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                       CCompCellCore* cell) override;

protected:
    void LoadExtraPictures(void* library, ResLoadBitmapsFn load) override;

private:
    StatePictures ringing_;
};

class CVent : public CLamp {
public:
    explicit CVent(const ModelInfo& info);
    void ResetData(CCompCellCore* cell) override;
    unsigned GetMdlDataSize() override;
    LampGlow GetGlow(CCompCellCore* cell, _strAnlZ* anlz) override;

    // One tick of the fan's animation timer: lets the tick pass while the
    // skip counter is below the frames to skip, else restarts the count and,
    // while the fan runs, moves it on by one frame (backwards for a cell of
    // polarity +1, forwards otherwise). Returns the frame to show, or -1 when
    // this tick shows none.
    int StepAnimation(CCompCellCore* cell);

    void SetDim(_str_DRAWCOMP* draw) override;
    // With results: the picture (not while the animation timer redraws only
    // the rotor, state word -1), then the burnt overlay, or for icons the
    // next rotor frame when the tick is due. Without results the fan is
    // drawn plain and its rating restored.
    void UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                       CCompCellCore* cell) override;
    // Rotor frame `frame` (0..11) of an orientation; null when missing.
    const QImage* Frame(int orientation, int frame) const;

    static constexpr int kFrames = 12;

protected:
    void LoadExtraPictures(void* library, ResLoadBitmapsFn load) override;

private:
    std::array<std::array<QImage, kFrames>, 4> frames_;
};

class CFuse : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    void ResetData(CCompCellCore* cell) override;
    int EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window) override;
    int CheckData(CCompCellCore* cell) override;
    unsigned GetMdlDataSize() override;
    CCmplx GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) override;
    void SetCompValue(unsigned valueId, CCmplx value, CCompCellCore* cell, _strAnlZ* anlz) override;
    void GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) override;
    int HaveProperty(unsigned property) override;
    void CxtGetArray(CCompCellCore* cell, std::vector<unsigned>& ids, bool dataOnly) override;

    // Makes a blown fuse whole again: intact resistance and normal picture.
    void Mend(CCompCellCore* cell);

    // The blown picture whenever the state word says so.
    const QImage* GetBmpHandle(const _str_DRAWCOMP* draw, _strAnlZ* anlz) override;
    // Without results a blown fuse is mended before it is drawn.
    void UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                       CCompCellCore* cell) override;

    static constexpr double kIntactResistance = 0.001;

protected:
    void ConvertUnits(CCompCellCore* cell, bool toBase) override;
    void LoadExtraPictures(void* library, ResLoadBitmapsFn load) override;

private:
    StatePictures blown_;
};

class CSwitch : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    void ResetData(CCompCellCore* cell) override;
    void ResetIdeal(CCompCellCore* cell) override;
    int EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window) override;
    int RtBtnEditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer,
                      QWidget* window) override;
    unsigned GetMdlDataSize() override;
    CCmplx GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) override;
    void SetCompValue(unsigned valueId, CCmplx value, CCompCellCore* cell, _strAnlZ* anlz) override;
    void GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) override;
    int HaveProperty(unsigned property) override;
    void CxtGetArray(CCompCellCore* cell, std::vector<unsigned>& ids, bool dataOnly) override;
    void GetParamStr(unsigned contextId, int width, int precision, const char* unit, char* buffer,
                     CCompCellCore* cell) override;
    // The closed (pressed) picture whenever the state word says so.
    const QImage* GetBmpHandle(const _str_DRAWCOMP* draw, _strAnlZ* anlz) override;

protected:
    void LoadExtraPictures(void* library, ResLoadBitmapsFn load) override;

private:
    StatePictures closed_;
};

// A switch that closes only while it is held: the simulator sends the
// right-button action again when the mouse button is released.
class CPushBtn : public CSwitch {
public:
    using CSwitch::CSwitch;
    void ResetIdeal(CCompCellCore* cell) override;
};

} // namespace voltmdls
