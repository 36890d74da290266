/*
 * Supplies the fallback behaviour that derived models override: picture lookup, counted unit
 * conversion and the text of a cell's quantities. The constructor stores bitmap numbers only, so
 * LoadPictures has to run before GetBmp can return a picture. NormalData and UnNormalData count
 * their nesting in the cell and must be paired; the conversion itself goes through the virtual
 * ConvertUnits, which does nothing here.
 */
#include "cmpmdl.h"

#include "contexts.h"
#include "resources.h"
#include "valuetext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace voltmdls {

Cmpmdl::Cmpmdl(const ModelInfo& info)
    : id_(info.id), buttonBitmapId_(info.buttonBitmap), connectionPoints_(info.connectionPoints),
      set1Numbers_(info.set1), set2Numbers_(info.set2) {
    // Copying at most 10 characters into the zero-filled 11-byte array keeps a terminator; a
    // longer label is cut.
    std::strncpy(label_, info.label, sizeof label_ - 1);
}

Cmpmdl::~Cmpmdl() = default;

void Cmpmdl::LoadPictures(void* library, ResLoadBitmapsFn load, double ratio) {
    library_ = library;
    // Ids 700 to 705 skip both sets and the extra pictures, but their button picture is still
    // loaded below.
    if (id_ < 700 || id_ > 705) {
        LoadBitmapSet(set1_, set1Numbers_, library, load);
        LoadBitmapSet(set2_, set2Numbers_, library, load);
        LoadExtraPictures(library, load);
    }
    button_ = LoadButtonPicture(buttonBitmapId_, ratio);
}

// Needs no range checks of its own: Get returns null for a frame or orientation out of range, and
// callers must expect that.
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

// No value dialog opens yet: the edit is cancelled (2), and nothing changes.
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

// Reverses one NormalData call. Two nested pairs take the depth through 1, 2, 1, 0, and the block
// is converted only on reaching the first 1 and the final 0. A surplus call at depth 0 returns
// early, so the block is not converted back twice.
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
    // An unknown id leaves the buffer as the caller passed it.
    default:
        return;
    }
    // The unit is searched for the milli name, not compared with it. A current of 0.02 with "mA"
    // becomes 20, while a null unit becomes an empty text and leaves the value unscaled.
    if (unitText.find(milli) != std::string::npos) {
        value *= 1000.0;
    }
    // Either part can trigger the infinity mark, which is written without a unit; otherwise only
    // the real part is printed.
    if (std::fabs(value.re) >= kIdealHigh || std::fabs(value.im) >= kIdealHigh) {
        CopyText(buffer, std::string(1, kInfinityMark));
        return;
    }
    CopyText(buffer, FormatValue(value.re, width, precision) + " " + unitText);
}

void Cmpmdl::LoadBitmapSet(CBasicBmpArray& set, const std::vector<uint32_t>& firstNumbers,
                           void* library, ResLoadBitmapsFn load) {
    // Clearing first lets a second load replace the set instead of extending it.
    set.Clear();
    for (uint32_t first : firstNumbers) {
        PictureBlock block;
        for (uint32_t o = 0; o < 4; ++o) {
            // The four orientations have consecutive numbers: a first number of 120 reads 120 to
            // 123.
            block[o] = LoadLibraryBitmap(library, load, first + o);
            if (block[o].isNull()) {
                // An incomplete block is dropped and the rest of the set not tried.
                return;
            }
        }
        // Because loading stops at the first incomplete block, block n always belongs to the nth
        // first number, which frame indices rely on.
        set.Append(std::move(block));
    }
}

// Either pointer may be null, so a caller can ask for the count first and then pass an array with
// room for n numbers.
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
