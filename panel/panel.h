/// \file
/// Our control panel: a strip of controls in a GLUT subwindow whose values are written
/// straight into the application's variables (the live variables).
///
/// \code
///   GLUI *glui = GLUI_Master.create_glui_subwindow(win, GLUI_SUBWINDOW_TOP);
///   (new GLUI_Spinner(glui, "X:", &x, -1, GLUI_CB()))->set_float_limits(0, 1, GLUI_LIMIT_CLAMP);
///   new GLUI_Column(glui, 1);
///   GLUI_Listbox *lb = new GLUI_Listbox(glui, "Model:", &model, -1, GLUI_CB());
///   lb->add_item(0, "Sphere");
///   new GLUI_Rotation(glui, "Ball:", matrix16, -1, GLUI_CB());
/// \endcode
///
/// Controls are made with new and belong to their panel. Controls flow top to bottom;
/// each column control starts a new column to the right. After the user changes a value
/// the control writes its live variable, calls its callback (if any) with its id and asks
/// the parent window to redraw; a value the program sets through a control's set call
/// is written without the callback. Everything runs on the GLUT thread, after glutInit.
///
/// Every control constructor takes the panel (null is fatal: a message, then abort), a
/// label (copied; null is empty) and a live variable that must outlive the panel; a null
/// live variable makes the control keep its own value.
#ifndef PANEL_PANEL_H
#define PANEL_PANEL_H

#include <string>
#include <vector>

#include "panel/arcball.h"
#include "panel/list_items.h"
#include "panel/rect.h"
#include "panel/text_edit.h"

/// Where create_glui_subwindow puts the panel inside its parent window.
enum {
    GLUI_SUBWINDOW_TOP = 4,
    GLUI_SUBWINDOW_BOTTOM = 5,
    GLUI_SUBWINDOW_LEFT = 6,
    GLUI_SUBWINDOW_RIGHT = 7,
};

/// What a spinner does with a value outside its limits.
enum {
    GLUI_LIMIT_NONE = 0,
    GLUI_LIMIT_CLAMP = 1,  ///< replaced by the nearer limit
    GLUI_LIMIT_WRAP = 2,   ///< wrapped into [low, high)
};

/// A control's callback: empty by default, otherwise a function called with the id.
class GLUI_CB {
public:
    /// The empty callback: calling it does nothing.
    GLUI_CB() {}
    /// Calls fn; a null fn is the empty callback.
    GLUI_CB(void (*fn)(int)) : fn_(fn) {}
    /// Calls the function with id, if there is one.
    void operator()(int id) const {
        if (fn_) fn_(id);
    }
    /// True when there is a function to call.
    explicit operator bool() const { return fn_ != nullptr; }

private:
    void (*fn_)(int) = nullptr;
};

class GLUI;

namespace panel_detail {
struct PanelInternals;  ///< the plumbing's way in (panel/panel_internal.h)
}

/// What all controls share: label, id, callback, the place the layout gave them.
class GLUI_Control {
public:
    virtual ~GLUI_Control() {}
    /// The id given at construction, passed to the callback.
    int get_id() const { return id_; }
    /// The label; owned by the control, valid while it lives.
    const char *get_name() const { return label_.c_str(); }
    /// Where the layout put it, in panel pixels.
    const PanelRect &rect() const { return rect_; }
    /// True only for a GLUI_Column.
    virtual bool is_column() const { return false; }
    /// A drop-down part drawn over the panel while open (a list box's items).
    virtual bool popup_open() const { return false; }
    /// The drop-down part's rectangle in panel pixels; empty when there is none.
    virtual PanelRect popup_rect() const { return PanelRect(); }

protected:
    friend class GLUI;

