// The keyboard in the program's terms: Windows virtual-key codes.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include "device/sdl/keys.h"

namespace device {
namespace {

struct KeyCase {
  SDL_Keycode sym;
  SDL_Scancode scancode;
  int vk;
};

TEST(VirtualKeyTest, KeysMapToWindowsCodes) {
  const KeyCase cases[] = {
      {SDLK_a, SDL_SCANCODE_A, 65},
      {SDLK_z, SDL_SCANCODE_Z, 90},
      {SDLK_0, SDL_SCANCODE_0, 48},
      {SDLK_9, SDL_SCANCODE_9, 57},
      {SDLK_F1, SDL_SCANCODE_F1, 112},
      {SDLK_F12, SDL_SCANCODE_F12, 123},
      {SDLK_F13, SDL_SCANCODE_F13, 124},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
      {SDLK_UP, SDL_SCANCODE_UP, 38},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
      {SDLK_TAB, SDL_SCANCODE_TAB, 9},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, 45},
      {SDLK_HOME, SDL_SCANCODE_HOME, 36},
      {SDLK_END, SDL_SCANCODE_END, 35},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34},
      // Either key of a pair is the one generic code, as WM_KEYDOWN reports it.
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
      {SDLK_LALT, SDL_SCANCODE_LALT, 18},
      {SDLK_RALT, SDL_SCANCODE_RALT, 18},
      {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 20},
      {SDLK_PAUSE, SDL_SCANCODE_PAUSE, 19},
      {SDLK_LGUI, SDL_SCANCODE_LGUI, 0x5B},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, 0x69},
      {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0x6A},
      {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0x6B},
      {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0x6D},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0x6E},
      {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0x6F},
      {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
      {SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA},
      {SDLK_SLASH, SDL_SCANCODE_SLASH, 0xBF},
      {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0xDE},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(virtualKeyFor(c.sym, c.scancode), c.vk) << SDL_GetScancodeName(c.scancode);
  }
}

TEST(VirtualKeyTest, LettersFollowTheLayoutOtherKeysTheirPlace) {
  // A French layout: the key where a US keyboard has Q types A, and VK follows the letter.
  EXPECT_EQ(virtualKeyFor(SDLK_a, SDL_SCANCODE_Q), 'A');
  // A key typing a letter outside A-Z (German o-umlaut on the semicolon key) keeps its place.
  EXPECT_EQ(virtualKeyFor(0xF6, SDL_SCANCODE_SEMICOLON), 0xBA);
  EXPECT_EQ(virtualKeyFor(0xDF, SDL_SCANCODE_MINUS), 0xBD);
}

TEST(VirtualKeyTest, KeysWithoutACodeGiveNone) {
  EXPECT_EQ(virtualKeyFor(SDLK_AUDIONEXT, SDL_SCANCODE_AUDIONEXT), 0);
  EXPECT_EQ(virtualKeyFor(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), 0);
}

}  // namespace
}  // namespace device
