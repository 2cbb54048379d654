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

bool SdlDisplaySize(int32_t* width, int32_t* height) {
    SDL_Rect bounds{};
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetNumVideoDisplays() < 1 ||
        SDL_GetDisplayBounds(0, &bounds) != 0)
        return false;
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
