/// \file
/// The rotation control's virtual trackball, apart from any window.
///
/// A drag from pixel a to pixel b turns the ball about the axis a x b of the points
/// under them on a unit ball seen from the front (x right, y up, z towards the viewer);
/// outside the ball's silhouette a point lies on its rim, so dragging there turns about
/// the view axis. The rotation applies in view space: result = R * start. Each drag
/// step is taken from the drag's start and re-orthonormalised, so nothing drifts.
#ifndef PANEL_ARCBALL_H
#define PANEL_ARCBALL_H

/// A point or direction in the ball's view space.
struct PanelVec3 {
    ///@{
    /// x right, y up, z towards the viewer.
    double x, y, z;
    ///@}
};

/// Point on the unit ball under pixel (px, py) of a ball centred at (cx, cy) with this
/// radius; pixel y grows downwards.
PanelVec3 panelBallPoint(double px, double py, double cx, double cy, double radius);

/// Rotation turning unit vector from onto unit vector to by the angle between them, as a
/// column-major 4x4 matrix (no translation).
void panelRotationBetween(PanelVec3 from, PanelVec3 to, double out[16]);

/// Makes m's 3x3 part a right-handed orthonormal basis (Gram-Schmidt on its columns) and
/// its last row and column 0, 0, 0, 1, whatever its scale. A part too degenerate to mend
/// (a zero or non-finite column, or a second column within a millionth of its length of
/// the first's direction) becomes identity.
void panelOrthonormalise(float m[16]);

/// The ball's drag state: where the ball sits and what the current drag started from.
class PanelArcball {
public:
    /// The ball's centre and radius in pixels (radius 1 at (0, 0) until set).
    void set_ball(double cx, double cy, double radius);
    /// Starts a drag at pixel (px, py) from the matrix start (copied, orthonormalised).
    void begin(const float start[16], double px, double py);
    /// The matrix for the pointer now at (px, py).
    void drag(double px, double py, float out[16]) const;

private:
    double cx_ = 0, cy_ = 0, radius_ = 1;
    float start_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    PanelVec3 from_ = {0, 0, 1};
};

#endif
