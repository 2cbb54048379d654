// The parts the binary plugs into the game object today: a UI start-up for
// the sample screens (design 960 x 640, SKU "~iPhone", the widget library's
// component types and the game's). Everything else keeps GameParts' empty
// defaults until its own part is built.
#pragma once

#include "Source/App/GameParts.h"

class StartupParts : public GameParts {
public:
    void InitGameUI() override;
};
