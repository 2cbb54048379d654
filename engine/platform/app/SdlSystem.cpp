#include "engine/platform/app/SdlSystem.h"

#include <SDL.h>

#include <cstdint>
#include <string>

#include "engine/platform/events/Dialog_Linux.h"
#include "engine/platform/os/DisplayQueries.h"
#include "engine/platform/os/PlatformHelpers.h"

namespace Gantry {
namespace {

bool SdlDisplayDpi(float* dpi) {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDisplayDPI(0, dpi, nullptr, nullptr) == 0;
}

// The screen the game fills is its window once one is open, not the monitor
// around it: a 960 x 640 window on a large monitor is laid out as a phone's
// screen, so the picture fills the window unsqueezed.
bool SdlDisplaySize(int32_t* width, int32_t* height) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w > 0 && h > 0) {
            *width = w;
            *height = h;
            return true;
        }
    }
    SDL_Rect bounds{};
    if (SDL_GetNumVideoDisplays() < 1 || SDL_GetDisplayBounds(0, &bounds) != 0) return false;
    *width = bounds.w;
    *height = bounds.h;
    return true;
}

bool OpenWithSdl(const char* url) {
    return SDL_OpenURL(url) == 0;
}

bool ShowSdlMessageBox(const Dialog& dialog, int32_t* pressed, std::string* unshown) {
    SDL_MessageBoxButtonData buttons[Dialog::kMaxButtons] = {};
    for (int32_t i = 0; i < dialog.GetButtonCount(); ++i) {
        buttons[i].buttonid = i;
        buttons[i].text = dialog.GetButtonText(i).c_str();
        if (i == dialog.GetCancelIndex()) buttons[i].flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    SDL_MessageBoxData data = {};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = SDL_GL_GetCurrentWindow();
    data.title = dialog.GetTitle().c_str();
    data.message = dialog.GetMessage().c_str();
    data.numbuttons = dialog.GetButtonCount();
    data.buttons = buttons;
    int chosen = -1;
    const int shown = SDL_ShowMessageBox(&data, &chosen);
    // Read before the shell's modal hook makes SDL calls of its own.
    *unshown = SDL_GetError();
    *pressed = chosen;
    return shown == 0;
}

const DisplayQueries kSdlDisplay = {&SdlDisplayDpi, &SdlDisplaySize};

}  // namespace

void InstallSdlSystem() {
    SetDisplayQueries(&kSdlDisplay);
    SetSystemUrlOpener(&OpenWithSdl);
    Dialog_Linux::SetSystemMessageBox(&ShowSdlMessageBox);
}

}  // namespace Gantry
