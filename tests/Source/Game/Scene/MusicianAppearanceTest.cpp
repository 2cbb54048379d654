#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "Source/Game/Content/MusicianLooks.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/EnergyBarNode.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "engine/core/Debug.h"
#include "engine/core/text/HashName.h"
#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor {
namespace {

void QuietAppearance(const char*) {}

// Answers the appearance code's questions about the room from a plain map. A skin is "gold_" plus
// the instrument, so "guitar" gives "gold_guitar", which is the middle part of the prop animation
// registered in SetUp. The map owns the nodes; callers get a raw pointer that stays good while the
// entry does.
class FakeRoom : public IAppearanceRoom {
public:
    SceneNode* FindNode(const char* name) override {
        // Uses find rather than operator[], so asking for an unknown name gives null and leaves no
        // empty entry behind.
        auto it = nodes.find(name);
        return it != nodes.end() ? it->second.Get() : nullptr;
    }
    std::string GetSkin(const char* instrument) override { return std::string("gold_") + instrument; }
    std::map<std::string, Gantry::SmartPtr<SceneNode>> nodes;
};

// The cache is keyed by the hash of the name, so the frame carries the name itself as well; the
// tests compare that text.
void AddLookFrame(const std::string& name) {
    Gantry::SmartPtr<Gantry::SpriteFrame> frame(new Gantry::SpriteFrame());
    frame->name = name.c_str();
    frame->fullSize[0] = 40, frame->fullSize[1] = 100;
    Gantry::SpriteFrameCache::GetInstance().frames[Gantry::HashName(name.c_str())] = frame;
}

// Builds an animation of a single frame whose sprite is the name plus "_0.png". That is why a prop
// is looked for as "_PROP_guitar_gold_guitar_pop_0.png" while a playing animation is compared
// without the ending.
void AddAnimation(const std::string& name) {
    AddLookFrame(name + "_0.png");
    Gantry::SmartPtr<Animation> a = AnimationManager::GetInstance().GetOrCreateAnimation(name.c_str());
    a->name = name;
    a->AddFrameByName((name + "_0.png").c_str(), 1.0f);
}

class MusicianAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = Gantry::SetDebugSink(&QuietAppearance);
        Gantry::SpriteFrameCache::GetInstance().Clear();
        AnimationManager::GetInstance().Clear();
        MusicianAppearance::ResetForTests();
        MusicianTextures::ResetForTests();
        // The names start with the sprite id: the cases below expect "_001" for Tiny Huge and
        // "_136" for Amber Velvets. A new case needs its animation added here first.
        for (const char* n : {"_001_guitar_pop", "_001_singer_pop", "_001_idle_generic", "_001_keyboard",
                              "_136_rapper_generic", "_001_rapper_beatbox", "_PROP_guitar_gold_guitar_pop",
                              "_SHADOW_guitar_pop", "_001_scruffed_dog"})
            AddAnimation(n);
        AddLookFrame("mic_gold_mic.png");
        AddLookFrame("labl_selfpublish.png");
        AddLookFrame("lablicon_splitlip.png");
        AddLookFrame("lb_chr_punk.png");
        for (const char* n : {"guitar_stand", "mic", "keys"}) room.nodes[n] = new SceneNode();
        // The singleton is given the address of a fixture member, so TearDown resets it while the
        // room still exists.
        appearance().SetRoom(&room);
        tiny.name = "Tiny Huge";
        amber.name = "Amber Velvets";
        actor = new SpriteNode();
    }
    void TearDown() override {
        ActionManager::GetInstance().Reset();
        MusicianAppearance::ResetForTests();
        MusicianTextures::ResetForTests();
        AnimationManager::GetInstance().Clear();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        Gantry::SetDebugSink(old_);
    }
    MusicianAppearance& appearance() { return MusicianAppearance::Instance(); }
    // Gives an empty string when nothing plays, so a missing animation shows up as a failed
    // comparison and not as a null access.
    std::string Playing() { return actor->GetAnimation() ? actor->GetAnimation()->name : ""; }
    // Looks at direct children and skips those that are not sprites or have no frame. The result
    // is a set, so two children with the same frame count once.
    std::set<std::string> ChildFrames() {
        std::set<std::string> names;
        for (const auto& child : actor->GetChildren()) {
            auto* sprite = dynamic_cast<SpriteNode*>(child.Get());
            if (sprite && sprite->GetSpriteFrame()) names.insert(sprite->GetSpriteFrame()->name.CStr());
        }
        return names;
    }

    FakeRoom room;
    MusicianHandle tiny, amber;
    Gantry::SmartPtr<SpriteNode> actor;
    Gantry::DebugSink old_ = nullptr;
};