    /// \name What the panel asks of its controls
    /// Each kind overrides what it needs; all of it runs on the GLUT thread.
    ///@{
    /// Natural width of the label part in pixels: the label's text and a gap, 0 without a label.
    virtual int label_width() const;
    /// Natural width of the body part (what sits right of the label) in pixels.
    virtual int body_width() const = 0;
    /// Natural height in pixels.
    virtual int height() const = 0;
    /// True if the control takes the keyboard focus (Tab stops at it).
    virtual bool can_focus() const { return false; }
    /// Pixel rectangle (panel coordinates) that the layout assigns; label_w is the
    /// column's common label width so that bodies line up.
    void place(int x, int y, int label_w, int w, int h);
    /// Draws the control in its rectangle; the panel's GL context is current.
    virtual void draw(bool focused) = 0;
    /// Left button pressed on the control; true keeps the mouse until it is released.
    virtual bool mouse_down(int, int) { return false; }
    /// The pointer moved with the button held, after mouse_down returned true.
    virtual void mouse_drag(int, int) {}
    /// The button came up, after mouse_down returned true.
    virtual void mouse_up(int, int) {}
    /// The pointer moved with no button held while this control's drop-down is open.
    virtual void mouse_hover(int, int) {}
    /// A key (panel/keys.h codes) while the control has the focus; true if used.
    virtual bool key(int) { return false; }
    /// The focus went to another control or left the panel.
    virtual void focus_lost() {}
    /// The repeat timer that the control asked its panel for has fired while the control
    /// still holds the mouse.
    virtual void repeat_tick() {}
    /// Live variable versus what the control shows.
    virtual bool live_differs() const { return false; }
    /// Takes the live variable's value as what the control shows.
    virtual void read_live() {}
    /// Draws the drop-down part while popup_open(); the drop-down's window is current.
    virtual void draw_popup() {}
    ///@}

    /// Adds nothing to the panel yet (the kind's constructor does); a null panel is
    /// fatal (message, then abort), a null label is empty.
    GLUI_Control(GLUI *panel, const char *label, int id, GLUI_CB cb);
    /// The user changed the live variable: callback, then redraws.
    void changed();
    /// Asks the panel to redraw, without the callback.
    void redraw();
    /// Left edge of the body part in panel pixels, past the column's common label width.
    int body_x() const { return rect_.x + label_w_; }

    GLUI *panel_;       ///< the owning panel, never null
    std::string label_; ///< the label, copied
    int id_;            ///< passed to the callback
    GLUI_CB cb_;        ///< called by changed()
    PanelRect rect_;    ///< where the layout put it (place())
    int label_w_ = 0;   ///< the column's common label width (place())
};

/// A number with a text field and up/down arrows.
class GLUI_Spinner : public GLUI_Control {
public:
    /// Shows *live (or 0 without one), with no limits until set_float_limits.
    GLUI_Spinner(GLUI *panel, const char *label, float *live, int id = -1, GLUI_CB cb = GLUI_CB());
    /// Limits in either order; the current value is brought inside them at once.
    void set_float_limits(float low, float high, int limit_type = GLUI_LIMIT_CLAMP);
    /// The value shown (the live variable's, as of the last sync).
    float get_float_val() const { return shown_; }
    /// Writes v, after the limits, to the live variable and the field; no callback.
    void set_float_val(float v);

private:
    int body_width() const override;
    int height() const override;
    bool can_focus() const override { return true; }
    void draw(bool focused) override;
    bool mouse_down(int x, int y) override;
    void mouse_drag(int x, int y) override;
    void mouse_up(int x, int y) override;
    bool key(int k) override;
    void focus_lost() override;
    void repeat_tick() override;
    bool live_differs() const override { return *live_ != shown_; }
    void read_live() override;

    PanelRect field_rect() const;
    int text_x() const;
    int text_room() const;
    PanelRect arrow_rect(int dir) const;
    void commit(double v);
    void step(int dir);
    void start_edit();
    void end_edit(bool keep);

    float *live_;
    float own_ = 0;
    float shown_ = 0;
    double low_ = 0, high_ = 0;
    int limit_type_ = GLUI_LIMIT_NONE;
    PanelTextEdit edit_;
    bool editing_ = false;
    int pressed_arrow_ = 0;  ///< +1 up, -1 down, 0 none
    bool dragging_ = false;
    int press_y_ = 0;
    double drag_base_ = 0;
};

