// Base class of every model object.
//
// One object per kind of component; it keeps nothing per cell. Everything per
// cell lives in the cell and its data block, which the operations receive.
#pragma once

#include "bmparray.h"
#include "voltmdls/mex.h"

#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QSize>

#include <cstdint>
#include <vector>

namespace voltmdls {

// What the registry knows of a model before the model's own class adds its
// behaviour.
struct ModelInfo {
    uint32_t id;
    const char* label;
    uint32_t buttonBitmap;
    int connectionPoints;
    std::vector<uint32_t> set1; // first bitmap numbers of the picture blocks
    std::vector<uint32_t> set2;
};

class Cmpmdl {
public:
    explicit Cmpmdl(const ModelInfo& info);
    virtual ~Cmpmdl();
    Cmpmdl(const Cmpmdl&) = delete;
    Cmpmdl& operator=(const Cmpmdl&) = delete;

    uint32_t Id() const { return id_; }
    char* Label() { return label_; }
    int ConnectionPoints() const { return connectionPoints_; }
    uint32_t ButtonBitmapId() const { return buttonBitmapId_; }
    const QImage* ButtonBitmap() const { return button_.isNull() ? nullptr : &button_; }
    const CBasicBmpArray& Set(int presentation) const { return presentation == 1 ? set1_ : set2_; }

    // Loads both picture sets and the model's further single pictures
    // (LoadExtraPictures) from the picture library, and the button picture
    // from the library's own resources. Pseudo models have no pictures.
    // `ratio` is the screen's device pixel ratio for the button picture.
    void LoadPictures(void* library, ResLoadBitmapsFn load, double ratio = 1.0);

    // The virtual operations, in slot order.
    virtual const QImage* GetBmp(const _str_DRAWCOMP* draw);
    virtual const QImage* GetBmpHandle(const _str_DRAWCOMP* draw, _strAnlZ* anlz);
    virtual void ResetData(CCompCellCore* cell);
    virtual void ResetIdeal(CCompCellCore* cell);
    virtual int EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window);
    virtual int RtBtnEditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer,
                              QWidget* window);
    virtual void NormalData(CCompCellCore* cell);
    virtual void UnNormalData(CCompCellCore* cell);
    virtual int CheckData(CCompCellCore* cell);
    virtual unsigned GetMdlDataSize();
    virtual CCmplx GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz);
    virtual void SetCompValue(unsigned valueId, CCmplx value, CCompCellCore* cell, _strAnlZ* anlz);
    virtual void ChangeValue(CCompCellCore* cell, unsigned stepKind, unsigned position);
    virtual CCmplx CalcConnection(char connection, CCompCellCore* newCell, CCompCellCore* cellA,
                                  CCompCellCore* cellB, _strAnlZ* anlz);
    virtual void GetValStr(int width, int precision, char* buffer, CCompCellCore* cell);
    virtual int HaveProperty(unsigned property);
    virtual void CxtGetArray(CCompCellCore* cell, std::vector<unsigned>& ids, bool dataOnly);
    virtual void GetPrvRstrNames(unsigned* count, unsigned* ids);
    virtual int GetModelParam(unsigned contextId, CCompCellCore* cell, void* out);
    virtual void GetParamStr(unsigned contextId, int width, int precision, const char* unit,
                             char* buffer, CCompCellCore* cell);
    virtual void BlitBitmap(QPainter* dc, const QImage* bitmap, int x, int y, unsigned rasterOp);
    virtual void PutBmp(const QImage* bitmap, _str_DRAWCOMP* draw, QPainter* surface,
                        unsigned rasterOp);
    virtual void PrintBmp(QPainter* dc, const QImage* bitmap, const VRect& rect);
    virtual void PlaceBitmap(_str_DRAWCOMP* draw, const VSize& size, const VPoint& p, CompSet mode);
    // Measures the label for `device` (a printer), or for the screen.
    virtual void PlaceLabel(_str_DRAWCOMP* draw, const QFont* font,
                            const QPaintDevice* device = nullptr);
    virtual void SetDim(_str_DRAWCOMP* draw);
    virtual void SetDrawStruct(QWidget* window, const QFont* font, _str_DRAWCOMP* draw,
                               VSize& size, VPoint& p, CompSet mode);
    virtual void UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font,
                               _strAnlZ* anlz, CCompCellCore* cell);
    virtual void SetCompRgn(CCompCellCore* cell, QRegion* region);
    virtual void LoadBitmapSet(CBasicBmpArray& set, const std::vector<uint32_t>& firstNumbers,
                               void* library, ResLoadBitmapsFn load);
    virtual QImage LoadLibraryBitmap(void* library, ResLoadBitmapsFn load, uint32_t number);

protected:
    // Size of the picture the record currently shows (0 x 0 when none).
    QSize PictureSize(const _str_DRAWCOMP* draw);

    // The two halves of the base drawing, for models that change the
    // picture or draw over it. DrawPicture puts `picture` on the bitmap
    // rectangle: on a screen with the AND operation, on a printer by way of
    // PrintBmp, after which the label is measured again with the printer's
    // metrics. DrawMarks writes the label (unless `withLabel` is false) and
    // the terminal dots.
    void DrawPicture(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, const QImage* picture);
    void DrawMarks(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, bool withLabel = true);

    // Converts every value of the cell's data block to base units (`toBase`)
    // or back to the units its unit texts name. NormalData and UnNormalData
    // call it when the normalisation depth crosses between 0 and 1; a model
    // with a data block overrides this rather than those two.
    virtual void ConvertUnits(CCompCellCore* cell, bool toBase);

    // Loads pictures beyond the two picture sets (knobs, arrows, animation
    // frames) while the picture library is open. Nothing by default.
    virtual void LoadExtraPictures(void* library, ResLoadBitmapsFn load);

    uint32_t id_;
    char label_[11]{};
    CBasicBmpArray set1_;
    CBasicBmpArray set2_;
    void* library_ = nullptr;
    uint32_t buttonBitmapId_;
    QImage button_;
    int connectionPoints_ = 5;
    std::vector<uint32_t> set1Numbers_;
    std::vector<uint32_t> set2Numbers_;
};

// The cell's data block seen as a model's packed block; null when the cell
// has none. Blocks are byte-packed (alignment 1), so any address will do.
template <class Block> Block* DataOf(CCompCellCore* cell) {
    static_assert(alignof(Block) == 1, "data blocks are byte-packed");
    return cell && cell->data ? reinterpret_cast<Block*>(cell->data) : nullptr;
}

// A copy of a data block in base units, for reading (checks) without
// disturbing the cell's own block, which converting there and back may round.
// `depth` is the cell's normalisation depth; `convert` converts a block to
// base units (true) or back (false).
template <class Block>
Block BlockInBaseUnits(const Block& block, int depth, void (*convert)(Block&, bool)) {
    Block copy = block;
    if (depth <= 0) {
        convert(copy, true);
    }
    return copy;
}

// 1 when `value` is in `list`, else 0: the answer of the property tables.
template <size_t N> int Listed(const unsigned (&list)[N], unsigned value) {
    for (unsigned item : list) {
        if (item == value) {
            return 1;
        }
    }
    return 0;
}

// Writes a model's restriction command numbers: the count, and the numbers
// when `ids` is given.
void WriteRestrictionNames(const unsigned* names, size_t n, unsigned* count, unsigned* ids);

} // namespace voltmdls
