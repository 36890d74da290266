// Voltmeter and ammeter.
#pragma once

#include "cmpmdl.h"
#include "meters_block.h"

#include <QColor>

namespace voltmdls {

// Where the needle of a meter stands, worked out from the reading: the
// drawing only has to put a line from the pivot to the tip.
struct MeterNeedle {
    VPoint pivot;
    VPoint tip;
    bool overRange; // the needle lies at its stop
    QColor colour;  // red at the stop, blue otherwise
};

// Common ground of the two meters. The meters share their data block and
// all their rules; they differ only in the quantity they read, the unit of
// their range and their ideal resistance, which each meter hands in here.
class CMeter : public Cmpmdl {
public:
    explicit CMeter(const ModelInfo& info) : Cmpmdl(info) {}

    // The operation meters add: 1 for a working meter, 0 for this common
    // ground.
    virtual int IsMeter();

    void ResetData(CCompCellCore* cell) override;
    void ResetIdeal(CCompCellCore* cell) override;
    int EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window) override;
    int CheckData(CCompCellCore* cell) override;
    unsigned GetMdlDataSize() override;
    CCmplx GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) override;
    void SetCompValue(unsigned valueId, CCmplx value, CCompCellCore* cell, _strAnlZ* anlz) override;
    void GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) override;
    void CxtGetArray(CCompCellCore* cell, std::vector<unsigned>& ids, bool dataOnly) override;
    void GetParamStr(unsigned contextId, int width, int precision, const char* unit, char* buffer,
                     CCompCellCore* cell) override;
    // Adds the rest needle to the layout: in the drawing record's model
    // points its two ends, in the model extra words its pivot. Icons only;
    // symbols have no needle.
    void SetDim(_str_DRAWCOMP* draw) override;
    // The cell as the base draws it, then, for icons with results, the
    // needle: the rest needle wiped white and the live one drawn over it.
    void UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                       CCompCellCore* cell) override;

    // The meter's reading from the branch values the solver wrote, in V or A:
    // the voltage against the cell's polarity, the current with it.
    CCmplx Reading(const CCompCellCore* cell) const;
    // The range in V or A, whatever the cell's normalisation depth.
    double RangeInBaseUnits(const CCompCellCore* cell) const;
    // True when the reading lies beyond the range: the text says so and the
    // needle stands at its stop.
    bool OverRange(const CCompCellCore* cell) const;
    // The needle for the rest needle that SetDim laid out in `draw`.
    MeterNeedle Needle(const _str_DRAWCOMP& draw, const CCompCellCore* cell) const;

    // What sets a meter apart from the other.
    struct Kind {
        bool voltmeter;
        double idealResistance; // the ideal flag pins the resistance here
        const char* rangeUnit;  // the range unit of a new meter
        unsigned quantity;      // the measured quantity: 5502 or 5501
    };

protected:
    CMeter(const ModelInfo& info, const Kind& kind) : Cmpmdl(info), kind_(&kind) {}

    static constexpr unsigned kCxtInternalResistance = 5506;
    static constexpr unsigned kCxtRange = 5515;

    // Null in the common ground, which has no data block.
    const Kind* kind_ = nullptr;

    void ConvertUnits(CCompCellCore* cell, bool toBase) override;

private:
    std::string ResistanceText(const CCompCellCore* cell, int width, int precision) const;
};

class CVMeter : public CMeter {
public:
    explicit CVMeter(const ModelInfo& info);
    int IsMeter() override;
    int HaveProperty(unsigned property) override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;
};

class CAMeter : public CMeter {
public:
    explicit CAMeter(const ModelInfo& info);
    int IsMeter() override;
    int HaveProperty(unsigned property) override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;
};

} // namespace voltmdls
