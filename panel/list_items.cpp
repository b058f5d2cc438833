// The items of a list box.
#include "panel/list_items.h"

// Looks items up by a linear search on id; since adding goes through the same search, ids stay
// unique and insertion order is kept.
void PanelListItems::add(int id, const char *text) {
    std::string t = text ? text : "";
    int i = index_of(id);
    if (i >= 0) {
        items_[i].text = t;
        return;
    }
    items_.push_back({id, t});
}

int PanelListItems::index_of(int id) const {
    for (size_t i = 0; i < items_.size(); i++) {
        if (items_[i].id == id) return (int)i;
    }
    return -1;
}

const char *PanelListItems::text_of(int id) const {
    int i = index_of(id);
    return i < 0 ? "" : items_[i].text.c_str();
}

int PanelListItems::neighbour(int id, int step) const {
    int i = index_of(id);
    if (i < 0) return id;
    i += step;
    if (i < 0) i = 0;
    // With three items, index 2 and step 1 give 3, pulled back to 2.
    if (i >= count()) i = count() - 1;
    return items_[i].id;
}