/// A box showing the selected item; a click opens the list of all items.
class GLUI_Listbox : public GLUI_Control {
public:
    /// Starts with no items, *live (or 0 without one) as the selected id.
    GLUI_Listbox(GLUI *panel, const char *label, int *live, int id = -1, GLUI_CB cb = GLUI_CB());
    /// Appends an item (text copied); an id already there gets the new text instead.
    void add_item(int id, const char *text);
    /// Selects the item with this id and writes it to the live variable, without the
    /// callback; an unknown id leaves the selection as it is.
    void do_selection(int item_id);
    /// The selected item's id (the live variable's, as of the last sync).
    int get_int_val() const { return shown_; }
    bool popup_open() const override { return open_; }
    PanelRect popup_rect() const override;

private:
    int body_width() const override;
    int height() const override;
    bool can_focus() const override { return true; }
    void draw(bool focused) override;
    bool mouse_down(int x, int y) override;
    void mouse_drag(int x, int y) override;
    void mouse_up(int x, int y) override;
    void mouse_hover(int x, int y) override;
    bool key(int k) override;
    void focus_lost() override;
    bool live_differs() const override { return *live_ != shown_; }
    void read_live() override { shown_ = *live_; }
    void draw_popup() override;

    PanelRect box_rect() const;
    int item_at(int x, int y) const;
    void choose(int index);
    void open();
    void close();

    int *live_;
    int own_ = 0;
    int shown_ = 0;
    PanelListItems items_;
    bool open_ = false;
    int hot_ = -1;  ///< item under the pointer while open
    int press_x_ = 0, press_y_ = 0;
    bool moved_since_press_ = false;
};

/// Starts a new column to the right, with a vertical bar when draw_bar is non-zero.
class GLUI_Column : public GLUI_Control {
public:
    /// Has no label, id or callback; the panel must not be null.
    GLUI_Column(GLUI *panel, int draw_bar = 1);
    /// True when the column draws its vertical bar.
    bool has_bar() const { return bar_; }
    bool is_column() const override { return true; }

private:
    int label_width() const override { return 0; }
    int body_width() const override { return 0; }
    int height() const override { return 0; }
    void draw(bool) override;

    bool bar_;
};

/// A shaded ball turned like a virtual trackball; it writes a pure rotation into a
/// 16-float matrix in OpenGL's column-major order (live points at 16 floats; a null live
/// starts from the identity).
class GLUI_Rotation : public GLUI_Control {
public:
    /// Starts from *live's 16 floats, taken as a rotation.
    GLUI_Rotation(GLUI *panel, const char *label, float *live, int id = -1, GLUI_CB cb = GLUI_CB());

private:
    int body_width() const override;
    int height() const override;
    void draw(bool focused) override;
    bool mouse_down(int x, int y) override;
    void mouse_drag(int x, int y) override;
    void mouse_up(int x, int y) override;
    bool live_differs() const override;
    void read_live() override;

    PanelRect ball_rect() const;

    float *live_;
    float own_[16];
    float shown_[16];
    PanelArcball ball_;
    bool dragging_ = false;
};

/// One panel. create_glui_subwindow makes it with its own GLUT subwindow; made directly
/// with parent 0 it has no window at all, which lets tests drive its controls (through
/// panel/panel_internal.h, with the rest of the plumbing).
class GLUI {
public:
    /// A panel of no controls; it opens no window (create_glui_subwindow does).
    GLUI(int parent_window, long flags);
    /// Deletes the panel's controls and its windows; the live variables stay as they are.
    ~GLUI();

    /// Reads every live variable afresh and shows it. The panel also does this by
    /// itself a few times a second, so a program's own changes show up on their own.
    void sync_live();
    /// The panel's GLUT subwindow; 0 for a panel without a window.
    int get_glut_window_id() const { return window_; }
    /// The GLUT window the panel sits in, as given at construction.
    int get_parent_window_id() const { return parent_; }

