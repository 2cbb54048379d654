/*
 * Maintains the tree of open controllers. PushChild builds a child if needed, links it under this
 * controller and opens it; Close unlinks it, and FinishClose later reports the end to the parent
 * it had. The links are raw pointers and own nothing. Each opening and closing moves the
 * generation on, which makes older ControllerCallGuards stale.
 */
#include "Source/Game/UI/UIController.h"

#include <algorithm>

#include "Source/Game/AnalyticsReporter.h"

namespace Tunemoor {

namespace {
constexpr const char* kActiveControllerBreadcrumb = "active_ui_controller";
}  // namespace

void UIController::EnsureBuilt() {
    if (built_) return;
    Build();
    built_ = true;
}

int UIController::PushChild(UIController* child) {
    if (child == nullptr) return 0;
    if (!child->built_) {
        child->Build();
        child->built_ = true;
    }
    // A child that is already open is left where it is, without hooks or a second entry in the
    // list.
    if (child->open_) return 1;
    OnChildOpening(child);
    ++child->openingGeneration_;
    child->parent_ = this;
    child->open_ = true;
    children_.push_back(child);
    AnalyticsReporter::GetInstance().SetBreadcrumb(kActiveControllerBreadcrumb,
                                                   static_cast<int32_t>(child->screenIdCode_));
    closing_ = false;
    return child->OnOpened();
}

bool UIController::Close() {
    if (UIController* parent = parent_) {
        // The hook runs while the child is still linked, so the parent can still find it in its
        // list.
        parent->OnChildClosing(this);
        std::erase(parent->children_, this);
        previousParent_ = parent;
        parent_ = nullptr;
    }
    closing_ = true;
    open_ = false;
    // A controller first opened at generation 1 moves to 2 here, so calls guarded during that
    // opening are dropped.
    ++openingGeneration_;
    const std::vector<UIController*> children = children_;
    for (UIController* child : children) child->OnParentClosed();
    return true;
}

bool UIController::FinishClose() {
    if (UIController* previous = previousParent_) {
        previous->OnChildClosed(this);
        previousParent_ = nullptr;
    }
    open_ = false;
    return false;
}

void UIController::Update(float dt) {
    // A child may close during its own update and leave the list.
    const std::vector<UIController*> children = children_;
    for (UIController* child : children) child->Update(dt);
}

void UIController::CloseAllChildren() {
    // Works on a copy because Close erases each child from children_ during the walk.
    const std::vector<UIController*> children = children_;
    for (UIController* child : children) {
        child->CloseAllChildren();
        child->RequestClose();
    }
    children_.clear();
}

}  // namespace Tunemoor
