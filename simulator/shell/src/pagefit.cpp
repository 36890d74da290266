#include "voltaria/shell/pagefit.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace voltaria::shell {

double FitZoom(platform::ScreenSize page, platform::ScreenSize available,
               platform::ScreenSize allowance) {
    const int width = page.width + allowance.width;
    const int height = page.height + allowance.height;
    if (width <= 0 || height <= 0 || available.width <= 0 || available.height <= 0) {
        return 1.0;
    }
    const double fit = std::min(static_cast<double>(available.width) / width,
                                static_cast<double>(available.height) / height);
    // Down to a whole step, so the zoomed window never passes the display;
    // the small epsilon keeps an exact fit (1.0) from falling a step.
    const double stepped = std::floor(fit / kZoomStep + 1e-9) * kZoomStep;
    return std::clamp(stepped, kMinZoom, kMaxZoom);
}

DisplayFit FitDisplay(platform::ScreenSize available, std::optional<platform::ScreenSize> fixed,
                      platform::ScreenSize allowance) {
    if (fixed) {
        return DisplayFit{*fixed, FitZoom(*fixed, available, allowance)};
    }
    // Largest first: the most room for the page at the display's own size.
    for (auto it = platform::kScreenClasses.rbegin(); it != platform::kScreenClasses.rend(); ++it) {
        const double zoom = FitZoom(*it, available, allowance);
        if (zoom >= 1.0) {
            return DisplayFit{*it, zoom};
        }
    }
    return DisplayFit{platform::kScreen640, FitZoom(platform::kScreen640, available, allowance)};
}

const char* ZoomText(double zoom, char (&buffer)[16]) {
    // Whatever the locale: the variable wants a point.
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer - 1, zoom, std::chars_format::fixed, 2);
    *end.ptr = '\0';
    return buffer;
}

} // namespace voltaria::shell