// Walks the whole table and holds its animation and style names against the lists of known ones,
// so a new name has to be added here too. It then goes the other way, from the display name
// through MusicianHandle back to the same id and row.
TEST(MusicianLooks, EveryRowIsComplete) {
    const std::set<std::string> idle{"idle_generic", "idle_waiting"};
    const std::set<std::string> genreIdle{"idle_metal", "idle_hiphop", "idle_electro", "idle_country",
                                          "idle_"};
    const std::set<std::string> held{"scruffed_dog", "scruffed_cat"};
    const std::set<std::string> excited{"excited_generic", "excited_texan", "floorspin", "headspin"};
    const std::set<std::string> singer{"singer_pop",     "singer_metal", "singer_punk",
                                       "singer_electro", "singer_jazz",  "singer_country"};
    const std::set<std::string> style{"pop", "metal", "punk"};
    std::set<std::string> ids;
    for (int i = 0; i < MusicianLooks::kRowCount; ++i) {
        const MusicianLook& row = MusicianLooks::Row(i);
        const std::string id = row.spriteId;
        ids.insert(id);
        EXPECT_EQ(std::string(row.bigTexture), id + "_big.tex");
        EXPECT_TRUE(idle.count(row.idleAnim)) << id;
        EXPECT_TRUE(genreIdle.count(row.genreIdleAnim)) << id;
        EXPECT_TRUE(held.count(row.heldAnim)) << id;
        EXPECT_TRUE(excited.count(row.excitedAnim)) << id;
        EXPECT_TRUE(singer.count(row.singerAnim)) << id;
        EXPECT_TRUE(style.count(row.styleName)) << id;
        // Compares addresses, so Find must return the table's own row. Two rows with the same id
        // would fail here, since Find can give just one of them.
        EXPECT_EQ(MusicianLooks::Find(id), &row);
        MusicianHandle handle;
        handle.name = row.displayName;  // the musician table's name of the same sprite
        // Must stop the test on null, because the next line builds a string from the pointer.
        ASSERT_NE(handle.LoadTexture(), nullptr) << row.displayName;
        EXPECT_EQ(std::string(handle.LoadTexture()), id);
        EXPECT_EQ(handle.GetTexture(), &row);
    }
    EXPECT_EQ(ids.size(), 50u);
    EXPECT_STREQ(MusicianLooks::Find("_006")->styleName, "metal");
    // The ids have gaps: no row carries "_002", and an id without a row gives null.
    EXPECT_EQ(MusicianLooks::Find("_002"), nullptr);
}

// An unknown label still gets an icon, the self-publishing one, but no portrait, so callers of the
// portrait lookup must be ready for null.
TEST_F(MusicianAppearanceTest, LabelFramesFallBackForUnknownLabels) {
    EXPECT_STREQ(appearance().GetLabelIconFrame("No Such Label")->name.CStr(), "labl_selfpublish.png");
    EXPECT_FALSE(appearance().GetLabelPortraitFrame("No Such Label"));
    EXPECT_STREQ(appearance().GetLabelIconFrame("Split Lip Records")->name.CStr(), "lablicon_splitlip.png");
    EXPECT_STREQ(appearance().GetLabelPortraitFrame("Split Lip Records")->name.CStr(), "lb_chr_punk.png");
}

