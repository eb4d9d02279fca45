#include "app/KeyCodes.h"

namespace greyfern {

namespace {

int specialKey(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_PAGEUP: return KeyPageUp;
        case SDLK_PAGEDOWN: return KeyPageDown;
        case SDLK_END: return KeyEnd;
        case SDLK_HOME: return KeyHome;
        case SDLK_LEFT: return KeyLeft;
        case SDLK_UP: return KeyUp;
        case SDLK_RIGHT: return KeyRight;
        case SDLK_DOWN: return KeyDown;
        case SDLK_INSERT: return KeyInsert;
        case SDLK_DELETE: return KeyDelete;
        case SDLK_LSHIFT: return KeyLeftShift;
        case SDLK_RSHIFT: return KeyRightShift;
        case SDLK_LCTRL: return KeyLeftControl;
        case SDLK_RCTRL: return KeyRightControl;
        default: break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return KeyF1 + static_cast<int>(sym - SDLK_F1);
    return -1;
}

// Keypad keys produce their character only while Num Lock is on, as on a desktop keyboard.
int keypadCharacter(SDL_Keycode sym, Uint16 mod) {
    if (sym == SDLK_KP_ENTER) return KeyEnter;
    if (sym == SDLK_KP_DIVIDE) return '/';
    if (sym == SDLK_KP_MULTIPLY) return '*';
    if (sym == SDLK_KP_MINUS) return '-';
    if (sym == SDLK_KP_PLUS) return '+';
    if (!(mod & KMOD_NUM)) return -1;
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return '1' + static_cast<int>(sym - SDLK_KP_1);
    if (sym == SDLK_KP_0) return '0';
    if (sym == SDLK_KP_PERIOD) return '.';
    return -1;
}

}  // namespace

int translateKey(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    if (int code = specialKey(sym); code >= 0) return code;
    if (int code = keypadCharacter(sym, key.mod); code >= 0) return code;
    // Keys without a character carry the scancode mask in their SDL code.
    if (sym <= 0 || (sym & SDLK_SCANCODE_MASK)) return KeyUnknown;
    int character = static_cast<int>(sym);
    if (character >= 'a' && character <= 'z') {
        const bool shifted = (key.mod & KMOD_SHIFT) != 0;
        const bool capsLock = (key.mod & KMOD_CAPS) != 0;
        if (shifted != capsLock) character -= 'a' - 'A';
    }
    // Code points beyond the basic plane arrive as their leading surrogate, the first UTF-16 unit.
    if (character > 0xFFFF) character = 0xD800 + ((character - 0x10000) >> 10);
    return character;
}

}  // namespace greyfern
