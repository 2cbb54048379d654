/*
 * Builds a small component tree for each fixture test and checks path lookup, reparenting, enabled
 * state, layers, text dumps, upward queries and attached definition nodes on it. The tree hangs
 * from the UI manager's root, so components a test adds to it share its lifetime, while detached
 * ones are deleted by the test that made them. Ids repeat within the tree, which makes a lookup
 * that searches in a different order return a different pointer. Tests change the shared tree in
 * place, so the order of statements inside a test matters.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "UITestSupport.h"

using namespace Gantry;
using UITest::UIFixture;

namespace {

// With a null parent the component stays detached, and the caller has to attach it or delete it.
Component* Make(Component* parent, const char* id) {
    Component* c = UIManager::GetInstance().CreateComponent("Component");
    c->SetId(id);
    if (parent) parent->AddChild(c);
    return c;
}

// Target exists under Deep and directly under the screen, and Header under the screen and under
// Body. Adding or reordering nodes here changes what the searches and child indices in the tests
// below expect.
class ComponentTree : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        Start();
        // .Main{ Header{ Title, Deep{ Target } }, Target, Body{ Header } }
        root = ui().GetRoot();
        screen = ui().CreateComponent("ComponentScreen");
        screen->SetId("Main");
        root->AddChild(screen);
        header = Make(screen, "Header");
        title = Make(header, "Title");
        deep = Make(header, "Deep");
        deepTarget = Make(deep, "Target");
        target = Make(screen, "Target");
        body = Make(screen, "Body");
        bodyHeader = Make(body, "Header");
    }
    // Plain pointers that the fixture never deletes. The names tell where a component started, not
    // where it is after a test has moved it.
    Component *root, *screen, *header, *title, *deep, *deepTarget, *target, *body, *bodyHeader;
};

}  // namespace

// Each row resolves one path from one starting component. A colon jumps to the owning screen, an
// at sign searches the descendants, and a caret climbs to the parent or, with an id, to the
// nearest ancestor that has it: from the deep Target, "^main" passes Deep and Header before it
// reaches the screen. Ids match without regard to case, and a step that finds nothing gives null.
TEST_F(ComponentTree, PathTable) {
    struct Case {
        Component* from;
        const char* path;
        Component* expected;
    } cases[] = {
        {root, ".Main", screen},
        {root, "Main", screen},
        {root, ".", nullptr},  // "." and an empty id: no child has it
        {screen, ".@Target", nullptr},
        {root, ".main.header.TITLE", title},
        {screen, "Header.Title", title},
        {screen, ".Header.Title", title},
        {deepTarget, ":", screen},
        {screen, ":", screen},
        {root, ":", root},
        {screen, "@Target", deepTarget},  // pre-order, not the shallowest
        {body, "@Header", bodyHeader},
        {deepTarget, "^", deep},
        {deepTarget, "^^", header},
        {deepTarget, "^Header", header},
        {deepTarget, "^main", screen},
        {deep, "^.Title", title},
        {title, "^@Target", deepTarget},
        {title, ":Body@Header", bodyHeader},
        {root, "^", nullptr},
        {root, "", nullptr},
        {screen, "Nope", nullptr},
        {screen, "@Nope", nullptr},
        {deepTarget, "^Nope", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(c.from->FindComponent(c.path), c.expected) << c.path;
    EXPECT_EQ(deepTarget->GetPath(), ".Main.Header.Deep.Target");
    // The path leaves the root's own id out, so resolving it through the manager leads back to the
    // same component.
    EXPECT_EQ(ui().FindComponent(deepTarget->GetPath().CStr()), deepTarget);
    screen->SetId("main");  // differs only in case: renamed, exact comparison
    EXPECT_EQ(screen->GetId(), "main");
    EXPECT_EQ(deepTarget->GetPath(), ".main.Header.Deep.Target");
    deep->SetId("Lower");  // a path read before follows the new id
    EXPECT_EQ(deepTarget->GetPath(), ".main.Header.Lower.Target");
    EXPECT_EQ(deep->GetPath(), ".main.Header.Lower");
}

// AddChild returns the index at which the child landed, and also serves to move a component that
// already has a parent.
TEST_F(ComponentTree, AddChildAtAnIndexAndMovingASubtree) {
    Component* first = ui().CreateComponent("Component");
    EXPECT_EQ(screen->AddChild(first, 0), 0);
    EXPECT_EQ(screen->GetFirstChild(), first);
    Component* last = ui().CreateComponent("Component");
    // Creating a component does not attach it: Body still holds just its Header.
    EXPECT_EQ(body->GetChildCount(), 1);
    Make(body, "x");
    Make(body, "y");
    // Body holds Header, x and y by now, so the index 99 is cut down to 3, the end of the list.
    EXPECT_EQ(body->AddChild(last, 99), 3);
    EXPECT_EQ(body->GetLastChild(), last);

    // Parents are updated before their children. The clear and second update that follow leave the
    // deep Target in a settled state before its generation is read.
    for (Component* c : {header, title, deep, deepTarget}) c->UpdateLayout(0);
    deepTarget->ClearChangeFlags();
    deepTarget->UpdateLayout(0);
    int32_t generation = deepTarget->GetLayoutGeneration();

    // Header leaves the screen and takes its whole subtree along. Body now has two children with
    // the id Header, which is allowed.
    body->AddChild(header);
    EXPECT_EQ(header->GetParent(), body);
    EXPECT_EQ(header->FindComponent("Deep.Target"), deepTarget);
    EXPECT_EQ(screen->FindChild("header"), nullptr);
    // The flags are cleared after the move, so those seen below were raised by this update and are
    // not left over from earlier ones.
    header->ClearChangeFlags();
    header->UpdateLayout(0);
    EXPECT_TRUE(header->LayoutChanged());
    EXPECT_TRUE(header->TransformChanged());
    EXPECT_EQ(deepTarget->GetPath(), ".Main.Body.Header.Deep.Target");
    EXPECT_GE(generation, 1);
}

// A component is told when its effective state changes, even if its own switch was not touched.
// Title hears about Header; Deep and its Target were inactive already and hear nothing.
TEST_F(ComponentTree, DisablingTellsOnlyTheComponentsWhoseStateChanged) {
    // Switched off before the listeners are attached, so this change is not recorded.
    deep->SetEnabled(false);
    std::vector<Component*> told;
    struct Recorder {
        std::vector<Component*>* list;
        void On(Component* c, BindablePropertyBase* p, bool&) {
            // The event reports changes of other properties too, so the recorder keeps the enabled
            // ones.
            if (p->GetName() == "enabled") list->push_back(c);
        }
    } recorder{&told};
    for (Component* c : {header, title, deep, deepTarget})
        c->OnPropertyChangedEvent.AddListener(&recorder, &Recorder::On);

    header->SetEnabled(false);
    EXPECT_EQ(told, (std::vector<Component*>{title, header}));  // children hear first
    EXPECT_FALSE(title->IsActive());
    EXPECT_FALSE(deepTarget->IsActive());

    told.clear();
    header->SetEnabled(true);
    EXPECT_EQ(told, (std::vector<Component*>{title, header}));  // children hear first
    EXPECT_TRUE(title->IsEnabledFirstUpdatePending());
    // Deep's own switch is still off, so enabling Header does not reach the Target below it.
    EXPECT_FALSE(deepTarget->IsActive());
}

// The count wraps from the largest to the smallest integer and then climbs through the negatives.
// From -2 the plain successor would be -1 and after that 0; both are skipped, so the result is 1.
TEST(ComponentGenerations, SuccessorSkipsZeroAndMinusOne) {
    struct Case {
        int32_t g, next;
    } cases[] = {{1, 2}, {INT32_MAX, INT32_MIN}, {-3, -2}, {-2, 1}, {-1, 1}, {0, 1}};
    for (const Case& c : cases) EXPECT_EQ(Component::NextGeneration(c.g), c.next) << c.g;
}

// The golden text fixes the order of properties, which are grouped by type: alpha is added last
// but prints after the strings and before the integers. A child is labelled with its parent's id
// and its index, as in Solo[0].
TEST_F(ComponentTree, DumpTreeGolden) {
    Component* solo = ui().CreateComponent("Component");
    solo->SetId("Solo");
    Make(solo, "Kid");
    solo->GetOrCreateProperty<float>("alpha", 0.1f);
    const char* expected =
        "Component\n{\n  id: \"Solo\",\n  Properties:\n  {\n"
        "    \"enabled\"<bool> = True,\n    \"inputEnabled\"<bool> = False,\n"
        "    \"layerName\"<string> = ,\n    \"comment\"<string> = ,\n"
        "    \"alpha\"<float> = 0.1,\n"
        "    \"layer\"<int> = -1,\n    \"layerOffset\"<int> = 0,\n"
        "    \"updateMask\"<int> = -1,\n    \"animationUpdateMask\"<int> = -1,\n"
        "  },\n  Children:\n  {\n"
        "    Solo[0] = Component\n    {\n      id: \"Kid\",\n      Properties:\n      {\n"
        "        \"enabled\"<bool> = True,\n        \"inputEnabled\"<bool> = False,\n"
        "        \"layerName\"<string> = ,\n        \"comment\"<string> = ,\n"
        "        \"layer\"<int> = -1,\n        \"layerOffset\"<int> = 0,\n"
        "        \"updateMask\"<int> = -1,\n        \"animationUpdateMask\"<int> = -1,\n"
        "      },\n      Children:\n      {\n      },\n    }, // Solo[0]\n"
        "  },\n}";
    EXPECT_EQ(std::string(solo->DumpTree().CStr()), expected);
    EXPECT_EQ(std::string(solo->Describe().CStr()),
              "Component\n{  \n  m_id = Solo\n  m_bHasFocus = false\n}");
    // Solo was never attached to the tree, so the test deletes it.
    delete solo;
}

TEST_F(ComponentTree, RootAnswersAndOwningScreen) {
    // The question goes up unchanged to whichever ancestor answers it; the
    // root answers 0.
    struct Answering : Component {
        Answering() : Component(Component::StaticTypeInfo()) {}
        // Packs the arguments into decimal digits, so that 123 proves that 1, 2 and 3 arrived
        // unchanged and in order.
        int32_t QueryAncestors(int32_t a, int32_t b, int32_t c) override { return a * 100 + b * 10 + c; }
    };
    EXPECT_EQ(deepTarget->QueryAncestors(1, 2, 3), 0);
    auto* answering = new Answering();
    header->AddChild(answering);
    Component* asker = Make(answering, "Asker");
    // Below sits under Asker, a plain component that passes the question on to Answering.
    EXPECT_EQ(Make(asker, "Below")->QueryAncestors(1, 2, 3), 123);
    EXPECT_EQ(deepTarget->FindOwningScreen(), screen);
    // The root belongs to no screen and gets null here, whereas the path ":" falls back to the
    // root itself.
    EXPECT_EQ(root->FindOwningScreen(), nullptr);
    EXPECT_EQ(deepTarget->GetWorldColour(), Colour(255, 255, 255, 255));
    EXPECT_EQ(deepTarget->ComputeWorldMatrix().kind, kMatrixIdentity);
    EXPECT_TRUE(deepTarget->GetClipPolygon().empty());
    EXPECT_EQ(deepTarget->GetPropertyType("layer"), kPropertyTypeInt);
    EXPECT_EQ(deepTarget->GetPropertyType("nothing"), kPropertyTypeNone);
    ui().SetLayerNumber("Overlay", 3);
    deepTarget->FinishLoading();
    deepTarget->SetProperty<AsciiString>("layerName", "Overlay");
    EXPECT_EQ(deepTarget->GetLayer(), 3);
    // A layer name without a number resets the layer to -1 instead of keeping the 3 from the name
    // before.
    deepTarget->SetProperty<AsciiString>("layerName", "Unknown");
    EXPECT_EQ(deepTarget->GetLayer(), -1);
}

namespace {

// The caller owns the new node until AttachDefinitionRecord hands it to a component.
ComponentDefinition* Node(const char* id) {
    auto* node = new ComponentDefinition();
    node->typeName = "Component";
    node->id = id;
    return node;
}

std::vector<std::string> ChildIds(const ComponentDefinition& node) {
    std::vector<std::string> ids;
    for (const auto& child : node.children) ids.emplace_back(child->id.CStr());
    return ids;
}

}  // namespace

// Attached definition nodes follow their components: linked under the
// parent's node at the child's place, unlinked on removal, copied by a clone
// and destroyed with the component (LeakSanitizer sees any left behind).
TEST_F(ComponentTree, AttachedDefinitionNodesFollowTheirComponents) {
    ComponentDefinition* parentNode = Node("Body");
    body->AttachDefinitionRecord(parentNode);
    Component* a = Make(nullptr, "A");
    Component* b = Make(nullptr, "B");
    a->AttachDefinitionRecord(Node("A"));
    b->AttachDefinitionRecord(Node("B"));
    // Node positions follow the components that have nodes. Body's children become B, Header, A,
    // but Header has no node, so the node list reads B, A.
    body->AddChild(a, -1);
    body->AddChild(b, 0);
    EXPECT_EQ(ChildIds(*parentNode), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(a->GetDefinitionRecord()->GetParent(), parentNode);
    body->AddChild(a, -1);  // already under the node: not linked twice
    EXPECT_EQ(ChildIds(*parentNode), (std::vector<std::string>{"B", "A"}));

    // Removal unlinks B's node from the parent's but leaves it attached to B, which is deleted
    // with it further down.
    b->RemoveFromParent();
    EXPECT_EQ(ChildIds(*parentNode), (std::vector<std::string>{"A"}));
    EXPECT_EQ(b->GetDefinitionRecord()->GetParent(), nullptr);

    Component* copy = body->Clone();
    ASSERT_NE(copy, nullptr);
    ComponentDefinition* copied = copy->GetDefinitionRecord();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, parentNode);
    EXPECT_EQ(copied->id, parentNode->id);
    // The cloned child brought a node of its own, linked under the copy's.
    Component* copiedA = copy->FindChild("A");
    ASSERT_NE(copiedA, nullptr);
    ASSERT_NE(copiedA->GetDefinitionRecord(), nullptr);
    EXPECT_NE(copiedA->GetDefinitionRecord(), a->GetDefinitionRecord());
    EXPECT_EQ(copiedA->GetDefinitionRecord()->GetParent(), copied);

    delete copy;
    delete b;
    Component* gone = a;
    ui().DestroyComponent(gone);
    // Destroying the component took its node out of the parent's list as well, so no dangling
    // entry remains.
    EXPECT_TRUE(parentNode->children.empty());
}
