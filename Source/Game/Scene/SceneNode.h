// The game's own 2D scene graph: nodes with a transform, colour, opacity and
// z-ordered children. Actions change nodes only through the virtual
// accessors, so that a subclass can redirect them (the component adapter).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "engine/core/math/Vector.h"
#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"

namespace Tunemoor {

class Action;

struct TouchPoint {
    Gantry::Vector2 position;
    Gantry::Vector2 movement;
};
using TouchList = std::vector<TouchPoint>;

class SceneNodeBase {
public:
    virtual ~SceneNodeBase() = default;
};

// Aligned to a cache line, so that the fields a frame touches share one.
class alignas(64) SceneNode : public virtual Gantry::RefCountedBase, public SceneNodeBase {
    // Writes the fields of a node whose class keeps the accessors below as
    // they are here (see StepRecord::Load).
    friend struct StepRecord;

public:
    // transformFlags: the child takes over its parent's scale.
    static constexpr uint8_t kInheritParentScale = 4;
    static constexpr uint8_t kDefaultTransformFlags = 15;
    static constexpr int32_t kNoTag = -1;

    SceneNode();
    ~SceneNode() override;
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    // Nodes come from slabs of their own, so that the nodes of a scene built
    // in one go lie in order and a frame's pass over them reads memory in
    // order.
    static void* operator new(size_t size, std::align_val_t alignment);
    static void operator delete(void* block, size_t size, std::align_val_t alignment) noexcept;

    // Input hooks, called by whoever feeds touches to a scene root.
    virtual bool OnPointerPressed(const TouchList&) { return false; }
    virtual void OnPointerOver(const TouchList&) {}
    virtual void OnPointerReleased(const TouchList&) {}
    virtual void OnPointerMoved(const TouchList&) {}
    virtual void OnPointerCancelled() {}

    virtual void OnEnter();
    virtual void OnExit();
    virtual void Update(float dt);
    virtual void DrawContent() {}
    virtual void Draw();
    virtual void DrawDebugMarker();
    virtual void DrawDebug();

    virtual float GetScale() const { return scaleX_; }
    virtual void SetScale(float scale) { scaleX_ = scaleY_ = scale; }
    virtual float GetScaleX() const { return scaleX_; }
    virtual void SetScaleX(float scale) { scaleX_ = scale; }
    virtual float GetScaleY() const { return scaleY_; }
    virtual void SetScaleY(float scale) { scaleY_ = scale; }
    virtual Gantry::Vector2 GetPosition() const { return position_; }
    virtual void SetPosition(const Gantry::Vector2& position) { position_ = position; }
    virtual void SetVisible(bool visible) { visible_ = visible; }
    virtual uint8_t GetOpacity() const { return opacity_; }
    virtual void SetOpacity(uint8_t opacity) { opacity_ = opacity; }
    virtual float GetRotation() const { return rotation_; }
    virtual void SetRotation(float degrees) { rotation_ = degrees; }
    virtual Action* RunAction(Action* action);
    virtual int32_t QueryReserved() const { return 0; }
    virtual void SetAnimationTime(float) {}
    virtual float GetAnimationTime() const { return 0.0f; }

    void AddChild(SceneNode* child, int32_t z = 0, int32_t tag = kNoTag);
    // cleanup true also stops the actions of the child and its descendants.
    void RemoveChild(SceneNode* child, bool cleanup);
    void RemoveAllChildren(bool cleanup);
    void ReorderChild(SceneNode* child, int32_t z);
    SceneNode* GetChildByTag(int32_t tag) const;

    Action* RunActionWithTag(Action* action, int32_t tag);
    void StopAllActions();
    void StopAllActionsRecursive();
    void StopActionByTag(int32_t tag);
    Action* GetActionByTag(int32_t tag);
    void PauseActions();
    void ResumeActions();

    // Rebuilds worldMatrix from the parent's (run at the start of a draw).
    void UpdateTransform();

