// The once-per-frame walk over the screens and the per-layer drawing.
#include <algorithm>

#include "engine/render/Font.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteBatch.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIMessage.h"

namespace Gantry {

namespace {

// Restores the font override scale however the walk ends.
class FontOverrideScope {
public:
    FontOverrideScope() : saved_(FontManager::GetInstance().GetOverrideScale()) {
        FontManager::GetInstance().SetOverrideScale(-1.0f);
    }
    ~FontOverrideScope() { FontManager::GetInstance().SetOverrideScale(saved_); }
    FontOverrideScope(const FontOverrideScope&) = delete;
    FontOverrideScope& operator=(const FontOverrideScope&) = delete;

private:
    float saved_;
};

// What keeps a clean component on the frame's list of work anyway.
bool NeedsUpdateNextFrame(Component* c) {
    return c->UpdatesEveryFrame() || c->HasPendingUpdateEvents() ||
           (c->HasAnimations() && c->IsAnyAnimationPlaying());
}

}  // namespace

void UIManager::Update(float dt) {
    if (!root_) return;
    UIMessageDataUpdate data(dt);
    UIMessage message;
    message.type = kUIMessageUpdate;
    message.data = &data;
    if (!BroadcastMessage(message)) return;

    frameCounters_.lastFrameDraws = frameCounters_.frameDraws;
    frameCounters_.frameDraws = 0;
    frameCounters_.componentsUpdated = 0;
    RenderDevice& device = RenderDevice::GetInstance();
    viewportSize_ = {static_cast<float>(device.GetViewportWidth()),
                     static_cast<float>(device.GetViewportHeight())};
    screenSize_ = viewportSize_;
    UpdateDebugger();
    FontOverrideScope fontScope;
    OnUpdate(dt);

    // An update run from inside another one's walk makes its own lists,
    // which the outer walk then goes on filling: neither is kept.
    const bool nested = busy_;
    if (nested) NoteTreeChanged();
    // While the tree keeps its shape the last update's draw lists, layers and
    // count stay right, and only components that asked for an update (and
    // their ways down) are visited.
    const bool keep = listsKept_ && !nested && listsGeneration_ == treeGeneration_ &&
                      listsViewport_.x == viewportSize_.x && listsViewport_.y == viewportSize_.y;
    const uint64_t generation = treeGeneration_;
    walkGeneration_ = generation;
    walkFull_ = !keep;
    if (keep) {
        frameCounters_.componentsUpdated = listsComponentsUpdated_;
    } else {
        for (auto& [layer, list] : drawLists_) list.clear();
        layersPresent_.clear();
        walkLayer_ = {};
        walkLayers_.clear();
        layerFirstIndex_.clear();
        walkIndex_ = 0;
    }

    busy_ = true;
    for (Component* screen = root_->GetFirstChild(); screen; screen = screen->GetNextSibling()) {
        if (walkFull_) {
            screen->effectiveDrawn_ = screen->drawn_;
            UpdateComponent(dt, screen, screen->GetLayer());
        } else {
            UpdateDirtyComponent(dt, screen, false);
        }
    }
    if (nested) {
        listsKept_ = false;
    } else if (!keep) {
        // A change during the walk leaves the generation behind: the next
        // update makes the lists again.
        listsKept_ = true;
        listsGeneration_ = generation;
        listsViewport_ = viewportSize_;
        listsComponentsUpdated_ = frameCounters_.componentsUpdated;
    }
    // Runs with the walk's busy flag still set, so deletions asked for wait.
    RunQueuedCommandLists();
    busy_ = false;

    // Only classes that update every frame have a PostUpdate of their own.
    const bool postAll = walkFull_ || treeGeneration_ != generation;
    for (Component* screen = root_->GetFirstChild(); screen; screen = screen->GetNextSibling()) {
        if (postAll)
            PostUpdateComponent(screen);
        else
            PostUpdateDirtyComponent(screen);
    }
    ProcessReparentQueue();
    ProcessDeletionQueue();
    ProcessScreenRemovals();
    previousPointerPosition_ = pointerPosition_;
}

void UIManager::UpdateComponent(float dt, Component* c, int32_t inheritedLayer) {
    // The walk reads the values the component keeps of its own properties:
    // a clean tree costs few cache lines per component.
    if (c->pendingDeletion_ || !c->IsActiveInWalk()) return;
    c->walkIndex_ = walkIndex_++;
    c->updateDirty_ = c->subtreeDirty_ = false;
    int32_t layer = c->GetWalkLayer();
    if (layer < 0) layer = inheritedLayer;
    c->effectiveLayer_ = layer;
    const bool visual = c->visual_;
    // Neighbours in the tree mostly share a layer: its entries are looked up
    // once per run of them, not once per component.
    if (visual && (walkLayer_.list == nullptr || walkLayer_.layer != layer)) {
        walkLayer_.layer = layer;
        walkLayer_.list = MarkWalkLayer(layer, c->walkIndex_);
    }
    c->UpdateEffectiveMasks();
    if (updateMask_ & static_cast<uint32_t>(c->effectiveUpdateMask_)) {
        ++frameCounters_.componentsUpdated;
        if (c->HasPendingUpdateEvents()) c->RunPendingUpdateEvents();
        if (c->HasAnimations() && (updateMask_ & static_cast<uint32_t>(c->effectiveAnimationUpdateMask_)))
            c->UpdateAnimations(dt, 0);
        c->UpdateLayout(dt);
    }
    c->walkCount_ = frameCounters_.componentsUpdated;
    if (NeedsUpdateNextFrame(c)) c->updateDirty_ = true;
    if (visual && (!c->CullsInvisible() || c->effectiveDrawn_)) {
        // The component's own update events may have run a walk of their own.
        if (walkLayer_.list == nullptr || walkLayer_.layer != layer) {
            walkLayer_.layer = layer;
            walkLayer_.list = &drawLists_[layer];
        }
        walkLayer_.list->push_back(c);
    }
    if (c->firstChild_) TakeChildrenChange(c);
    for (Component* child = c->firstChild_; child; child = child->nextSibling_) {
        // The next sibling's lines load while this child's subtree is walked.
        if (Component* next = child->nextSibling_) next->PrefetchForWalk();
        child->effectiveDrawn_ = c->effectiveDrawn_ && child->drawn_;
        UpdateComponent(dt, child, c->effectiveLayer_);
    }
    if ((c->updateDirty_ || c->subtreeDirty_) && c->parent_) c->parent_->subtreeDirty_ = true;
}

void UIManager::UpdateDirtyComponent(float dt, Component* c, bool forced) {
    if (!forced && !c->updateDirty_ && !c->subtreeDirty_) return;
    if (c->pendingDeletion_ || !c->IsActiveInWalk()) return;
    // Cleared first: what the update itself asks for is kept for next frame.
    const bool self = forced || c->updateDirty_;
    c->updateDirty_ = c->subtreeDirty_ = false;
    if (self && (updateMask_ & static_cast<uint32_t>(c->effectiveUpdateMask_))) {
        if (c->HasPendingUpdateEvents()) c->RunPendingUpdateEvents();
        if (c->HasAnimations() && (updateMask_ & static_cast<uint32_t>(c->effectiveAnimationUpdateMask_)))
            c->UpdateAnimations(dt, 0);
        c->UpdateLayout(dt);
    }
    if (NeedsUpdateNextFrame(c)) c->updateDirty_ = true;
    if (!walkFull_ && treeGeneration_ != walkGeneration_) SwitchWalkToFull(c);
    // Children compare their parent's generations and colour with what they
    // saw: when one moved, every child has its update.
    const bool forceChildren = c->firstChild_ && TakeChildrenChange(c);
    for (Component* child = c->firstChild_; child; child = child->nextSibling_) {
        if (walkFull_) {
            child->effectiveDrawn_ = c->effectiveDrawn_ && child->drawn_;
            UpdateComponent(dt, child, c->effectiveLayer_);
        } else {
            UpdateDirtyComponent(dt, child, forceChildren);
        }
    }
    if ((c->updateDirty_ || c->subtreeDirty_) && c->parent_) c->parent_->subtreeDirty_ = true;
}

bool UIManager::TakeChildrenChange(Component* c) {
    const uint32_t colour = c->GetWorldColour().GetPacked();
    const bool changed = c->layoutGeneration_ == 1 || c->transformGeneration_ == 1 ||
                         c->layoutGeneration_ != c->childrenSeenLayoutGeneration_ ||
                         c->transformGeneration_ != c->childrenSeenTransformGeneration_ ||
                         colour != c->childrenSeenColour_;
    c->childrenSeenLayoutGeneration_ = c->layoutGeneration_;
    c->childrenSeenTransformGeneration_ = c->transformGeneration_;
    c->childrenSeenColour_ = colour;
    return changed;
}

void UIManager::SwitchWalkToFull(Component* c) {
    walkFull_ = true;
    // The kept lists are in walk order; a full walk would have listed just
    // their part up to this component by now.
    const uint32_t last = c->walkIndex_;
    for (auto& [layer, list] : drawLists_)
        while (!list.empty() && list.back()->walkIndex_ > last) list.pop_back();
    layersPresent_.clear();
    walkLayers_.clear();
    walkLayer_ = {};
    size_t kept = 0;
    for (const auto& [layer, first] : layerFirstIndex_) {
        if (first > last) continue;
        layersPresent_[layer] = 1;
        walkLayers_.emplace_back(layer, &drawLists_[layer]);
        layerFirstIndex_[kept++] = {layer, first};
    }
    layerFirstIndex_.resize(kept);
    frameCounters_.componentsUpdated = c->walkCount_;
    walkIndex_ = last + 1;
}

std::vector<Component*>* UIManager::MarkWalkLayer(int32_t layer, uint32_t index) {
    for (const auto& [seen, list] : walkLayers_)
        if (seen == layer) return list;
    layersPresent_[layer] = 1;
    layerFirstIndex_.emplace_back(layer, index);
    std::vector<Component*>* list = &drawLists_[layer];
    walkLayers_.emplace_back(layer, list);
    return list;
}

void UIManager::PostUpdateComponent(Component* c) {
    if (!c->IsActiveInWalk()) return;
    c->PostUpdate();
    for (Component* child = c->firstChild_; child; child = child->nextSibling_) {
        if (Component* next = child->nextSibling_) next->PrefetchForWalk();
        PostUpdateComponent(child);
    }
}

void UIManager::PostUpdateDirtyComponent(Component* c) {
    if (!c->IsActiveInWalk()) return;
    if (c->UpdatesEveryFrame()) c->PostUpdate();
    // A component that updates every frame keeps its way down marked.
    for (Component* child = c->firstChild_; child; child = child->nextSibling_)
        if (child->updateDirty_ || child->subtreeDirty_) PostUpdateDirtyComponent(child);
}

void UIManager::ReparentPending(Component* c) {
    Component* parent = c->GetParent();
    if (parent) parent->AddChild(c, -1);
}

void UIManager::DrawComponent(Component* c) {
    if (c->IsActiveInWalk()) c->Draw();
}

const std::vector<Component*>* UIManager::GetDrawList(int32_t layer) const {
    auto it = drawLists_.find(layer);
    return it == drawLists_.end() ? nullptr : &it->second;
}

void UIManager::Draw(int32_t layer, int32_t batchParameter, int32_t batchSwitch, int32_t skipCamera) {
    if (!root_) return;
    if (layer != kOverlayLayer && !layersPresent_.count(layer)) return;
    UIMessageDataDraw data(layer);
    UIMessage message;
    message.type = kUIMessageDraw;
    message.data = &data;
    if (!BroadcastMessage(message)) return;
    std::vector<Component*>* list = nullptr;
    if (layer != kOverlayLayer) {
        auto it = drawLists_.find(layer);
        if (it == drawLists_.end() || it->second.empty()) return;
        list = &it->second;
        ++frameCounters_.frameDraws;
        frameCounters_.highestLayerDrawn = std::max(frameCounters_.highestLayerDrawn, layer);
    }

    SpriteBatch& batch = SpriteBatch::GetInstance();
    FontManager& fonts = FontManager::GetInstance();
    const float savedFontScale = fonts.GetOverrideScale();
    if (batchSwitch == 1) batch.Begin();
    MatrixStack& matrices = MatrixStack::GetInstance();
    float savedView[16], savedWorld[16];
    int savedBatchLayer = batch.GetCurrentLayer();
    if (!skipCamera) {
        std::copy_n(matrices.Current(MatrixStack::kView), 16, savedView);
        std::copy_n(matrices.Current(MatrixStack::kWorld), 16, savedWorld);
        fonts.SetOverrideScale(-1.0f);
        Matrix4 view, projection;
        GetCameraMatrices(view, projection);
        Matrix4 transform = Matrix4::Multiply(view, projection);
        int uiLayer = static_cast<int>(settings_.spriteBatchLayer);
        if (uiLayer < batch.GetLayerCount()) {
            batch.SetLayerTransform(uiLayer, transform.m);
            batch.SetCurrentLayer(uiLayer);
        }
        matrices.SetCurrent(MatrixStack::kView, view.m);
        matrices.ResetWorld();
    }

    busy_ = true;
    if (list) {
        // A draw may append to the list through a component made visible; index it.
        for (size_t i = 0; i < list->size(); ++i) {
            if (i + 2 < list->size()) (*list)[i + 2]->PrefetchForWalk();
            DrawComponent((*list)[i]);
        }
    } else {
        OnDrawOverlay();
    }
    busy_ = false;

    fonts.SetOverrideScale(savedFontScale);
    if (batchSwitch == 1) batch.Flush(batchParameter, nullptr);
    if (!skipCamera) {
        matrices.SetCurrent(MatrixStack::kView, savedView);
        matrices.SetCurrent(MatrixStack::kWorld, savedWorld);
        batch.SetCurrentLayer(savedBatchLayer);
    }
}

void UIManager::GetCameraMatrices(Matrix4& view, Matrix4& projection) const {
    LookAtMatrix lookAt;
    BuildLookAtMatrix({0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, &lookAt);
    ExpandLookAtMatrix(lookAt, view.m);
    view.m[3] = view.m[7] = view.m[11] = 0.0f;
    view.m[15] = 1.0f;
    view.kind = kMatrixGeneral;
    float w = viewportSize_.x, h = viewportSize_.y;
    const float values[16] = {2.0f / w,     0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, 0.000999001f, 0, -1, 1,
                              0.000999001f, 1};
    std::copy_n(values, 16, projection.m);
    projection.kind = kMatrixGeneral;
}

}  // namespace Gantry
