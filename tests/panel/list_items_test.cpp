// A list box's items and choosing among them by id.
#include <gtest/gtest.h>

#include <string>

#include "panel/list_items.h"

// Checks PanelListItems on three items whose ids are out of order, so that an id mistaken for an
// index shows up at once; an index is the item's place in the order of adding.
class ListItems : public ::testing::Test {
protected:
    void SetUp() override {
        // Ids need not be indices nor in order.
        items.add(5, "five");
        items.add(2, "two");
        items.add(9, "nine");
    }
    PanelListItems items;
};

TEST_F(ListItems, FindsItemsById) {
    const struct {
        int id, index;
        const char *text;
    } cases[] = {{5, 0, "five"}, {2, 1, "two"}, {9, 2, "nine"}, {0, -1, ""}, {-1, -1, ""}, {7, -1, ""}};
    for (const auto &c : cases) {
        EXPECT_EQ(items.index_of(c.id), c.index) << c.id;
        EXPECT_STREQ(items.text_of(c.id), c.text) << c.id;
    }
}

// Steps count places, not ids: from 5 one step gives 2, and ten steps stop at 9. The unknown id 7
// comes back unchanged.
TEST_F(ListItems, NeighboursStopAtTheEnds) {
    const struct {
        int id, step, expected;
    } cases[] = {{5, 1, 2}, {2, 1, 9}, {9, 1, 9}, {5, -1, 5}, {9, -1, 2}, {5, 10, 9}, {7, 1, 7}};
    for (const auto &c : cases) EXPECT_EQ(items.neighbour(c.id, c.step), c.expected) << c.id << " " << c.step;
}

TEST_F(ListItems, RepeatedIdReplacesTheText) {
    items.add(2, "deux");
    items.add(3, nullptr);
    // Id 2 was already there and keeps index 1, so only id 3 adds to the three items.
    EXPECT_EQ(items.count(), 4);
    EXPECT_STREQ(items.text_of(2), "deux");
    EXPECT_EQ(items.index_of(2), 1);
    EXPECT_STREQ(items.text_of(3), "");
}

TEST(ListItemsEmpty, AnEmptyListAnswersSafely) {
    PanelListItems none;
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.index_of(0), -1);
    EXPECT_STREQ(none.text_of(0), "");
    EXPECT_EQ(none.neighbour(0, 1), 0);
}
