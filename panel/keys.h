/// \file
/// Key codes the panel's controls receive: plain characters as they are, GLUT's
/// special keys (arrows, Home, End, ...) moved above the character range.
#ifndef PANEL_KEYS_H
#define PANEL_KEYS_H

enum {
    PANEL_KEY_BACKSPACE = 8,
    PANEL_KEY_TAB = 9,
    PANEL_KEY_ENTER = 13,
    PANEL_KEY_ESCAPE = 27,
    PANEL_KEY_DELETE = 127,
    PANEL_KEY_SPECIAL = 0x100,  ///< + GLUT_KEY_* value
    PANEL_KEY_LEFT = PANEL_KEY_SPECIAL + 100,
    PANEL_KEY_UP = PANEL_KEY_SPECIAL + 101,
    PANEL_KEY_RIGHT = PANEL_KEY_SPECIAL + 102,
    PANEL_KEY_DOWN = PANEL_KEY_SPECIAL + 103,
    PANEL_KEY_PAGE_UP = PANEL_KEY_SPECIAL + 104,
    PANEL_KEY_PAGE_DOWN = PANEL_KEY_SPECIAL + 105,
    PANEL_KEY_HOME = PANEL_KEY_SPECIAL + 106,
    PANEL_KEY_END = PANEL_KEY_SPECIAL + 107,
};

#endif
