#pragma once
// The engine's key codes, independent of the window system: characters are their own code, the
// special keys have the fixed codes below. translateKey maps an SDL key event to them.
#include <SDL2/SDL_keyboard.h>

namespace greyfern {

enum KeyCode : int {
    KeyUnknown = 0,
    KeyBackspace = 8,
    KeyTab = 9,
    KeyEnter = 13,
    KeyEscape = 27,
    KeyDelete = 127,
    KeyUp = 273,
    KeyDown = 274,
    KeyRight = 275,
    KeyLeft = 276,
    KeyInsert = 277,
    KeyHome = 278,
    KeyEnd = 279,
    KeyPageUp = 280,
    KeyPageDown = 281,
    KeyF1 = 282,
    KeyF5 = 286,
    KeyF12 = 293,
    KeyRightShift = 303,
    KeyLeftShift = 304,
    KeyRightControl = 305,
    KeyLeftControl = 306,
};

// The key code for a key event: the table's code for special keys, otherwise the character the key
// produces under the current layout (letters follow Shift and Caps Lock; a character beyond the
// 16-bit range gives its first UTF-16 unit), and 0 when the key produces no character.
int translateKey(const SDL_Keysym& key);

}  // namespace greyfern
