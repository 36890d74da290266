// An array of picture blocks: each block is one picture in four orientations.
#pragma once

#include "voltaria/artlib/resload.h"

#include <QImage>
#include <QSize>

#include <array>
#include <vector>

namespace voltmdls {

using PictureBlock = std::array<QImage, 4>;

class CBasicBmpArray {
public:
    int Size() const { return static_cast<int>(blocks_.size()); }
    // The picture of block `index` at `orientation`, or null when either is out of range.
    const QImage* Get(int index, int orientation) const {
        if (index < 0 || index >= Size() || orientation < 0 || orientation > 3) {
            return nullptr;
        }
        const QImage& image = blocks_[static_cast<size_t>(index)][static_cast<size_t>(orientation)];
        return image.isNull() ? nullptr : &image;
    }
    void Append(PictureBlock block) { blocks_.push_back(std::move(block)); }
    void Clear() { blocks_.clear(); }

private:
    std::vector<PictureBlock> blocks_;
};

// The size a picture takes on the page, in logical pixels (a picture made for
// a scaled-up screen carries more device pixels); 0 x 0 for none.
inline QSize LogicalSize(const QImage* image) {
    return image ? image->deviceIndependentSize().toSize() : QSize(0, 0);
}

// Loads picture `number` from a picture library, taking ownership of the image.
inline QImage LoadPicture(void* library, ResLoadBitmapsFn load, unsigned number) {
    if (!load) {
        return {};
    }
    QImage* image = load(library, number);
    if (!image) {
        return {};
    }
    QImage copy = std::move(*image);
    delete image;
    return copy;
}

// The picture of a model's other state (a closed switch, a blown fuse, a
// ringing bell): one block for the icons and one for the symbols. A block
// whose four pictures do not all load is left empty and shows nothing.
class StatePictures {
public:
    void Load(void* library, ResLoadBitmapsFn load, unsigned iconFirst, unsigned symbolFirst) {
        icons_ = LoadBlock(library, load, iconFirst);
        symbols_ = LoadBlock(library, load, symbolFirst);
    }
    // The picture for a presentation (1 icons, else symbols) and orientation.
    const QImage* Get(int presentation, int orientation) const {
        if (orientation < 0 || orientation > 3) {
            return nullptr;
        }
        const QImage& image =
            (presentation == 1 ? icons_ : symbols_)[static_cast<size_t>(orientation)];
        return image.isNull() ? nullptr : &image;
    }

private:
    static PictureBlock LoadBlock(void* library, ResLoadBitmapsFn load, unsigned first) {
        PictureBlock block;
        for (unsigned o = 0; o < 4; ++o) {
            block[o] = LoadPicture(library, load, first + o);
            if (block[o].isNull()) {
                return {};
            }
        }
        return block;
    }

    PictureBlock icons_;
    PictureBlock symbols_;
};

} // namespace voltmdls
