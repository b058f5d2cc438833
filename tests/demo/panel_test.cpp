// The demo's panel, built on a panel without a window: every control, its label and
// kind in order, the bars between the columns, and that each control writes its own
// live variable within its limits.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <string>

#include "demo/demo.h"
#include "panel/keys.h"
#include "panel/panel.h"
#include "panel/panel_internal.h"

using panel_detail::PanelInternals;

namespace {

// Feeds mouse and key events straight into the panel through PanelInternals. The controls write to
// the demo's global variables, so what a test checks is those globals rather than the panel's own
// state.
class DemoPanel : public ::testing::Test {
protected:
    GLUI panel{0, GLUI_SUBWINDOW_TOP};

    // The globals outlive each test, so they are reset here. This comes before the controls are
    // added, because the lists must start on the values that the variables hold.
    void SetUp() override {
        spin_x = 0, spin_y = 0, zoom = 1, specExp = 100;
        model_mode = 0, render_mode = 5;
        modelMat = viewMat = light1Mat = ruv::mat4::identity();
        add_panel_controls(&panel);
    }
    // Indexes follow the order of creation and count the columns too, which puts the lists at 4
    // and 5 and the balls at 7, 9 and 11. A control added in the middle shifts every later index
    // used in these tests.
    GLUI_Control *control(int i) { return panel.controls()[i]; }
    void click(int x, int y) {
        PanelInternals::mouse(panel, GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
        PanelInternals::mouse(panel, GLUT_LEFT_BUTTON, GLUT_UP, x, y);
    }
    // Clicks a spinner's text field (before its 12-pixel arrows), types, presses Enter.
    void typeInto(GLUI_Control *s, const std::string &text) {
        click(s->rect().x + s->rect().w - 30, s->rect().y + 7);
        for (char k : text) PanelInternals::keyboard(panel, (unsigned char)k);
        PanelInternals::keyboard(panel, PANEL_KEY_ENTER);
    }
};

TEST_F(DemoPanel, ControlsInOrderWithTheirLabels) {
    enum Kind { spinner, column, listbox, rotation };
    struct Row {
        Kind kind;
        const char *label;
        int bar;
    };
    // The label alone doesn't identify a control, as "Model:" names both a list and a ball. The
    // bar field is read only for columns.
    const Row rows[] = {
        {spinner, "X:", 0},   {spinner, "Zoom:", 0},     {spinner, "SpecExp:", 0}, {column, "", 1},
        {listbox, "Model:", 0}, {listbox, "glBegin:", 0}, {column, "", 1},         {rotation, "Model:", 0},
        {column, "", 0},      {rotation, "View:", 0},    {column, "", 0},         {rotation, "Light:", 0},
    };
    ASSERT_EQ(panel.controls().size(), 12u);
    for (int i = 0; i < 12; i++) {
        SCOPED_TRACE(i);
        GLUI_Control *c = control(i);
        switch (rows[i].kind) {
        case spinner: EXPECT_NE(dynamic_cast<GLUI_Spinner *>(c), nullptr); break;
        case listbox: EXPECT_NE(dynamic_cast<GLUI_Listbox *>(c), nullptr); break;
        case rotation: EXPECT_NE(dynamic_cast<GLUI_Rotation *>(c), nullptr); break;
        case column:
            // Has to be an assertion that stops the test, because the cast on the next line relies
            // on it.
            ASSERT_NE(dynamic_cast<GLUI_Column *>(c), nullptr);
            EXPECT_EQ(static_cast<GLUI_Column *>(c)->has_bar(), rows[i].bar == 1);
            break;
        }
        if (rows[i].kind != column) {
            EXPECT_STREQ(c->get_name(), rows[i].label);
        }
        EXPECT_EQ(c->get_id(), -1);
    }
    // It fits the 50 rows that the scene leaves to it.
    EXPECT_LE(panel.content_height(), 50);
}

// Each spinner gets a value inside its range, one below and one above: spin_x is held to 0 to 1,
// zoom to 0 to 10 and specExp to 0 to 1000. An out-of-range entry is clamped rather than refused,
// so 12 typed into zoom gives 10.
TEST_F(DemoPanel, SpinnersWriteTheirVariablesWithinLimits) {
    struct Case {
        int control;
        float *live;
        const char *typed;
        float expected;
    };
    const Case cases[] = {
        {0, &spin_x, "0.5", 0.5f}, {0, &spin_x, "-1", 0.0f},    {0, &spin_x, "3", 1.0f},
        {1, &zoom, "12", 10.0f},   {1, &zoom, "-2", 0.0f},      {1, &zoom, "2.5", 2.5f},
        {2, &specExp, "5000", 1000.0f}, {2, &specExp, "-7", 0.0f}, {2, &specExp, "40", 40.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(control(c.control)->get_name()) + " " + c.typed);
        // The arrays list the variables in the order of control indexes 0 to 2, so j can be
        // compared with c.control to find the two that must not change.
        float before[3] = {spin_x, zoom, specExp};
        typeInto(control(c.control), c.typed);
        EXPECT_EQ(*c.live, c.expected);
        float after[3] = {spin_x, zoom, specExp};
        for (int j = 0; j < 3; j++) {
            if (j != c.control) {
                EXPECT_EQ(after[j], before[j]);
            }
        }
        // No spinner is tied to spin_y, so it keeps its starting value throughout.
        EXPECT_EQ(spin_y, 0.0f);
    }
}

TEST_F(DemoPanel, ListsStartOnTheirVariablesAndHoldEveryName) {
    GLUI_Listbox *models = dynamic_cast<GLUI_Listbox *>(control(4));
    GLUI_Listbox *modes = dynamic_cast<GLUI_Listbox *>(control(5));
    ASSERT_TRUE(models && modes);
    EXPECT_EQ(models->get_int_val(), 0);
    EXPECT_EQ(modes->get_int_val(), 5);
    // Each item's id is its index: every index selects, one past the end does not.
    for (int i = 0; i < 9; i++) {
        modes->do_selection(i);
        EXPECT_EQ(render_mode, i);
    }
    // An index past the end is ignored, so the variable keeps the 8 from the loop's last pass.
    modes->do_selection(9);
    EXPECT_EQ(render_mode, 8);
    // The count is asked for rather than fixed at 4, because a loaded model file adds an entry to
    // the table.
    const int n = demo_model_count();
    for (int i = 0; i < n; i++) {
        models->do_selection(i);
        EXPECT_EQ(model_mode, i);
    }
    models->do_selection(n);
    EXPECT_EQ(model_mode, n - 1);
}

// Resets all three matrices, drags on one ball and expects only that ball's matrix to differ from
// identity. Crossed wiring thus shows up twice: one matrix that failed to turn and another that
// turned.
TEST_F(DemoPanel, EachBallTurnsItsOwnMatrix) {
    ruv::mat4 *live[3] = {&modelMat, &viewMat, &light1Mat};
    const int balls[3] = {7, 9, 11};
    for (int b = 0; b < 3; b++) {
        SCOPED_TRACE(control(balls[b])->get_name());
        modelMat = viewMat = light1Mat = ruv::mat4::identity();
        const PanelRect &r = control(balls[b])->rect();
        // The square is as wide as the body is high and sits at its right end. A body 60 wide and
        // 40 high has its ball centre 40 across and 20 down.
        int x = r.x + r.w - r.h / 2, y = r.y + r.h / 2;  // the ball is the body's square
        PanelInternals::mouse(panel, GLUT_LEFT_BUTTON, GLUT_DOWN, x - 8, y);
        // Eight steps of 2 pixels right and 1 down carry the pointer from (x - 8, y) to (x + 8, y
        // + 8), the point where the button is released.
        for (int i = 1; i <= 8; i++) PanelInternals::motion(panel, x - 8 + 2 * i, y + i);
        PanelInternals::mouse(panel, GLUT_LEFT_BUTTON, GLUT_UP, x + 8, y + 8);
        for (int m = 0; m < 3; m++) {
            bool turned = false;
            // Exact comparison is enough here: an untouched matrix still holds the very identity
            // values it was given, so any difference means that the drag wrote to it.
            for (int i = 0; i < 16; i++) turned |= ((float *)*live[m])[i] != ((float *)ruv::mat4::identity())[i];
            EXPECT_EQ(turned, m == b) << "matrix " << m;
        }
    }
}

}  // namespace