    /// Size of the controls' area in pixels.
    int content_width() const { return content_w_; }
    int content_height() const { return content_h_; }  ///< see content_width()
    /// The controls in the order they were made; owned by the panel.
    const std::vector<GLUI_Control *> &controls() const { return controls_; }

private:
    friend class GLUI_Master_Object;
    friend struct panel_detail::PanelInternals;

    /// Events in panel pixels (origin top-left), from the window glue or from tests.
    void mouse(int button, int state, int x, int y);
    void motion(int x, int y);
    void passive_motion(int x, int y);
    void keyboard(int key);  ///< panel/keys.h codes
    void pointer_left();
    void display();
    void open_window();
    void close_window();
    /// Window-side glue (window.cpp): which of the panel's two windows an event came
    /// from, its pixel in panel coordinates, and the pointer crossing either window.
    bool owns_window(int window) const { return window && (window == window_ || window == popup_window_); }
    void to_panel(int window, int *x, int *y) const;
    void display_popup();
    void reshape_popup();
    void pointer_crossed(int window, bool entered);
    void reshape(int w, int h);
    /// Follows the parent's size and the live variables; called on a timer.
    void check();

    /// What the controls ask of their panel.
    void add_control(GLUI_Control *c);
    void control_changed();  ///< redraw the panel and the parent
    void layout_changed();   ///< a control was added or changed size
    void redraw();
    void exposed();          ///< shown again or resized
    void popup_changed();    ///< a drop-down opened or closed
    void start_repeat(GLUI_Control *c, int delay_ms);
    void repeat_fired(unsigned generation);
    GLUI_Control *focus() const { return focus_; }
    void set_focus(GLUI_Control *c);
    void focus_next();

    void layout();
    void place_window();
    GLUI_Control *control_at(int x, int y) const;
    GLUI_Control *popup_owner() const;

    int parent_;
    long flags_;
    int window_ = 0;
    std::vector<GLUI_Control *> controls_;
    int content_w_ = 0, content_h_ = 0;
    int parent_w_ = -1, parent_h_ = -1;
    /// Window rectangle in the parent and where the controls' area sits inside it.
    PanelRect win_;
    int drawn_w_ = 0, drawn_h_ = 0;  ///< the window's size as GLUT last reported it
    int refresh_ = 0;
    int parent_refresh_ = 0;  ///< further redraws the parent gets after a resize (check())
    /// A drop-down list shows in a window of its own over the parent.
    int popup_window_ = 0;
    int popup_refresh_ = 0;
    bool pointer_in_panel_ = false, pointer_in_popup_ = false;
    GLUI_Control *focus_ = nullptr;
    GLUI_Control *capture_ = nullptr;
    GLUI_Control *repeating_ = nullptr;
    unsigned repeat_generation_ = 0;
};

/// Keeps every panel; the one instance is GLUI_Master.
class GLUI_Master_Object {
public:
    /// A new panel in a GLUT subwindow of parent_window, placed by flags
    /// (GLUI_SUBWINDOW_TOP and friends). The current GLUT window is kept. Never null:
    /// without glutInit, or with a parent id of 0 or less, it reports and aborts. The
    /// panel lives until it is deleted or close_all runs.
    GLUI *create_glui_subwindow(int parent_window, long flags = GLUI_SUBWINDOW_TOP);
    /// The panel whose subwindow has this GLUT id, or null.
    GLUI *find_glui(int window) const;
    /// Deletes every panel, with its controls and windows.
    void close_all();

private:
    friend class GLUI;
    friend struct panel_detail::PanelInternals;

    void remove(GLUI *panel);
    std::vector<GLUI *> panels_;
};

/// The panels' keeper: create_glui_subwindow makes each panel. GLUT thread only.
extern GLUI_Master_Object GLUI_Master;

#endif
