// The panel's own window: making it must leave the caller's current GLUT window (and so
// its GL context) current, whichever window the panel is attached to.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include "panel/panel.h"
#include "tests/support/gl_context.h"

TEST(PanelSubwindow, CreationLeavesTheCallersWindowCurrent) {
    int first = glTestContext();
    int second = glutCreateWindow("second");
    const struct {
        int current, parent;
    } cases[] = {{first, first}, {second, first}, {first, second}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << ", parent " << c.parent);
        glutSetWindow(c.current);
        GLUI *panel = GLUI_Master.create_glui_subwindow(c.parent, GLUI_SUBWINDOW_TOP);
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(panel->get_glut_window_id(), c.current);
        EXPECT_EQ(glutGetWindow(), c.current);
    }
    GLUI_Master.close_all();
    glutSetWindow(first);
}
