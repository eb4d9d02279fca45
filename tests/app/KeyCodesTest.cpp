/*
 * Feeds translateKey() hand-built key symbols from two tables, one of keys with fixed codes and
 * one of keys that give a character, and compares the results. No window or event queue is
 * involved.
 */
#include <gtest/gtest.h>

#include "app/KeyCodes.h"

using namespace greyfern;

namespace {

// The scancode is looked up from the key code, so both fields describe the same key.
SDL_Keysym key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Keysym keysym{};
    keysym.scancode = SDL_GetScancodeFromKey(sym);
    keysym.sym = sym;
    keysym.mod = mod;
    return keysym;
}

struct KeyCase {
    SDL_Keycode sym;
    Uint16 mod;
    int code;
};

TEST(KeyCodesTest, SpecialKeysHaveTheirFixedCodes) {
    const KeyCase cases[] = {
        {SDLK_ESCAPE, KMOD_NONE, 27},   {SDLK_DELETE, KMOD_NONE, 127},   {SDLK_RETURN, KMOD_NONE, 13},
        {SDLK_PAGEUP, KMOD_NONE, 280},  {SDLK_PAGEDOWN, KMOD_NONE, 281}, {SDLK_END, KMOD_NONE, 279},
        {SDLK_HOME, KMOD_NONE, 278},    {SDLK_LEFT, KMOD_NONE, 276},     {SDLK_UP, KMOD_NONE, 273},
        {SDLK_RIGHT, KMOD_NONE, 275},   {SDLK_DOWN, KMOD_NONE, 274},     {SDLK_INSERT, KMOD_NONE, 277},
        {SDLK_F1, KMOD_NONE, 282},      {SDLK_F5, KMOD_NONE, 286},       {SDLK_F12, KMOD_NONE, 293},
        {SDLK_LSHIFT, KMOD_LSHIFT, 304}, {SDLK_RSHIFT, KMOD_RSHIFT, 303}, {SDLK_LCTRL, KMOD_LCTRL, 306},
        {SDLK_RCTRL, KMOD_RCTRL, 305},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        EXPECT_EQ(translateKey(key(c.sym, c.mod)), c.code);
    }
}

TEST(KeyCodesTest, OtherKeysGiveTheCharacterTheyProduce) {
    // Caps lock and shift cancel each other, and keypad 5 gives a digit only with num lock. A
    // character beyond 16 bits gives its first UTF-16 unit: 0x1F600 - 0x10000 = 0xF600, whose
    // upper ten bits are 0x3D, and 0xD800 + 0x3D = 0xD83D.
    const KeyCase cases[] = {
        {SDLK_a, KMOD_NONE, 'a'},          {SDLK_a, KMOD_LSHIFT, 'A'},      {SDLK_a, KMOD_CAPS, 'A'},
        {SDLK_a, KMOD_CAPS | KMOD_RSHIFT, 'a'}, {SDLK_1, KMOD_NONE, '1'},   {SDLK_SPACE, KMOD_NONE, ' '},
        {SDLK_TAB, KMOD_NONE, 9},          {SDLK_BACKSPACE, KMOD_NONE, 8},  {SDLK_KP_ENTER, KMOD_NONE, 13},
        {SDLK_KP_5, KMOD_NUM, '5'},        {SDLK_KP_5, KMOD_NONE, 0},       {0xE9, KMOD_NONE, 0xE9},
        {0x1F600, KMOD_NONE, 0xD83D},
        // Keys that produce no character.
        {SDLK_LALT, KMOD_NONE, 0},         {SDLK_CAPSLOCK, KMOD_NONE, 0},   {SDLK_PRINTSCREEN, KMOD_NONE, 0},
    };
    for (const KeyCase& c : cases) {
        // The modifiers belong in the trace because several rows share a key.
        SCOPED_TRACE(testing::Message() << "key " << c.sym << " mod " << c.mod);
        EXPECT_EQ(translateKey(key(c.sym, c.mod)), c.code);
    }
}

}  // namespace
