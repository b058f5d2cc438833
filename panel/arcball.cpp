// Virtual trackball maths for the rotation control.
#include "panel/arcball.h"

#include <math.h>
#include <string.h>

static double dot(PanelVec3 a, PanelVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

static PanelVec3 cross(PanelVec3 a, PanelVec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

PanelVec3 panelBallPoint(double px, double py, double cx, double cy, double radius) {
    if (radius <= 0) radius = 1;
    double x = (px - cx) / radius;
    double y = (cy - py) / radius;
    double d2 = x * x + y * y;
    if (d2 > 1.0) {
        double d = sqrt(d2);
        return {x / d, y / d, 0.0};
    }
    return {x, y, sqrt(1.0 - d2)};
}

void panelRotationBetween(PanelVec3 from, PanelVec3 to, double out[16]) {
    // Rodrigues' formula with axis u = from x to (|u| = sin), cos = from . to.
    PanelVec3 u = cross(from, to);
    double c = dot(from, to);
    double s = sqrt(dot(u, u));
    memset(out, 0, 16 * sizeof(double));
    out[0] = out[5] = out[10] = out[15] = 1.0;
    PanelVec3 k;
    if (s > 1e-12) {
        k = {u.x / s, u.y / s, u.z / s};
    } else if (c > 0) {
        return;  // the same point
    } else if (fabs(from.z) < 0.5) {
        k = {0, 0, 1};  // opposite points on the rim: half a turn about the view axis
    } else {
        PanelVec3 p = cross(from, {1, 0, 0});
        double l = sqrt(dot(p, p));
        k = {p.x / l, p.y / l, p.z / l};
    }
    double t = 1.0 - c;
    double r[3][3] = {
        {c + k.x * k.x * t, k.x * k.y * t - k.z * s, k.x * k.z * t + k.y * s},
        {k.y * k.x * t + k.z * s, c + k.y * k.y * t, k.y * k.z * t - k.x * s},
        {k.z * k.x * t - k.y * s, k.z * k.y * t + k.x * s, c + k.z * k.z * t},
    };
    for (int col = 0; col < 3; col++)
        for (int row = 0; row < 3; row++) out[col * 4 + row] = r[row][col];
}

void panelOrthonormalise(float m[16]) {
    PanelVec3 a = {m[0], m[1], m[2]};
    PanelVec3 b = {m[4], m[5], m[6]};
    double la = sqrt(dot(a, a)), lb0 = sqrt(dot(b, b));
    // The threshold is relative, so that what is degenerate does not depend on the
    // matrix's scale: after the projection b must keep a millionth of its length, far
    // above the rounding noise that is all that is left of a parallel column.
    const double tiny = 1e-6;
    bool ok = isfinite(la) && isfinite(lb0) && la > 0;
    if (ok) {
        a = {a.x / la, a.y / la, a.z / la};
        double d = dot(a, b);
        b = {b.x - d * a.x, b.y - d * a.y, b.z - d * a.z};
        double lb = sqrt(dot(b, b));
        ok = lb > tiny * lb0;
        if (ok) b = {b.x / lb, b.y / lb, b.z / lb};
    }
    if (!ok) {
        a = {1, 0, 0};
        b = {0, 1, 0};
    }
    PanelVec3 c = cross(a, b);
    float r[16] = {(float)a.x, (float)a.y, (float)a.z, 0, (float)b.x, (float)b.y, (float)b.z, 0,
                   (float)c.x, (float)c.y, (float)c.z, 0, 0, 0, 0, 1};
    memcpy(m, r, sizeof r);
}

void PanelArcball::set_ball(double cx, double cy, double radius) {
    cx_ = cx;
    cy_ = cy;
    radius_ = radius;
}

void PanelArcball::begin(const float start[16], double px, double py) {
    memcpy(start_, start, sizeof start_);
    panelOrthonormalise(start_);
    from_ = panelBallPoint(px, py, cx_, cy_, radius_);
}

void PanelArcball::drag(double px, double py, float out[16]) const {
    double r[16];
    panelRotationBetween(from_, panelBallPoint(px, py, cx_, cy_, radius_), r);
    for (int col = 0; col < 4; col++) {
        for (int row = 0; row < 4; row++) {
            double sum = 0;
            for (int k = 0; k < 4; k++) sum += r[k * 4 + row] * start_[col * 4 + k];
            out[col * 4 + row] = (float)sum;
        }
    }
    panelOrthonormalise(out);
}
