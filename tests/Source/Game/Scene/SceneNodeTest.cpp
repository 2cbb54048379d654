/*
 * Checks the scene tree: the order of children and drawing, world matrices, parent links, actions
 * run on nodes, label opacity, and which nodes an update steps or skips. Most tests build a small
 * tree under a counted root, whose children live by the tree's references, then draw or update it
 * and compare the names logged in one shared list. Actions advance only through the single
 * ActionManager, apart from the tree's own Update, so tests that need both must step both.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/LabelNode.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Scene/SpriteNode.h"

namespace Tunemoor {

using Gantry::SmartPtr;

namespace {

// Filled by DrawContent and, in the nodes further down, by Update as well. A test that logs twice
// has to clear it in between.
std::vector<std::string> g_drawn;

class NamedNode : public SceneNode {
public:
    explicit NamedNode(std::string name) : name_(std::move(name)) {}
    void DrawContent() override { g_drawn.push_back(name_); }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

class SceneNodeTest : public ::testing::Test {
protected:
    void SetUp() override { g_drawn.clear(); }
    // The manager outlives the test, so actions left in it would carry over into the next one.
    void TearDown() override { ActionManager::GetInstance().Reset(); }
};

std::vector<std::string> ChildNames(const SceneNode& node) {
    std::vector<std::string> names;
    // The cast is unchecked: every child of the given node must be a NamedNode. The node itself
    // may be of another class.
    for (const auto& c : node.GetChildren()) names.push_back(static_cast<NamedNode*>(c.Get())->Name());
    return names;
}

TEST_F(SceneNodeTest, ChildrenKeepZOrderAndInsertionOrderWithinZ) {
    SmartPtr<SceneNode> root(new SceneNode());
    const int zs[] = {0, 5, 0, -1};
    const char* names[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) root->AddChild(new NamedNode(names[i]), zs[i]);
    // By z: d at -1, then a and c at 0 in the order they were added, then b at 5.
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"d", "a", "c", "b"}));

    // Reordering to the same z moves the child behind its equals.
    root->ReorderChild(root->GetChildren()[1].Get(), 0);
    // The child at index 1 was a; it now stands after c, the other child at z 0, and still before
    // b at 5.
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"d", "c", "a", "b"}));
    EXPECT_EQ(root->GetChildren()[2]->GetParent(), root.Get());
}

TEST_F(SceneNodeTest, DrawsNegativeZBeforeOwnContentAndSkipsInvisibleSubtrees) {
    SmartPtr<NamedNode> root(new NamedNode("self"));
    const int zs[] = {3, -1, 0, -2};
    const char* names[] = {"z3", "z-1", "z0", "z-2"};
    for (int i = 0; i < 4; ++i) root->AddChild(new NamedNode(names[i]), zs[i]);
    NamedNode* hidden = new NamedNode("hidden");
    hidden->AddChild(new NamedNode("under-hidden"));
    hidden->SetVisible(false);
    root->AddChild(hidden, 1);
    root->Draw();
    // The hidden node at z 1 would come between z0 and z3. Neither it nor its visible child is
    // logged.
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"z-2", "z-1", "self", "z0", "z3"}));
}

TEST_F(SceneNodeTest, ChildInheritsParentScaleOnlyWithFlagBit4) {
    SmartPtr<SceneNode> root(new SceneNode());
    root->SetPosition({100, 50});
    root->SetScale(2.0f);
    SceneNode* child = new SceneNode();
    child->SetPosition({10, 20});
    root->AddChild(child);
    root->Draw();
    // Points into the node's own matrix, so the checks after the second Draw read the new values
    // through the same pointer.
    const float* m = child->GetWorldMatrix();
    EXPECT_FLOAT_EQ(m[0], 2.0f);
    // The parent's scale applies to the child's offset too: 100 + 2 * 10 = 120, and 50 + 2 * 20 =
    // 90 for y.
    EXPECT_FLOAT_EQ(m[12], 120.0f);
    EXPECT_FLOAT_EQ(m[13], 90.0f);

    // Clears this one bit and keeps the other defaults, so the parent's position still counts.
    child->SetTransformFlags(SceneNode::kDefaultTransformFlags & ~SceneNode::kInheritParentScale);
    root->Draw();
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    EXPECT_FLOAT_EQ(m[5], 1.0f);
    // Now the offset is added unscaled: 100 + 10 = 110 and 50 + 20 = 70.
    EXPECT_FLOAT_EQ(m[12], 110.0f);
    EXPECT_FLOAT_EQ(m[13], 70.0f);
}

TEST_F(SceneNodeTest, RemoveChildWithCleanupStopsTheSubtreesActions) {
    for (bool cleanup : {false, true}) {
        ActionManager& manager = ActionManager::GetInstance();
        SmartPtr<SceneNode> root(new SceneNode());
        // Held here as well, because the parent gives up its reference on removal and the node is
        // examined afterwards.
        SmartPtr<SceneNode> child(new SceneNode());
        SceneNode* grandchild = new SceneNode();
        child->AddChild(grandchild);
        root->AddChild(child.Get());
        child->RunAction(DelayTime::Create(5));
        grandchild->RunAction(DelayTime::Create(5));
        root->RemoveChild(child.Get(), cleanup);
        EXPECT_EQ(child->GetParent(), nullptr);
        EXPECT_TRUE(root->GetChildren().empty());
        // Without cleanup the child and grandchild each keep their one action; with it both lose
        // theirs, though only the child was named.
        const size_t expected = cleanup ? 0u : 1u;
        EXPECT_EQ(manager.GetActionCount(child.Get()), expected) << cleanup;
        EXPECT_EQ(manager.GetActionCount(grandchild), expected) << cleanup;
        manager.Reset();
    }
}

TEST_F(SceneNodeTest, RunActionOnAnEnteredNodeIsNotPaused) {
    SmartPtr<SceneNode> root(new SceneNode());
    // The root is entered before the child is added, so adding the child must enter it too.
    root->OnEnter();
    SceneNode* child = new SceneNode();
    root->AddChild(child);
    ASSERT_TRUE(child->IsRunning());
    child->RunAction(MoveTo::Create(1.0f, {10, 0}));
    ActionManager::GetInstance().Update(0.5f);
    ActionManager::GetInstance().Update(0.5f);
    // An action's first update only starts it and counts no time. Two updates of 0.5 therefore
    // make half of the one-second move: 5 of 10.
    EXPECT_FLOAT_EQ(child->GetPosition().x, 5.0f);
}

TEST_F(SceneNodeTest, DestroyingAParentClearsTheChildrensParent) {
    SmartPtr<SceneNode> child(new SceneNode());
    {
        SmartPtr<SceneNode> root(new SceneNode());
        root->AddChild(child.Get(), 0, 7);
        EXPECT_EQ(root->GetChildByTag(7), child.Get());
        EXPECT_EQ(root->GetChildByTag(8), nullptr);
    }
    // The child outlives its parent through the reference held here, so its parent pointer must be
    // cleared or it would dangle.
    EXPECT_EQ(child->GetParent(), nullptr);
}

}  // namespace

namespace {

TEST(LabelNodeTest, AlphaTakesOwnAndParentOpacity) {
    struct {
        uint8_t colourAlpha, own, parent;
        int expected;
    } cases[] = {{255, 255, 128, 128}, {255, 128, 128, 64}, {128, 255, 255, 128}, {255, 0, 255, 0}};
    for (auto c : cases) {
        SmartPtr<SceneNode> parent(new SceneNode());
        LabelNode* label = new LabelNode();
        parent->AddChild(label);
        label->SetColour(1, 2, 3, c.colourAlpha);
        label->SetOpacity(c.own);
        parent->SetOpacity(c.parent);
        // The three values multiply as fractions of 255: with 255, 128 and 128 the result is 128 *
        // 128 / 255, which is 64 after dropping the fraction.
        EXPECT_EQ(label->ComputeAlpha(), c.expected);
        label->Draw();  // without Init there is nothing to draw
    }
}

}  // namespace

namespace {

// On its first update, removes the given nodes (itself among them) from
// their parent, which holds their last reference.
class RemovingNode : public NamedNode {
public:
    using NamedNode::NamedNode;
    void Update(float dt) override {
        g_drawn.push_back(Name());
        std::vector<SceneNode*> doomed;
        // Emptying the member first means the removal happens once, and the loop runs over a local
        // list that no removal can touch.
        doomed.swap(doomed_);
        for (SceneNode* node : doomed) node->GetParent()->RemoveChild(node, true);
        // This node may just have removed itself. Going on here relies on the parent's walk still
        // holding a reference to it.
        NamedNode::Update(dt);
    }
    std::vector<SceneNode*> doomed_;
};

// Logs each step and passes it on to the base class, which steps the children.
class CountingNode : public NamedNode {
public:
    using NamedNode::NamedNode;
    void Update(float dt) override {
        g_drawn.push_back(Name());
        NamedNode::Update(dt);
    }
};

// The children present when an update starts are each stepped once, even
// when a step frees them; nodes added meanwhile wait for the next update.
TEST_F(SceneNodeTest, AnUpdateStepsTheChildrenItStartedWithWhateverTheyRemove) {
    SmartPtr<SceneNode> root(new SceneNode());
    auto* remover = new RemovingNode("remover");
    auto* kept = new CountingNode("kept");
    auto* late = new CountingNode("late");
    root->AddChild(remover);
    root->AddChild(kept);
    root->AddChild(late);
    // One node still waiting for its turn and the running node itself, with a surviving node
    // between them in the walk.
    remover->doomed_ = {late, remover};
    late->AddChild(new CountingNode("under-late"));
    root->Update(0.1f);
    // The removed node is still stepped, and so is its child, although the root no longer lists
    // it.
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"remover", "kept", "late", "under-late"}));
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"kept"}));
    g_drawn.clear();
    root->Update(0.1f);
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"kept"}));
}

// The frames last 10 and 20, so the whole runs for 30 and the short updates below stay within the
// first. Looping is the default; one case has to switch it off.
SmartPtr<Animation> LoopingAnimation() {
    SmartPtr<Animation> animation(new Animation());
    animation->AddFrame(nullptr, 10.0f);
    animation->AddFrame(nullptr, 20.0f);
    return animation;
}

// A walk that found only idle children skips them until one of them gains
// update work, whichever way it gains it.
TEST_F(SceneNodeTest, AnUpdateSkipsIdleChildrenUntilOneGainsWork) {
    struct Case {
        const char* name;
        // Gives the idle sprite (or the scene under root) work; returns the
        // node whose animation must now run.
        std::function<SpriteNode*(SceneNode* root, SpriteNode* idle)> gainWork;
    } cases[] = {
        {"an animation set",
         [](SceneNode*, SpriteNode* idle) {
             idle->SetAnimation(LoopingAnimation().Get());
             return idle;
         }},
        {"an animating child added",
         [](SceneNode*, SpriteNode* idle) {
             auto* child = new SpriteNode();
             // Set before the child joins the tree, so that it is the adding that brings the work.
             child->SetAnimation(LoopingAnimation().Get());
             idle->AddChild(child);
             return child;
         }},
        {"an animating node moved in from another parent",
         [](SceneNode*, SpriteNode* idle) {
             // Static, so that the old parent still exists after the lambda returns; each call
             // replaces it.
             static SmartPtr<SceneNode> other;
             other = new SceneNode();
             SmartPtr<SpriteNode> moved(new SpriteNode());
             other->AddChild(moved.Get());
             // Set under the old parent, where the idle sprite cannot notice it. Only the move may
             // wake the sprite's tree.
             moved->SetAnimation(LoopingAnimation().Get());
             other->RemoveChild(moved.Get(), false);
             idle->AddChild(moved.Get());
             return moved.Get();
         }},
        {"an animation that ended set again",
         [](SceneNode*, SpriteNode* idle) {
             SmartPtr<Animation> once = LoopingAnimation();
             once->loop = false;
             idle->SetAnimation(once.Get());
             // Steps the sprite directly, not through the root: 30 is the sum of both frames.
             idle->Update(30.0f);  // past its end: idle again
             idle->SetAnimation(LoopingAnimation().Get());
             return idle;
         }},
    };
    for (const Case& c : cases) {
        SmartPtr<SceneNode> root(new SceneNode());
        auto* idle = new SpriteNode();
        root->AddChild(new SpriteNode());
        root->AddChild(idle);
        root->Update(0.5f);
        // These updates find no work, so the root is already skipping its children when one of
        // them gains some.
        root->Update(0.5f);
        SpriteNode* working = c.gainWork(root.Get(), idle);
        root->Update(0.5f);
        root->Update(0.25f);
        // Both steps must arrive: 0.5 + 0.25. If the first were still skipped, the time would be
        // 0.25.
        EXPECT_FLOAT_EQ(working->GetAnimationTime(), 0.75f) << c.name;
    }

    // A class with an Update of its own is always stepped, even under a
    // sprite that was skipped; an idle node's actions run all the same.
    SmartPtr<SceneNode> root(new SceneNode());
    auto* idle = new SpriteNode();
    root->AddChild(idle);
    root->Update(0.5f);
    root->Update(0.5f);
    idle->AddChild(new CountingNode("own update"));
    idle->RunAction(MoveBy::Create(1, {10, 0}));
    // Three rounds, as the first one only starts the move and the other two supply its full
    // second.
    for (int frame = 0; frame < 3; ++frame) {
        ActionManager::GetInstance().Update(0.5f);
        root->Update(0.5f);
    }
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"own update", "own update", "own update"}));
    EXPECT_FLOAT_EQ(idle->GetPosition().x, 10);
}

}  // namespace

}  // namespace Tunemoor