TEST_F(MusicianAppearanceTest, ActivitiesChooseAnimationsAndProps) {
    struct Case {
        uint32_t flags;
        MusicianHandle* who;
        const char* animation;
    } cases[] = {
        {0x4, &tiny, "_001_guitar_pop"},
        {0x10004, &tiny, "_001_guitar_pop"},  // practising plays the same
        {0x20002, &tiny, "_001_singer_pop"},  // the second singer's "2" never reaches the name
        {0x0, &tiny, "_001_idle_generic"},
        {0x20, &tiny, "_001_keyboard"},
        {0x80, &amber, "_136_rapper_generic"},  // 'A' (65) + fame 0: odd
        {0x80, &tiny, "_001_rapper_beatbox"},   // 'T' (84): even
    };
    for (const Case& c : cases) {
        // A new sprite for each case, so that no animation or prop from the case before can
        // satisfy the check.
        actor = new SpriteNode();
        appearance().GetActivitySprite(actor.Get(), c.who, c.flags);
        EXPECT_EQ(Playing(), c.animation) << std::hex << c.flags;
        EXPECT_FLOAT_EQ(actor->GetAnchor().y, 1.0f);
    }
    // Guitar: the stand hides, the skin's guitar is played, the shadow follows.
    actor = new SpriteNode();
    // The guitar cases above may already have hidden the stand. Showing it first makes sure that
    // this call is what hides it.
    room.nodes["guitar_stand"]->SetVisible(true);
    appearance().GetActivitySprite(actor.Get(), &tiny, 0x10004);
    EXPECT_FALSE(room.nodes["guitar_stand"]->IsVisible());
    // The name is put together from "_PROP_guitar_", the room's skin "gold_guitar" and the style
    // "_pop", with the frame ending added.
    EXPECT_TRUE(ChildFrames().count("_PROP_guitar_gold_guitar_pop_0.png"));
    EXPECT_NE(actor->GetChildByTag(kActorTagShadow), nullptr);
}

// The singer flag alone is not enough; the actor's position decides. Being one unit off in y (352
// for 353) or in x (-16 for -17) already loses the microphone.
TEST_F(MusicianAppearanceTest, OnlyASingerAtTheStandGetsAMicrophone) {
    struct Case {
        float x, y;
        bool microphone;
    } cases[] = {{-17, 353, true}, {256, 481, true}, {-17, 352, false}, {-16, 353, false}};
    for (const Case& c : cases) {
        actor = new SpriteNode();
        actor->SetPosition({c.x, c.y});
        appearance().GetActivitySprite(actor.Get(), &tiny, 0x2);
        EXPECT_EQ(ChildFrames().count("mic_gold_mic.png"), c.microphone ? 1u : 0u) << c.x << ", " << c.y;
    }
}

TEST_F(MusicianAppearanceTest, ClearingPropsKeepsTheBarAndTheDrink) {
    // Attached twice on purpose: the count of two children at the end leaves room for one bar
    // beside the drink.
    appearance().AttachEnergyBar(actor.Get());
    appearance().AttachEnergyBar(actor.Get());
    actor->AddChild(new SceneNode(), 0, kActorTagDrinkAnimation);
    // This child has a tag that is not on the list to keep, and the next one is added without a
    // tag. Both must go.
    actor->AddChild(new SceneNode(), 0, 5);
    actor->AddChild(new SceneNode(), 0);
    appearance().ClearActorProps(actor.Get());
    ASSERT_EQ(actor->GetChildren().size(), 2u);
    EXPECT_NE(actor->GetChildByTag(kActorTagEnergyBar), nullptr);
    EXPECT_NE(actor->GetChildByTag(kActorTagDrinkAnimation), nullptr);
}

TEST_F(MusicianAppearanceTest, CarriedActorsOnlyRefreshOnceLetGo) {
    appearance().PickUpActor(actor.Get(), &tiny);
    EXPECT_EQ(Playing(), "_001_scruffed_dog");
    EXPECT_FLOAT_EQ(actor->GetScale(), 1.5f);
    // Holding a reference keeps the animation alive, so equal addresses after the idle step really
    // mean the same object.
    Gantry::SmartPtr<Animation> held(actor->GetAnimation());
    appearance().IdleStep(actor.Get(), &tiny);
    EXPECT_EQ(actor->GetAnimation(), held.Get());
    // A null musician is accepted here: scale and anchor are put back without one.
    appearance().PutDownActor(actor.Get(), nullptr);
    EXPECT_FLOAT_EQ(actor->GetScale(), 1.0f);
    EXPECT_FLOAT_EQ(actor->GetAnchor().y, 1.0f);
    // The last frame of excitement re-dresses every actor.
    tiny.stateCode = kRoleGuitar;
    appearance().excitedFrames = 1;
    appearance().RefreshActor(actor.Get(), &tiny);
    EXPECT_EQ(Playing(), "_001_guitar_pop");
    // Counts down twice from 1 to show that the counter stops at 0 and does not go on to -1.
    appearance().CountDown();
    appearance().CountDown();
    EXPECT_EQ(appearance().excitedFrames, 0);
}

}  // namespace
}  // namespace Tunemoor
