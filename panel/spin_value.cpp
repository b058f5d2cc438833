// Limits and steps of a spinner's value.
#include "panel/spin_value_internal.h"

#include <math.h>

#include "panel/panel.h"

namespace panel_detail {

double panelApplyLimits(double v, double low, double high, int limit_type) {
    if (limit_type == GLUI_LIMIT_NONE) return v;
    // NaN would pass both clamp comparisons below. Either infinity also gives low, even +infinity
    // under clamp.
    if (!isfinite(v)) return low;
    if (limit_type == GLUI_LIMIT_CLAMP) {
        if (v < low) return low;
        if (v > high) return high;
        return v;
    }
    // Wrap: an empty range has one value only.
    double range = high - low;
    if (range <= 0) return low;
    // fmod keeps the sign of v - low: with limits 0 and 360, -30 gives -30, and adding the range
    // makes 330.
    double r = fmod(v - low, range);
    if (r < 0) r += range;
    double w = low + r;
    // Rounding can bring the sum up to high, which the range excludes.
    return w >= high ? low : w;
}

double panelSpinStep(double low, double high, int limit_type) {
    if (limit_type == GLUI_LIMIT_NONE || high <= low) return 0.1;
    return (high - low) / 100.0;
}

double panelSpin(double v, int steps, double low, double high, int limit_type) {
    return panelApplyLimits(v + steps * panelSpinStep(low, high, limit_type), low, high, limit_type);
}

}  // namespace panel_detail
