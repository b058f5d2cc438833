// Not API: a spinner's number rules, its limits and its step, apart from any window.
#ifndef PANEL_SPIN_VALUE_INTERNAL_H
#define PANEL_SPIN_VALUE_INTERNAL_H

namespace panel_detail {

// v under the limit rule: GLUI_LIMIT_NONE keeps it, GLUI_LIMIT_CLAMP gives the nearer
// limit when outside [low, high], GLUI_LIMIT_WRAP wraps it into [low, high).
// low must not exceed high. A non-finite v gives low under clamp and wrap.
double panelApplyLimits(double v, double low, double high, int limit_type);

// One arrow click's change: a hundredth of the range when the value is limited,
// otherwise 0.1.
double panelSpinStep(double low, double high, int limit_type);

// The value after steps arrow steps (negative: downwards) from v, limits applied.
double panelSpin(double v, int steps, double low, double high, int limit_type);

}  // namespace panel_detail

#endif