    int32_t GetZ() const { return z_; }
    bool IsVisible() const { return visible_; }
    bool IsRunning() const { return running_; }
    SceneNode* GetParent() const { return parent_; }
    // Only the link: the parent's child list is untouched. Lets a node be
    // drawn elsewhere for a moment (the UI's game-layer sprite) and put back.
    void SetParentLink(SceneNode* parent) { parent_ = parent; }
    const std::vector<Gantry::SmartPtr<SceneNode>>& GetChildren() const { return children_; }
    int32_t GetTag() const { return tag_; }
    void SetTag(int32_t tag) { tag_ = tag; }
    const Gantry::Vector2& GetAnchor() const { return anchor_; }
    void SetAnchor(const Gantry::Vector2& anchor) { anchor_ = anchor; }
    const float* GetContentRect() const { return contentRect_; }
    void SetContentRect(float minX, float minY, float maxX, float maxY);
    const float* GetWorldMatrix() const { return worldMatrix_; }
    const uint8_t* GetColour() const { return colour_; }
    uint8_t* GetColourBytes() { return colour_; }
    void SetColour(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t alpha);
    uint8_t GetTransformFlags() const { return transformFlags_; }
    void SetTransformFlags(uint8_t flags) { transformFlags_ = flags; }
    bool GetShowDebugOutline() const { return showDebugOutline_; }
    void SetShowDebugOutline(bool show) { showDebugOutline_ = show; }

protected:
    // What every frame reads or writes (the actions' steps, the update walk)
    // comes first, in the cache line of the vtable pointer: a frame over
    // thousands of nodes then loads one line per node.
    Gantry::Vector2 position_{0.0f, 0.0f};
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    std::vector<Gantry::SmartPtr<SceneNode>> children_;
    float rotation_ = 0.0f;
    uint8_t opacity_ = 255;
    bool visible_ = true;
    bool running_ = false;
    // A subclass has work of its own in Update (a sprite's playing
    // animation); it keeps this set while it has (SetUpdatesItself), so that
    // its Update need not reach further into the object to find out.
    bool updatesItself_ = false;
    // Whether the node's class keeps the base Update (resolved on first use,
    // once the object is fully built).
    enum class UpdateClass : uint8_t { Unknown, Base, Own };
    mutable UpdateClass updateClass_ = UpdateClass::Unknown;
    SceneNode* parent_ = nullptr;
    // The update walk found no child with work at this change count: the
    // walk is skipped until something changes.
    uint64_t idleAt_ = 0;

    int32_t z_ = 0;
    float contentRect_[4] = {0, 0, 0, 0};
    Gantry::Vector2 anchor_{0.5f, 0.5f};
    // While Update or Draw walks the children, a child removed from the list
    // waits here until the walk ends, so the walk never meets a freed node.
    int32_t walking_ = 0;
    std::vector<Gantry::SmartPtr<SceneNode>> removedWhileWalking_;
    float worldMatrix_[16];
    uint8_t colour_[4] = {255, 255, 255, 255};
    int32_t tag_ = kNoTag;
    bool showDebugOutline_ = false;
    uint8_t transformFlags_ = kDefaultTransformFlags;

    void SetUpdatesItself(bool updatesItself);
    // Anything that may give a node update work it did not have (a child
    // list changed, an animation set) moves the scene's change count on, so
    // that every walk looks at its children again.
    static void NoteUpdateWorkChanged();

private:
    // Its Update does nothing this frame: a class that keeps the base
    // Update, no animation of its own, and no children or only idle ones.
    bool IsIdle() const;
    void InsertByZ(SceneNode* child, int32_t z);
    // Drops the child from the list, keeping it alive while a walk runs.
    void Detach(std::vector<Gantry::SmartPtr<SceneNode>>::iterator it);
    // Calls visit on each child present at the start, in order; a child
    // added meanwhile waits for the next walk.
    template <typename Visit>
    void WalkChildren(Visit visit);
};

}  // namespace Tunemoor
