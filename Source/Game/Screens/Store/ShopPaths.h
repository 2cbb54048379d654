// The store's component paths, shared by its source files.
#pragma once

#include <cstdint>
#include <string>

#include "Source/Game/UI/ComponentPath.h"

namespace Tunemoor::ShopPaths {

extern ComponentPath Root;
extern ComponentPath Shines;
extern ComponentPath Floating;
extern ComponentPath Clipper;
extern ComponentPath ListArea;
extern ComponentPath ItemList;
extern ComponentPath Recycling;
extern ComponentPath Scrollbar;
extern ComponentPath ItemProto;
extern ComponentPath ComingSoon;
extern ComponentPath Spinner;
extern ComponentPath BackButton;
extern ComponentPath ExitButton;
extern ComponentPath CashValue;
extern ComponentPath Filters;
extern ComponentPath Skins;

extern ComponentPath ImportRoot;
extern ComponentPath Popup;
extern ComponentPath PopupScreen;
extern ComponentPath Title;
extern ComponentPath Confirm;
extern ComponentPath IconGeneric;
extern ComponentPath IconForeground;
extern ComponentPath ItemName;
extern ComponentPath Collectibles;
extern ComponentPath CoinArea;
extern ComponentPath InspiradoArea;
extern ComponentPath DrinksArea;
extern ComponentPath ErrorDialog;
extern ComponentPath TryAgain;
extern ComponentPath Cancel;

// The category buttons and skin tabs: path, key, visit bit.
struct CategoryButton {
    ComponentPath* path;
    const char* id;
    const char* key;
    int32_t visitBit;
};
constexpr int kCategoryButtonCount = 15;
CategoryButton* GetCategoryButtons();

// Steps on a component that a damaged screen file may lack (then skipped).
void Play(ComponentPath& path, const char* animation);
void SetEnabled(ComponentPath& path, bool enabled);
void SetInput(ComponentPath& path, bool enabled);
void JumpToStart(ComponentPath& path, const char* animation);
// The "comment" text of a component, through its bindings.
std::string CommentOf(Gantry::Component* c);
bool ShopScreenLoaded();

}  // namespace Tunemoor::ShopPaths
