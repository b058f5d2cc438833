// Controls on a panel without a window: layout, and clicks and keys as the panel's
// window would hand them over, checked on the live variables and the callbacks.
#include <GL/glut.h>
#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "panel/draw_internal.h"
#include "panel/keys.h"
#include "panel/panel.h"
#include "panel/panel_internal.h"

using panel_detail::PanelInternals;

// Puts controls on a GLUI made with window 0 and feeds it input through PanelInternals, the same
// entry points for mouse, motion and keys in every test. The fixture's helpers derive pointer
// places from each control's rectangle, so the tests follow the layout instead of fixed
// coordinates. Tests that pass count as the callback read these two globals, which outlive a test
// and are therefore cleared in SetUp.
static int calls = 0, last_id = 0;
static void count(int id) {
    calls++;
    last_id = id;
}

class PanelControls : public ::testing::Test {
protected:
    void SetUp() override {
        calls = 0;
        last_id = 0;
    }
    // The release matters as much as the press: a held arrow or open list would go on reacting to
    // later motion. Tests of drags send the events one by one instead.
    void click(int x, int y) {
        PanelInternals::mouse(panel, GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
        PanelInternals::mouse(panel, GLUT_LEFT_BUTTON, GLUT_UP, x, y);
    }
    void type(const std::string &keys) {
        for (char k : keys) PanelInternals::keyboard(panel, (unsigned char)k);
    }
    // One past the control's last pixel. Places are measured from this edge because the working
    // part of a control lies at its right, after the label.
    static int right(const GLUI_Control *c) { return c->rect().x + c->rect().w; }
    // Places on a spinner: the arrows are its last 12 pixels, the field before them.
    void clickUp(const GLUI_Control *s) { click(right(s) - 6, s->rect().y + 3); }
    void clickDown(const GLUI_Control *s) { click(right(s) - 6, s->rect().y + s->rect().h - 3); }
    // 30 pixels in from the right edge is 18 pixels left of the arrows, well inside the field.
    void clickField(const GLUI_Control *s) { click(right(s) - 30, s->rect().y + 7); }

    GLUI panel{0, GLUI_SUBWINDOW_TOP};
};

TEST_F(PanelControls, DemoLayoutFitsFiftyRowsInFiveColumns) {
    float x = 0, zoom = 1, specExp = 100;
    int model = 0, render = 5;
    float m[3][16] = {};
    const char *names[] = {"GL_POINTS", "GL_LINES", "GL_LINE_STRIP", "GL_LINE_LOOP", "GL_TRIANGLES",
                           "GL_TRIANGLE_STRIP", "GL_TRIANGLE_FAN", "GL_QUADS", "GL_QUAD_STRIP"};
    GLUI_Control *s1 = new GLUI_Spinner(&panel, "X:", &x, -1, GLUI_CB());
    GLUI_Control *s2 = new GLUI_Spinner(&panel, "Zoom:", &zoom, -1, GLUI_CB());
    GLUI_Control *s3 = new GLUI_Spinner(&panel, "SpecExp:", &specExp, -1, GLUI_CB());
    // Starts a new column for the controls added after it; the second argument asks for a bar, so
    // the four columns made here should show two.
    new GLUI_Column(&panel, 1);
    GLUI_Listbox *l1 = new GLUI_Listbox(&panel, "Model:", &model, -1, GLUI_CB());
    GLUI_Listbox *l2 = new GLUI_Listbox(&panel, "glBegin:", &render, -1, GLUI_CB());
    for (int i = 0; i < 9; i++) {
        l1->add_item(i, names[i]);
        l2->add_item(i, names[i]);
    }
    new GLUI_Column(&panel, 1);
    GLUI_Control *r1 = new GLUI_Rotation(&panel, "Model:", m[0], -1, GLUI_CB());
    new GLUI_Column(&panel, 0);
    GLUI_Control *r2 = new GLUI_Rotation(&panel, "View:", m[1], -1, GLUI_CB());
    new GLUI_Column(&panel, 0);
    GLUI_Control *r3 = new GLUI_Rotation(&panel, "Light:", m[2], -1, GLUI_CB());

    EXPECT_LE(panel.content_height(), 50);
    // Top to bottom within a column, bodies lined up.
    EXPECT_EQ(s1->rect().x, s3->rect().x);
    EXPECT_EQ(right(s1), right(s3));
    // In whole pixels, less than y + 1 means at most y: neighbours may touch but not overlap.
    EXPECT_LT(s1->rect().y + s1->rect().h, s2->rect().y + 1);
    EXPECT_LT(s2->rect().y + s2->rect().h, s3->rect().y + 1);
    EXPECT_LT(l1->rect().y + l1->rect().h, l2->rect().y + 1);
    // Each column to the right of the one before.
    EXPECT_LT(right(s1), l1->rect().x);
    EXPECT_LT(right(l1), r1->rect().x);
    EXPECT_LT(right(r1), r2->rect().x);
    EXPECT_LT(right(r2), r3->rect().x);
    for (GLUI_Control *c : panel.controls()) {
        EXPECT_GE(c->rect().x, 0);
        EXPECT_LE(right(c), panel.content_width());
        EXPECT_LE(c->rect().y + c->rect().h, panel.content_height());
    }
    // Bars only where asked for.
    int bars = 0;
    // The cast is valid only for a column, so is_column() has to be tested first; each column with
    // a bar then adds 1.
    for (GLUI_Control *c : panel.controls()) bars += c->is_column() && static_cast<GLUI_Column *>(c)->has_bar();
    EXPECT_EQ(bars, 2);
}

TEST_F(PanelControls, SpinnerArrowsStepAndClamp) {
    // Starts 0.15 below the limit so that the first 0.1 step fits and the second, to 10.05, is cut
    // to 10. That cut step still changes the value and so still calls back.
    float v = 9.85f;
    GLUI_Spinner *s = new GLUI_Spinner(&panel, "Zoom:", &v, 7, count);
    s->set_float_limits(0, 10, GLUI_LIMIT_CLAMP);
    clickUp(s);
    EXPECT_FLOAT_EQ(v, 9.95f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last_id, 7);
    clickUp(s);
    EXPECT_FLOAT_EQ(v, 10.0f);
    clickUp(s);  // at the limit: no change, so no callback
    EXPECT_FLOAT_EQ(v, 10.0f);
    EXPECT_EQ(calls, 2);
    clickDown(s);
    EXPECT_FLOAT_EQ(v, 9.9f);
    EXPECT_EQ(calls, 3);
}

TEST_F(PanelControls, SpinnerLimitsApplyToTheStartingValue) {
    // Setting the limits must write the clamped value to the live variable at once, with no click
    // or key.
    float v = 50;
    (new GLUI_Spinner(&panel, "X:", &v, -1, GLUI_CB()))->set_float_limits(0, 1, GLUI_LIMIT_CLAMP);
    EXPECT_FLOAT_EQ(v, 1.0f);
    float w = 5;
    (new GLUI_Spinner(&panel, "W:", &w, -1, GLUI_CB()))->set_float_limits(10, 0, GLUI_LIMIT_CLAMP);
    EXPECT_FLOAT_EQ(w, 5.0f);  // limits given high first still mean [0, 10]
}

TEST_F(PanelControls, SpinnerDragOnArrowsFollowsTheMotion) {
    float v = 5;
    GLUI_Spinner *s = new GLUI_Spinner(&panel, "Zoom:", &v, -1, count);
    s->set_float_limits(0, 10, GLUI_LIMIT_CLAMP);
    int x = right(s) - 6, y = s->rect().y + 3;
    PanelInternals::mouse(panel, GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    // The press itself makes one step, so the drag below starts from 5.1 and not from 5.
    EXPECT_FLOAT_EQ(v, 5.1f);
    PanelInternals::motion(panel, x, y - 20);  // 20 pixels up, 0.1 each
    EXPECT_NEAR(v, 7.1f, 1e-5);
    // Ten pixels below the press point gives 5.1 - 1.0 = 4.1; the value can go back down within
    // the same drag.
    PanelInternals::motion(panel, x, y + 10);
    EXPECT_NEAR(v, 4.1f, 1e-5);
    PanelInternals::motion(panel, x + 500, y - 5000);  // far outside the window
    EXPECT_FLOAT_EQ(v, 10.0f);
    // The release must count even this far outside. Were the drag still on, the next motion, 100
    // pixels below the press, would pull the value down to 0.
    PanelInternals::mouse(panel, GLUT_LEFT_BUTTON, GLUT_UP, x + 500, y - 5000);
    PanelInternals::motion(panel, x, y + 100);  // released: motion does nothing
    EXPECT_FLOAT_EQ(v, 10.0f);
}

TEST_F(PanelControls, SpinnerTypedText) {
    // This many nines would overflow even a double, yet the row expects 10 and not a refusal: the
    // field keeps only part of the text, which still reads as a number and is clamped. The 1e999
    // row does overflow and leaves 5.
    const std::string nines(400, '9');
    const struct {
        const char *what;
        std::string keys;
        float expected;
    } cases[] = {
        {"above the limit", "12\r", 10},
        {"below the limit", "-1\r", 0},
        {"in range", "3.5\r", 3.5},
        {"Tab commits", "2.25\t", 2.25},
        {"letters refused", "abc\r", 5},
        {"number then letters refused", "7x\r", 5},
        {"Escape restores", "7\x1b", 5},
        {"empty refused", "\b\r", 5},
        {"very long text", nines + "\r", 10},
        {"too large for any number", "1e999\r", 5},
        {"nothing typed", "\x1b", 5},
    };
    for (const auto &c : cases) {
        // A fresh panel for each row keeps focus and half-typed text from carrying over. The
        // fixture's click and type work on its own panel, so the events are spelled out here.
        GLUI p(0, GLUI_SUBWINDOW_TOP);
        float v = 5;
        GLUI_Spinner *s = new GLUI_Spinner(&p, "Zoom:", &v, -1, GLUI_CB());
        s->set_float_limits(0, 10, GLUI_LIMIT_CLAMP);
        PanelInternals::mouse(p, GLUT_LEFT_BUTTON, GLUT_DOWN, right(s) - 30, s->rect().y + 7);
        PanelInternals::mouse(p, GLUT_LEFT_BUTTON, GLUT_UP, right(s) - 30, s->rect().y + 7);
        // The click selected the whole text, so the first key acts on all of it: a digit replaces
        // the 5, and a backspace leaves an empty field for Enter to refuse.
        for (char k : c.keys) PanelInternals::keyboard(p, (unsigned char)k);
        EXPECT_FLOAT_EQ(v, c.expected) << c.what;
        // The spinner's own value must agree with the live variable, after a refused text too.
        EXPECT_FLOAT_EQ(s->get_float_val(), c.expected) << c.what;
    }
}

TEST_F(PanelControls, SpinnerEditCommitsWhenFocusLeaves) {
    float a = 1, b = 2;
    GLUI_Spinner *s = new GLUI_Spinner(&panel, "A:", &a, 1, count);
    GLUI_Spinner *t = new GLUI_Spinner(&panel, "B:", &b, 2, count);
    clickField(s);
    type("4");
    EXPECT_FLOAT_EQ(a, 1.0f);  // not yet
    // Pressing in another field commits the first one, so the callback comes with id 1, not with
    // the id of the spinner clicked.
    clickField(t);
    EXPECT_FLOAT_EQ(a, 4.0f);
    EXPECT_EQ(last_id, 1);
    type("8");
    // The pointer leaving the panel commits an edit just as a click elsewhere does, with no Enter
    // or Tab.
    PanelInternals::pointer_left(panel);
    EXPECT_FLOAT_EQ(b, 8.0f);
    EXPECT_EQ(last_id, 2);
}

// The first click in the field selects its text; a second one puts the caret at the
// click, so typing goes in there. (Without a window a character is 7 pixels wide.)
TEST_F(PanelControls, SecondClickInTheFieldPlacesTheCaret) {
    float v = 5;
    GLUI_Spinner *s = new GLUI_Spinner(&panel, "Size:", &v, 1, count);
    s->set_float_limits(0, 100, GLUI_LIMIT_CLAMP);
    int y = s->rect().y + 7;
    int textX = s->rect().x + s->rect().w - 12 - 64 + panel_detail::PANEL_TEXT_PAD;  // the field is 64 wide, before the arrows
    click(textX + 20, y);
    click(textX + 1, y);  // before the "5"
    // The 1 goes in before the 5 and makes 15. Had the text still been selected the result would
    // be 1, and with the caret at the end 51.
    type("1\r");
    EXPECT_FLOAT_EQ(v, 15.0f);
    click(textX + 20, y);
    click(textX + 20, y);  // after "15"
    type("0\r");
    // The 0 typed after 15 makes 150, which the limit cuts to 100; a caret at the start would have
    // given 015, still 15.
    EXPECT_FLOAT_EQ(v, 100.0f);
}

// Committing a text nobody touched keeps the exact value: the text is only its rounding.
TEST_F(PanelControls, UntouchedTextKeepsTheExactValue) {
    float v = 0.12345f, tiny = 0.00002f;
    GLUI_Spinner *s = new GLUI_Spinner(&panel, "A:", &v, 1, count);
    GLUI_Spinner *t = new GLUI_Spinner(&panel, "B:", &tiny, 2, count);
    clickField(s);
    type("\r");
    clickField(t);
    type("\t");
    PanelInternals::pointer_left(panel);
    // Compared exactly, since a value read back from the shown text could be off by only a little.
    EXPECT_EQ(v, 0.12345f);
    EXPECT_EQ(tiny, 0.00002f);
    EXPECT_EQ(calls, 0);
}

TEST_F(PanelControls, ListBoxChoosesItemsById) {
    int v = 20;
    GLUI_Listbox *l = new GLUI_Listbox(&panel, "Pick:", &v, 3, count);
    l->add_item(10, "ten");
    l->add_item(20, "twenty");
    l->add_item(30, "thirty");
    int bx = right(l) - 20, by = l->rect().y + 7;
    // Middle of row i: a 1-pixel border, then rows 14 pixels high, so item 2 is 1 + 28 + 7 = 36
    // pixels below the list's top. The rectangle is read anew at each call.
    auto item_y = [&](int i) { return l->popup_rect().y + 1 + i * 14 + 7; };

    click(bx, by);
    ASSERT_TRUE(l->popup_open());
    click(bx, item_y(2));
    EXPECT_FALSE(l->popup_open());
    // The variable receives the item's id, 30, and not its index, 2.
    EXPECT_EQ(v, 30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last_id, 3);

    // Press on the box, drag to an item, release there.
    PanelInternals::mouse(panel, GLUT_LEFT_BUTTON, GLUT_DOWN, bx, by);
    PanelInternals::motion(panel, bx, item_y(0));
    PanelInternals::mouse(panel, GLUT_LEFT_BUTTON, GLUT_UP, bx, item_y(0));
    EXPECT_EQ(v, 10);
    EXPECT_FALSE(l->popup_open());

    // A click away from the list, or Escape, closes it unchanged.
    click(bx, by);
    click(bx + 500, by);
    EXPECT_FALSE(l->popup_open());
    click(bx, by);
    PanelInternals::keyboard(panel, PANEL_KEY_ESCAPE);
    EXPECT_FALSE(l->popup_open());
    EXPECT_EQ(v, 10);
    // Only the two picks called back; opening the list and closing it unchanged add nothing.
    EXPECT_EQ(calls, 2);

    // Keys on the focused box step through the items.
    PanelInternals::keyboard(panel, PANEL_KEY_DOWN);
    EXPECT_EQ(v, 20);

    l->do_selection(30);
    EXPECT_EQ(v, 30);
    l->do_selection(99);  // unknown: the selection stays
    EXPECT_EQ(v, 30);
    EXPECT_EQ(l->get_int_val(), 30);
}

// With no items there is nothing to open or step to, so the variable keeps its 4 even though no
// item has that id.
TEST_F(PanelControls, EmptyListBoxIsHarmless) {
    int v = 4;
    GLUI_Listbox *l = new GLUI_Listbox(&panel, "None:", &v, -1, count);
    l->do_selection(0);
    int bx = right(l) - 20, by = l->rect().y + 7;
    click(bx, by);
    EXPECT_FALSE(l->popup_open());
    PanelInternals::keyboard(panel, PANEL_KEY_DOWN);
    PanelInternals::keyboard(panel, PANEL_KEY_UP);
    PanelInternals::keyboard(panel, PANEL_KEY_ENTER);
    click(bx, by + 20);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(calls, 0);
}

TEST_F(PanelControls, RotationDragWritesAPureRotation) {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GLUI_Control *r = new GLUI_Rotation(&panel, "Ball:", m, 5, count);
    // The ball's centre lies 23 pixels in from the control's right edge and 23 below its top.
    int cx = right(r) - 23, cy = r->rect().y + 23;
    PanelInternals::mouse(panel, GLUT_LEFT_BUTTON, GLUT_DOWN, cx - 10, cy);
    PanelInternals::motion(panel, cx + 10, cy);
    // Element 8 is the x part of the third column, the image of the z axis, which is 0 before the
    // drag.
    EXPECT_GT(m[8], 0.1f);  // turned about y: the z axis leans towards +x
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last_id, 5);
    PanelInternals::motion(panel, -3000, 4000);  // far outside the panel
    PanelInternals::mouse(panel, GLUT_LEFT_BUTTON, GLUT_UP, -3000, 4000);
    // Checks that each column has unit length and an exact 0 below it; right angles between
    // columns are left to the trackball's own tests.
    for (int c = 0; c < 3; c++) {
        double len = 0;
        for (int k = 0; k < 3; k++) len += m[c * 4 + k] * m[c * 4 + k];
        EXPECT_NEAR(len, 1.0, 1e-5);
        EXPECT_EQ(m[c * 4 + 3], 0.0f);
    }
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
}

TEST_F(PanelControls, SyncLiveShowsTheProgramsChanges) {
    float v = 1;
    int choice = 0;
    GLUI_Spinner *s = new GLUI_Spinner(&panel, "V:", &v, -1, count);
    s->set_float_limits(0, 10, GLUI_LIMIT_CLAMP);
    GLUI_Listbox *l = new GLUI_Listbox(&panel, "L:", &choice, -1, count);
    l->add_item(0, "a");
    l->add_item(1, "b");
    v = 6;
    choice = 1;
    // Brings the values assigned above into the controls; the checks that follow read the
    // controls, not the variables.
    panel.sync_live();
    EXPECT_FLOAT_EQ(s->get_float_val(), 6.0f);
    EXPECT_EQ(l->get_int_val(), 1);
    clickUp(s);  // steps from the value shown, not the old one
    EXPECT_FLOAT_EQ(v, 6.1f);
    // The one call comes from the click: sync_live must not report the program's own changes back
    // to it.
    EXPECT_EQ(calls, 1);
}
