#include "Source/Game/Scene/SceneNode.h"

#include <algorithm>
#include <typeinfo>

#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/RoomSpriteNode.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "engine/core/memory/BlockCache.h"
#include "engine/core/memory/SlabPool.h"
#include "engine/render/Primitives.h"
#include "engine/render/SpriteBatch.h"

namespace Tunemoor {

using Gantry::SmartPtr;

namespace {

// The children being walked, innermost walk on top. The scene is stepped and
// drawn on the main thread only. Raw pointers: a child removed during the
// walk is kept alive by its old parent until the walk ends, so a frame takes
// no reference per child.
// How many children ahead of the one visited a walk fetches.
constexpr size_t kChildPrefetchDistance = 8;

std::vector<SceneNode*>& WalkStack() {
    static std::vector<SceneNode*> stack;
    return stack;
}

// Moved on by every change that may give a node update work; starts above
// the idle mark of a new node.
uint64_t updateWorkChanges = 1;

// Never destroyed: a node may be released while other statics are torn down.
Gantry::SlabPool& NodeSlabs() {
    static auto* slabs = new Gantry::SlabPool();
    return *slabs;
}

// Under the address checker nodes come from the heap, whose quarantine still
// catches a stale pointer to a freed node.
bool NodeFromSlabs(std::align_val_t alignment) {
#if defined(GANTRY_BLOCK_CACHE_ASAN)
    (void)alignment;
    return false;
#else
    return static_cast<size_t>(alignment) <= Gantry::SlabPool::kAlignment;
#endif
}

}  // namespace

void* SceneNode::operator new(size_t size, std::align_val_t alignment) {
    if (!NodeFromSlabs(alignment)) return ::operator new(size, alignment);
    return NodeSlabs().Allocate(size);
}

void SceneNode::operator delete(void* block, size_t size, std::align_val_t alignment) noexcept {
    if (!NodeFromSlabs(alignment)) {
        ::operator delete(block, alignment);
        return;
    }
    NodeSlabs().Free(block, size);
}

void SceneNode::NoteUpdateWorkChanged() {
    ++updateWorkChanges;
}

void SceneNode::SetUpdatesItself(bool updatesItself) {
    if (updatesItself != updatesItself_) NoteUpdateWorkChanged();
    updatesItself_ = updatesItself;
}

bool SceneNode::IsIdle() const {
    if (updateClass_ == UpdateClass::Unknown) {
        // Any other class may have work of its own in Update.
        const std::type_info& type = typeid(*this);
        const bool base =
            type == typeid(SceneNode) || type == typeid(SpriteNode) || type == typeid(RoomSpriteNode);
        updateClass_ = base ? UpdateClass::Base : UpdateClass::Own;
    }
    return updateClass_ == UpdateClass::Base && !updatesItself_ &&
           (children_.empty() || idleAt_ == updateWorkChanges);
}

template <typename Visit>
void SceneNode::WalkChildren(Visit visit) {
    if (children_.empty()) return;
    // A child's step may drop the last other reference to this node; one
    // not yet owned by anything is left alone.
    SmartPtr<SceneNode> keep(GetRefCount() > 0 ? this : nullptr);
    std::vector<SceneNode*>& stack = WalkStack();
    const size_t base = stack.size();
    const size_t end = base + children_.size();
    stack.resize(end);
    for (size_t i = base; i < end; ++i) stack[i] = children_[i - base].Get();
    ++walking_;
    // By index: a nested walk may grow the stack and move it.
    for (size_t i = base; i < end; ++i) {
        // The children lie anywhere: ask for one a few places ahead.
        if (i + kChildPrefetchDistance < end) __builtin_prefetch(stack[i + kChildPrefetchDistance]);
        visit(stack[i]);
    }
    --walking_;
    stack.resize(base);
    if (walking_ == 0 && !removedWhileWalking_.empty()) {
        std::vector<SmartPtr<SceneNode>> removed;
        removed.swap(removedWhileWalking_);
    }
}

void SceneNode::Detach(std::vector<SmartPtr<SceneNode>>::iterator it) {
    if (walking_ > 0) removedWhileWalking_.push_back(*it);
    children_.erase(it);
    NoteUpdateWorkChanged();
}

SceneNode::SceneNode() {
    for (int i = 0; i < 16; ++i) worldMatrix_[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

SceneNode::~SceneNode() {
    for (auto& child : children_) {
        if (child) child->parent_ = nullptr;
    }
    children_.clear();
}

void SceneNode::SetContentRect(float minX, float minY, float maxX, float maxY) {
    contentRect_[0] = minX, contentRect_[1] = minY, contentRect_[2] = maxX, contentRect_[3] = maxY;
}

void SceneNode::SetColour(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t alpha) {
    colour_[0] = c0, colour_[1] = c1, colour_[2] = c2, colour_[3] = alpha;
}

void SceneNode::InsertByZ(SceneNode* child, int32_t z) {
    NoteUpdateWorkChanged();
    child->z_ = z;
    if (children_.empty() || z >= children_.back()->z_) {
        children_.emplace_back(child);
        return;
    }
    auto at = std::find_if(children_.begin(), children_.end(),
                           [z](const SmartPtr<SceneNode>& c) { return c->z_ > z; });
    children_.insert(at, SmartPtr<SceneNode>(child));
}

void SceneNode::AddChild(SceneNode* child, int32_t z, int32_t tag) {
    if (child == nullptr) return;
    InsertByZ(child, z);
    child->parent_ = this;
    if (tag != kNoTag) child->tag_ = tag;
    if (running_) child->OnEnter();
}

void SceneNode::RemoveChild(SceneNode* child, bool cleanup) {
    if (child == nullptr) return;
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const SmartPtr<SceneNode>& c) { return c.Get() == child; });
    if (it == children_.end()) return;
    SmartPtr<SceneNode> keep(child);
    if (running_) child->OnExit();
    if (cleanup) child->StopAllActionsRecursive();
    child->parent_ = nullptr;
    // OnExit or the actions' removal may have changed the list.
    it = std::find_if(children_.begin(), children_.end(),
                      [child](const SmartPtr<SceneNode>& c) { return c.Get() == child; });
    if (it != children_.end()) Detach(it);
}

void SceneNode::RemoveAllChildren(bool cleanup) {
    std::vector<SmartPtr<SceneNode>> children;
    children.swap(children_);
    NoteUpdateWorkChanged();
    if (walking_ > 0)
        removedWhileWalking_.insert(removedWhileWalking_.end(), children.begin(), children.end());
    for (auto& child : children) {
        if (running_) child->OnExit();
        if (cleanup) child->StopAllActionsRecursive();
        child->parent_ = nullptr;
    }
}

void SceneNode::ReorderChild(SceneNode* child, int32_t z) {
    if (child == nullptr) return;
    SmartPtr<SceneNode> keep(child);
    std::erase_if(children_, [child](const SmartPtr<SceneNode>& c) { return c.Get() == child; });
    InsertByZ(child, z);
}

SceneNode* SceneNode::GetChildByTag(int32_t tag) const {
    for (const auto& child : children_) {
        if (child->tag_ == tag) return child.Get();
    }
    return nullptr;
}

Action* SceneNode::RunAction(Action* action) {
    // Nothing enters a scene root, so `running` is false everywhere and every
    // action must start unpaused; passing `running` itself as the paused flag
    // would pause every action of an entered node.
    ActionManager::GetInstance().AddAction(action, this, false);
    return action;
}

Action* SceneNode::RunActionWithTag(Action* action, int32_t tag) {
    if (action != nullptr) action->SetTag(tag);
    return RunAction(action);
}

void SceneNode::StopAllActions() {
    ActionManager::GetInstance().RemoveAllActionsFromTarget(this);
}

void SceneNode::StopAllActionsRecursive() {
    SmartPtr<SceneNode> keep(this);
    StopAllActions();
    std::vector<SmartPtr<SceneNode>> children = children_;
    for (auto& child : children) child->StopAllActionsRecursive();
}

void SceneNode::StopActionByTag(int32_t tag) {
    ActionManager::GetInstance().RemoveActionByTag(tag, this);
}

Action* SceneNode::GetActionByTag(int32_t tag) {
    return ActionManager::GetInstance().GetActionByTag(tag, this);
}

void SceneNode::PauseActions() {
    ActionManager::GetInstance().PauseTarget(this);
}
void SceneNode::ResumeActions() {
    ActionManager::GetInstance().ResumeTarget(this);
}

void SceneNode::OnEnter() {
    std::vector<SmartPtr<SceneNode>> children = children_;
    for (auto& child : children) child->OnEnter();
    running_ = true;
}

void SceneNode::OnExit() {
    running_ = false;
    std::vector<SmartPtr<SceneNode>> children = children_;
    for (auto& child : children) child->OnExit();
}

void SceneNode::Update(float dt) {
    // Most scenes hold many nodes that only move by their actions, which
    // the manager steps apart from this walk.
    if (children_.empty() || idleAt_ == updateWorkChanges) return;
    const uint64_t changes = updateWorkChanges;
    bool idle = true;
    WalkChildren([dt, &idle](SceneNode* child) {
        if (child->IsIdle()) return;
        idle = false;
        child->Update(dt);
    });
    // A change during the walk may have given a child work after its turn.
    if (idle && changes == updateWorkChanges) idleAt_ = changes;
}

void SceneNode::UpdateTransform() {
    float m[16];
    if (parent_ != nullptr) {
        std::copy(parent_->worldMatrix_, parent_->worldMatrix_ + 16, m);
    } else {
        for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    if ((transformFlags_ & kInheritParentScale) == 0) {
        m[0] = 1.0f;
        m[5] = 1.0f;
    }
    for (int r = 0; r < 4; ++r) m[12 + r] += position_.x * m[r] + position_.y * m[4 + r];
    for (int r = 0; r < 4; ++r) {
        m[r] *= scaleX_;
        m[4 + r] *= scaleY_;
    }
    std::copy(m, m + 16, worldMatrix_);
}

void SceneNode::Draw() {
    if (!visible_) return;
    UpdateTransform();
    // Children below z 0 first, then this node, then the rest.
    bool contentDrawn = false;
    WalkChildren([this, &contentDrawn](SceneNode* child) {
        if (!contentDrawn && child->z_ >= 0) {
            DrawContent();
            contentDrawn = true;
        }
        child->Draw();
    });
    if (!contentDrawn) DrawContent();
}

void SceneNode::DrawDebugMarker() {
    const float x = position_.x, y = position_.y;
    const float a0[3] = {x - 10, y + 10, 0}, b0[3] = {x + 10, y - 10, 0};
    const float a1[3] = {x - 10, y - 10, 0}, b1[3] = {x + 10, y + 10, 0};
    Gantry::DrawDebugLine(a0, b0, nullptr, 0xFF000000u);
    Gantry::DrawDebugLine(a1, b1, nullptr, 0xFF000000u);
}

void SceneNode::DrawDebug() {
    if (!visible_) return;
    UpdateTransform();
    std::vector<SmartPtr<SceneNode>> children = children_;
    size_t i = 0;
    for (; i < children.size() && children[i]->z_ < 0; ++i) children[i]->DrawDebug();
    DrawDebugMarker();
    for (; i < children.size(); ++i) children[i]->DrawDebug();
}

}  // namespace Tunemoor
