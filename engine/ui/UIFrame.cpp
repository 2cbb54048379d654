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
    for (auto& [layer, list] : drawLists_) list.clear();
    layersPresent_.clear();
    walkLayer_ = {};
    walkLayers_.clear();

    busy_ = true;
    for (Component* screen = root_->GetFirstChild(); screen; screen = screen->GetNextSibling()) {
        screen->effectiveDrawn_ = screen->drawn_;
        UpdateComponent(dt, screen, screen->GetLayer());
    }
    // Runs with the walk's busy flag still set, so deletions asked for wait.
    RunQueuedCommandLists();
    busy_ = false;

    for (Component* screen = root_->GetFirstChild(); screen; screen = screen->GetNextSibling())
        PostUpdateComponent(screen);
    ProcessReparentQueue();
    ProcessDeletionQueue();
    ProcessScreenRemovals();
    previousPointerPosition_ = pointerPosition_;
}

void UIManager::UpdateComponent(float dt, Component* c, int32_t inheritedLayer) {
    // The walk reads the values the component keeps of its own properties:
    // a clean tree costs few cache lines per component.
    if (c->pendingDeletion_ || !c->IsActiveInWalk()) return;
    int32_t layer = c->GetWalkLayer();
    if (layer < 0) layer = inheritedLayer;
    c->effectiveLayer_ = layer;
    const bool visual = c->visual_;
    // Neighbours in the tree mostly share a layer: its entries are looked up
    // once per run of them, not once per component.
    if (visual && (walkLayer_.list == nullptr || walkLayer_.layer != layer)) {
        walkLayer_.layer = layer;
        walkLayer_.list = MarkWalkLayer(layer);
    }
    c->UpdateEffectiveMasks();
    if (updateMask_ & static_cast<uint32_t>(c->effectiveUpdateMask_)) {
        ++frameCounters_.componentsUpdated;
        if (c->HasPendingUpdateEvents()) c->RunPendingUpdateEvents();
        if (c->HasAnimations() && (updateMask_ & static_cast<uint32_t>(c->effectiveAnimationUpdateMask_)))
            c->UpdateAnimations(dt, 0);
        c->UpdateLayout(dt);
    }
    if (visual && (!c->CullsInvisible() || c->effectiveDrawn_)) {
        // The component's own update events may have run a walk of their own.
        if (walkLayer_.list == nullptr || walkLayer_.layer != layer) {
            walkLayer_.layer = layer;
            walkLayer_.list = &drawLists_[layer];
        }
        walkLayer_.list->push_back(c);
    }
    for (Component* child = c->firstChild_; child; child = child->nextSibling_) {
        // The next sibling's lines load while this child's subtree is walked.
        if (Component* next = child->nextSibling_) next->PrefetchForWalk();
        child->effectiveDrawn_ = c->effectiveDrawn_ && child->drawn_;
        UpdateComponent(dt, child, c->effectiveLayer_);
    }
}

std::vector<Component*>* UIManager::MarkWalkLayer(int32_t layer) {
    for (const auto& [seen, list] : walkLayers_)
        if (seen == layer) return list;
    layersPresent_[layer] = 1;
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
    if (batchSwitch == 1) batch.Begin();
    FontOverrideScope fontScope;
    MatrixStack& matrices = MatrixStack::GetInstance();
    float savedView[16], savedWorld[16];
    int savedBatchLayer = batch.GetCurrentLayer();
    if (!skipCamera) {
        std::copy_n(matrices.Current(MatrixStack::kView), 16, savedView);
        std::copy_n(matrices.Current(MatrixStack::kWorld), 16, savedWorld);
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
