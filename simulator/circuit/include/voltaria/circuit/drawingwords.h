// The integers of a cell's drawing record from the orientation to the
// model-extra words, in the order they lie in the stored record.
#pragma once

#include "voltmdls/records.h"

#include <array>
#include <cstdint>

namespace voltaria::circuit {

inline std::array<int32_t*, 23> DrawingWords(_str_DRAWCOMP& d) {
    return {&d.orientation,      &d.cellRect.left,  &d.cellRect.top,  &d.cellRect.right,
            &d.cellRect.bottom,  &d.bmpRect.left,   &d.bmpRect.top,   &d.bmpRect.right,
            &d.bmpRect.bottom,   &d.labelRect.left, &d.labelRect.top, &d.labelRect.right,
            &d.labelRect.bottom, &d.points[0].x,    &d.points[0].y,   &d.points[1].x,
            &d.points[1].y,      &d.points[2].x,    &d.points[2].y,   &d.points[3].x,
            &d.points[3].y,      &d.points[4].x,    &d.points[4].y};
}

} // namespace voltaria::circuit
