/// \file
/// A list box's items: id and text pairs in the order they were added.
#ifndef PANEL_LIST_ITEMS_H
#define PANEL_LIST_ITEMS_H

#include <string>
#include <vector>

/// The items, apart from any window; any thread.
class PanelListItems {
public:
    /// Appends an item; adding an id that is already there replaces that item's text.
    /// A null text counts as empty.
    void add(int id, const char *text);
    /// Number of items.
    int count() const { return (int)items_.size(); }
    /// Id of the item at index, 0 <= index < count() (not checked).
    int id_at(int index) const { return items_[index].id; }
    /// Text of the item at index, 0 <= index < count() (not checked); valid until the next add.
    const std::string &text_at(int index) const { return items_[index].text; }
    /// Index of the item with this id, -1 if there is none.
    int index_of(int id) const;
    /// Text of the item with this id, "" if there is none.
    const char *text_of(int id) const;
    /// Id of the item step places after (or before) the one with id, stopping at the
    /// ends; id itself when the list is empty or id is unknown.
    int neighbour(int id, int step) const;

private:
    struct Item {
        int id;
        std::string text;
    };
    std::vector<Item> items_;
};

#endif
