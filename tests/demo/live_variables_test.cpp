// The live variables as the demo starts: what the first frame draws before any panel
// use, and the name lists the panel's list boxes show.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "demo/demo.h"

TEST(LiveVariables, StartValuesBeforeMain) {
    EXPECT_EQ(spin_x, 0.0f);
    EXPECT_EQ(spin_y, 0.0f);
    EXPECT_EQ(zoom, 1.0f);
    EXPECT_EQ(specExp, 100.0f);
    EXPECT_STREQ(model_mode_names[model_mode], "Sphere");
    EXPECT_STREQ(render_mode_names[render_mode], "GL_TRIANGLE_STRIP");
    EXPECT_EQ(win_w, 0);
    EXPECT_EQ(win_h, 0);
    EXPECT_EQ(mainObject, nullptr);
    for (const ruv::mat4 *m : {&modelMat, &viewMat, &light1Mat})
        for (int i = 0; i < 16; i++) EXPECT_EQ(((const float *)*m)[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST(LiveVariables, NameListsAndPrimitiveTable) {
    const char *models[] = {"Sphere", "Torus", "9 Points", "Triangle Stack"};
    ASSERT_EQ(demo_model_count(), 4);
    for (int i = 0; i < 4; i++) EXPECT_STREQ(model_mode_names[i], models[i]);
    EXPECT_EQ(model_mode_names[4], nullptr);

    struct Row {
        const char *name;
        int glValue;
    };
    // The strip comes before the loop, so entries 2 and 3 carry GL values 3 and 2.
    const Row rows[] = {{"GL_POINTS", GL_POINTS},       {"GL_LINES", GL_LINES},
                        {"GL_LINE_STRIP", GL_LINE_STRIP}, {"GL_LINE_LOOP", GL_LINE_LOOP},
                        {"GL_TRIANGLES", GL_TRIANGLES}, {"GL_TRIANGLE_STRIP", GL_TRIANGLE_STRIP},
                        {"GL_TRIANGLE_FAN", GL_TRIANGLE_FAN}, {"GL_QUADS", GL_QUADS},
                        {"GL_QUAD_STRIP", GL_QUAD_STRIP}};
    for (int i = 0; i < 9; i++) {
        EXPECT_STREQ(render_mode_names[i], rows[i].name);
        EXPECT_EQ(render_mode_enums[i], rows[i].glValue) << rows[i].name;
    }
    EXPECT_EQ(render_mode_names[9], nullptr);
    EXPECT_EQ(render_mode_enums[2], 3);
    EXPECT_EQ(render_mode_enums[3], 2);
}
