/*
 * Chooses axis ranges and tick positions for a graph. FitRange finds the span of the finite values
 * and widens it to whole steps from NiceStep; Ticks then lists the multiples of a given step
 * within a range.
 */
#include "voltaria/lesson/graphscale.h"

#include <algorithm>
#include <cmath>

namespace voltaria::lesson {

double NiceStep(double span, int ticks) {
    if (!(span > 0.0) || !std::isfinite(span) || ticks < 1) {
        return 0.0;
    }
    const double raw = span / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        // The tolerance keeps a raw step that rounding has lifted just above 2 from jumping to 5.
        if (m * power >= raw * (1.0 - 1e-9)) {
            return m * power;
        }
    }
    return 10.0 * power;
}

std::vector<double> Ticks(double low, double high, double step) {
    std::vector<double> ticks;
    // More than 100 steps give no ticks at all, which also bounds the loop below.
    if (!(step > 0.0) || !std::isfinite(low) || !std::isfinite(high) || high < low ||
        (high - low) / step > 100.0) {
        return ticks;
    }
    const double first = std::ceil(low / step - 1e-9);
    for (double k = first;; k += 1.0) {
        // Multiplying the index, not adding up the step, keeps rounding errors from growing along
        // the axis.
        double v = k * step;
        if (v > high + step * 1e-9) {
            break;
        }
        if (std::fabs(v) < step * 1e-9) {
            v = 0.0; // no "-0"
        }
        ticks.push_back(v);
    }
    return ticks;
}

std::pair<double, double> FitRange(const std::vector<double>& values) {
    double low = INFINITY;
    double high = -INFINITY;
    for (double v : values) {
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    // Without a finite value low is still above high, and the default range is used.
    if (!(low <= high)) {
        return {0.0, 1.0};
    }
    if (high - low <= std::max(std::fabs(high), std::fabs(low)) * 1e-9) {
        // One value: a range around it (or 0 to 1 for 0).
        const double half = low == 0.0 ? 0.5 : std::fabs(low) * 0.1;
        low -= half;
        high += half;
        if (low < 0.0 && low + half >= 0.0) {
            low = 0.0;
        }
    }
    // A range that starts near 0 compared with its top is drawn from 0: values from 20 to 100 give
    // 0 to 100, since 20 is not above 25.
    if (low > 0.0 && low <= 0.25 * high) {
        low = 0.0;
    }
    const double step = NiceStep(high - low, 5);
    if (step > 0.0 && std::isfinite(step)) {
        // The ends move outward to whole steps: 0 to 97 has a step of 20 and becomes 0 to 100. The
        // small tolerance keeps an end that already lies on a step from moving one further.
        low = std::floor(low / step + 1e-9) * step;
        high = std::ceil(high / step - 1e-9) * step;
    }
    if (!(low < high) || !std::isfinite(high - low)) {
        return {0.0, 1.0};
    }
    return {low, high};
}

} // namespace voltaria::lesson
