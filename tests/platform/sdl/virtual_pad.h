// A virtual game controller for the sdl host's pad tests: SDL's own virtual joystick whose
// buttons and axes are the game-controller ones in order, so SDL maps it as a controller.
#pragma once
#include <SDL.h>

namespace sdl_test {

// Attaches one and returns its device index (negative, with SDL_GetError, when it cannot).
inline int attach_virtual_pad() {
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "Test pad";
    return SDL_JoystickAttachVirtualEx(&desc);
}

}  // namespace sdl_test
