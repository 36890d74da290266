// Component viewers without widgets: which quantities a component offers, how
// the student's choice is kept in the cell, how a value is written, and where
// a viewer window goes on the screen.
//
// A cell keeps its viewer settings itself (open, position, title and at most
// five shown quantities as context entries), and the lesson file stores them
// with the cell. The windows (voltaria/lessonwnd) only show what this decides.
#pragma once

#include "voltaria/circuit/compcell.h"
#include "voltmdls/records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CElnNetwork;

namespace voltaria::lesson {

// Display flags of a cell that concern its viewer (kFlagViewerOpen is the
// model library's): a viewer may be opened at all, and its quantities may be
// chosen. Lessons written by the teacher clear them to withhold the viewer.
inline constexpr uint32_t kFlagViewerAllowed = 0x20;
inline constexpr uint32_t kFlagViewerDefine = 0x400;

// The quantities a viewer shows at most (the cell record keeps five).
inline constexpr int kMaxViewerQuantities = 5;
// The viewer title's field in the cell record: 128 bytes, zero-terminated.
inline constexpr int kViewerCaptionMax = 127;
// Model ids of the meters, whose readings keep their own precision.
inline constexpr uint32_t kFirstMeterModel = 685;
inline constexpr uint32_t kLastMeterModel = 700;
// A viewer's saved position that was never set.
inline constexpr int32_t kViewerUnplaced = -999;

// Width and precision of a shown value.
struct ViewerFormat {
    int width = 7;
    int precision = 2;
    bool operator==(const ViewerFormat&) const = default;
};
// The fallback when a text gives no usable format.
inline constexpr ViewerFormat kViewerFallbackFormat{5, 2};

// Reads "width[.precision]": a width outside 1 to 10, a precision not below
// the width, or any text that is not digits with at most one "." gives 5.2.
// A bare width has precision 0.
ViewerFormat ParseViewerFormat(std::string_view text);
// "width.precision".
std::string ViewerFormatText(const ViewerFormat& format);

// One quantity the definition dialog lists.
struct ViewerChoice {
    CContextEntry entry;
    bool shown = false;
    // The units the model offers for it (may be empty).
    std::vector<std::string> units;
};

// Every quantity the component's model offers for a viewer: the ones the
// cell shows first, in their order and with their width, precision and unit,
// then the others with the document's default width and precision and their
// first unit.
std::vector<ViewerChoice> ViewerChoices(CCompCell& cell, int defaultWidth, int defaultPrecision);
// Moves the choice at `index` one place up (or down); false when it cannot.
bool MoveViewerChoice(std::vector<ViewerChoice>& choices, int index, bool up);
// The shown choices in list order, at most five, become the cell's context
// entries; the title is cut to the record's field. Returns how many are shown.
int StoreViewerChoices(CCompCell& cell, const std::vector<ViewerChoice>& choices,
                       std::string_view title);
// Whether the precision of a quantity may be chosen (not for meters, nor for
// a quantity whose unit is "~").
bool ViewerPrecisionChangeable(const CCompCell& cell, std::string_view unit);
// The units list of a quantity split at its commas.
std::vector<std::string> ViewerUnits(unsigned contextId);

// One column of a viewer: the quantity's name and its value now.
struct ViewerColumn {
    std::string header;
    std::string value;
};
// The columns of the cell's viewer, its values written by the model with the
// chosen width, precision and unit. With the cell's network, a current,
// voltage or power is the reading tables and curves show (ShownReading);
// without it, the cell's stored result.
std::vector<ViewerColumn> ViewerColumns(CCompCell& cell, const CElnNetwork* network = nullptr);

// Whether the cell may have a viewer, and whether its quantities may be
// chosen.
bool ViewerAllowed(const CCompCell& cell);
bool ViewerDefinable(const CCompCell& cell);

// Where a viewer window of `size` goes: at `wanted` (the saved position, or
// the component's lower right corner), moved left by its width when it would
// pass the screen's right edge and up by its height when it would pass the
// bottom, and then, should it still lie outside (a position saved on a screen
// that is gone), pulled inside the screen.
VPoint PlaceViewer(VPoint wanted, VSize size, VRect screen);

} // namespace voltaria::lesson
