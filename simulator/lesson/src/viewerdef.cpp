/*
 * Decides what the viewer of a component can show and makes the texts it displays. ViewerChoices
 * merges the cell's present entries with what its model offers, MoveViewerChoice changes the
 * order, and StoreViewerChoices writes the shown ones back to the cell. ViewerColumns then turns
 * the stored entries into headers and values, in the same order. Units, names and values come from
 * the model library, while format parsing and placement on the screen stand on their own.
 */
#include "voltaria/lesson/viewerdef.h"

#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/circuit/readings.h"
#include "voltmdls/mex.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace voltaria::lesson {

namespace {

// Text buffers the model library fills.
constexpr size_t kTextBuffer = 256;
// The most quantities a model offers.
constexpr int kMaxOffered = 30;

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Gives -1 for a number too large for an int; the range check of ParseViewerFormat then rejects
// it.
int ToInt(std::string_view digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() ? value : -1;
}

std::string IdText(unsigned contextId) {
    char buffer[kTextBuffer] = {};
    MExCxtGetIDStr(contextId, buffer);
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

} // namespace

// Text without a point gets precision 0, so "6" means width 6 and no decimals. "12.2" is too wide,
// "3.3" has a precision not below its width and "6." lacks digits after the point: all three give
// the fallback format.
ViewerFormat ParseViewerFormat(std::string_view text) {
    const size_t dot = text.find('.');
    const std::string_view widthText = text.substr(0, dot);
    const std::string_view precisionText =
        dot == std::string_view::npos ? std::string_view("0") : text.substr(dot + 1);
    if (!AllDigits(widthText) || !AllDigits(precisionText)) {
        return kViewerFallbackFormat;
    }
    const ViewerFormat format{ToInt(widthText), ToInt(precisionText)};
    if (format.width < 1 || format.width > 10 || format.precision < 0 ||
        format.precision >= format.width) {
        return kViewerFallbackFormat;
    }
    return format;
}

std::string ViewerFormatText(const ViewerFormat& format) {
    return std::to_string(format.width) + "." + std::to_string(format.precision);
}

std::vector<std::string> ViewerUnits(unsigned contextId) {
    char buffer[kTextBuffer] = {};
    MExCxtGetUnits(-1, contextId, buffer);
    const std::string list(buffer, strnlen(buffer, sizeof buffer));
    std::vector<std::string> units;
    size_t from = 0;
    while (from < list.size()) {
        // Without a further comma the end of the list closes the last unit. Empty pieces are
        // skipped, so "V,,mV" gives two units.
        const size_t comma = std::min(list.find(',', from), list.size());
        if (comma > from) {
            units.push_back(list.substr(from, comma - from));
        }
        from = comma + 1;
    }
    return units;
}

// An entry the model does not offer is left out. Offered quantities that are not yet in the cell
// follow unshown, with the default format and their first unit, or no unit if they have none.
std::vector<ViewerChoice> ViewerChoices(CCompCell& cell, int defaultWidth, int defaultPrecision) {
    unsigned ids[kMaxOffered] = {};
    int count = kMaxOffered;
    MExCxtGetArray(&cell, ids, &count, 0);
    // The count comes back from the library and bounds the copy from ids, so it is held to the
    // size of that array.
    count = std::clamp(count, 0, kMaxOffered);
    const std::vector<unsigned> offered(ids, ids + count);

    std::vector<ViewerChoice> choices;
    // What the viewer shows now leads, as it is kept.
    for (const CContextEntry& entry : cell.contextEntries) {
        if (std::find(offered.begin(), offered.end(), entry.contextId) == offered.end()) {
            continue;
        }
        // Of entries for the same quantity only the first survives, so each quantity appears once
        // in the list.
        const bool twice = std::any_of(choices.begin(), choices.end(), [&](const ViewerChoice& c) {
            return c.entry.contextId == entry.contextId;
        });
        if (twice) {
            continue;
        }
        ViewerChoice choice;
        choice.entry = entry;
        choice.entry.idText = IdText(entry.contextId);
        choice.shown = true;
        choice.units = ViewerUnits(entry.contextId);
        choices.push_back(std::move(choice));
    }
    for (unsigned id : offered) {
        const bool listed = std::any_of(choices.begin(), choices.end(), [&](const ViewerChoice& c) {
            return c.entry.contextId == id;
        });
        if (listed) {
            continue;
        }
        ViewerChoice choice;
        choice.entry.contextId = id;
        choice.entry.width = defaultWidth;
        choice.entry.decimals = defaultPrecision;
        choice.entry.idText = IdText(id);
        choice.units = ViewerUnits(id);
        choice.entry.unit = choice.units.empty() ? std::string() : choice.units.front();
        choices.push_back(std::move(choice));
    }
    return choices;
}

// A move past either end, such as index 0 upwards, or an index outside the list returns false and
// changes nothing.
bool MoveViewerChoice(std::vector<ViewerChoice>& choices, int index, bool up) {
    const int to = up ? index - 1 : index + 1;
    const int size = static_cast<int>(choices.size());
    if (index < 0 || index >= size || to < 0 || to >= size) {
        return false;
    }
    std::swap(choices[static_cast<size_t>(index)], choices[static_cast<size_t>(to)]);
    return true;
}

// Shown choices beyond kMaxViewerQuantities are dropped in list order, so what stands first wins.
// The return value is the number really stored.
int StoreViewerChoices(CCompCell& cell, const std::vector<ViewerChoice>& choices,
                       std::string_view title) {
    std::vector<CContextEntry> shown;
    for (const ViewerChoice& choice : choices) {
        if (choice.shown && static_cast<int>(shown.size()) < kMaxViewerQuantities) {
            shown.push_back(choice.entry);
        }
    }
    cell.contextEntries = shown;
    cell.viewerCaption = std::string(title.substr(0, kViewerCaptionMax));
    // The record's field ends at the first zero byte.
    if (const size_t zero = cell.viewerCaption.find('\0'); zero != std::string::npos) {
        cell.viewerCaption.resize(zero);
    }
    return static_cast<int>(shown.size());
}

bool ViewerPrecisionChangeable(const CCompCell& cell, std::string_view unit) {
    const bool meter = cell.modelId >= kFirstMeterModel && cell.modelId <= kLastMeterModel;
    return !meter && unit != "~";
}

namespace {

// While a model writes the text of a current, voltage or power, the cell's
// results are the reading tables and curves show (the model formats what it
// finds there: the stored drop of a source or a diode otherwise). A meter
// writes its own quantity from its needle's reading itself.
class ShownResults {
public:
    // Both results are saved before anything changes. Without a network, or for a meter, the cell
    // keeps its own results and the destructor merely writes the same values back.
    ShownResults(CCompCell& cell, unsigned contextId, const CElnNetwork* network)
        : cell_(cell), voltage_(cell.voltage), current_(cell.current) {
        const bool meter = cell.modelId >= kFirstMeterModel && cell.modelId <= kLastMeterModel;
        if (!network || meter) {
            return;
        }
        const double reading = voltaria::circuit::ShownReading(cell, contextId, *network);
        if (contextId == voltmdls::kCxtCurrent) {
            cell.current = CCmplx(reading, 0.0);
        } else if (contextId == voltmdls::kCxtVoltage) {
            cell.voltage = CCmplx(reading, 0.0);
        } else if (contextId == voltmdls::kCxtPower) {
            // The reading goes in as current with a voltage of 1, so that their product is the
            // reading itself: 0.25 times 1 is 0.25.
            cell.current = CCmplx(reading, 0.0);
            cell.voltage = CCmplx(1.0, 0.0);
        }
    }
    ~ShownResults() {
        cell_.voltage = voltage_;
        cell_.current = current_;
    }
    // A copy would write the saved results back a second time, possibly over newer ones.
    ShownResults(const ShownResults&) = delete;
    ShownResults& operator=(const ShownResults&) = delete;

private:
    CCompCell& cell_;
    CCmplx voltage_;
    CCmplx current_;
};

} // namespace

std::vector<ViewerColumn> ViewerColumns(CCompCell& cell, const CElnNetwork* network) {
    std::vector<ViewerColumn> columns;
    const size_t count = std::min<size_t>(cell.contextEntries.size(), kMaxViewerQuantities);
    for (size_t i = 0; i < count; ++i) {
        const CContextEntry& entry = cell.contextEntries[i];
        char buffer[kTextBuffer] = {};
        // Made anew for each entry and alive until the value is written. The results are thus back
        // in place before the next entry takes its reading.
        const ShownResults shown(cell, entry.contextId, network);
        // The stored format is held to widths 1 to 10 and decimals 0 to 9, since an entry need not
        // have come through ParseViewerFormat.
        MExGetParamStr(cell.modelIdx, entry.contextId, std::clamp(entry.width, 1, 10),
                       std::clamp(entry.decimals, 0, 9), entry.unit.c_str(), buffer, &cell);
        ViewerColumn column;
        column.header = entry.idText.empty() ? IdText(entry.contextId) : entry.idText;
        column.value = std::string(buffer, strnlen(buffer, sizeof buffer));
        columns.push_back(std::move(column));
    }
    return columns;
}

bool ViewerAllowed(const CCompCell& cell) {
    return !CCompCell::HasNoViewer(cell.modelId) && (cell.draw.flags & kFlagViewerAllowed) != 0;
}

bool ViewerDefinable(const CCompCell& cell) {
    return ViewerAllowed(cell) && (cell.draw.flags & kFlagViewerDefine) != 0;
}

// A viewer that would cross the right or lower edge first flips to the other side of the wanted
// point: x 780 with width 100 on a screen ending at 800 moves to 680. The clamp then keeps it on
// the screen. The left and top limits are applied last, so a viewer larger than the screen starts
// at its upper left corner.
VPoint PlaceViewer(VPoint wanted, VSize size, VRect screen) {
    VPoint at = wanted;
    if (at.x + size.cx > screen.right) {
        at.x -= size.cx;
    }
    if (at.y + size.cy > screen.bottom) {
        at.y -= size.cy;
    }
    at.x = std::max(screen.left, std::min(at.x, screen.right - size.cx));
    at.y = std::max(screen.top, std::min(at.y, screen.bottom - size.cy));
    return at;
}

} // namespace voltaria::lesson
