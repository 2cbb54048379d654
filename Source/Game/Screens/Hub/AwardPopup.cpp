/*
 * Shows a won award, a nomination or a fame booster, and sends its fame and inspirado to the hub's
 * counters. Show looks the key up in one of two tables and fills the matching panel, while
 * OnOpened starts the entrance and makes the popup modal. The end of the entrance spawns the hub's
 * pickups. The first OK press flies them and schedules the close, and the end of the "slideOut"
 * animation completes it. The amounts given to Show are kept for that press and then cleared.
 */
#include "Source/Game/Screens/Hub/AwardPopup.h"

#include <algorithm>
#include <cstring>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

// Globals in one file are initialised from top to bottom, so each path has to stay below the one
// it extends. The popup has two panels, and each has its own icon, labels and OK button.
ComponentPath gAwardPopupRoot("Award");
ComponentPath gBoostPanel = ComponentPath::ComponentPathWithSuffix(gAwardPopupRoot, ".FameBoostPanel");
ComponentPath gBoostHeader = ComponentPath::ComponentPathWithSuffix(gBoostPanel, ".AwardHeaderText");
ComponentPath gBoostIcon = ComponentPath::ComponentPathWithSuffix(gBoostPanel, ".AwardIcon");
ComponentPath gBoostInspiradoLabel = ComponentPath::ComponentPathWithSuffix(gBoostPanel, ".InspiradoLabel");
ComponentPath gBoostFameLabel = ComponentPath::ComponentPathWithSuffix(gBoostPanel, ".FameLabel");
ComponentPath gBoostOkButton = ComponentPath::ComponentPathWithSuffix(gBoostPanel, ".OKButton");
ComponentPath gAwardPanel = ComponentPath::ComponentPathWithSuffix(gAwardPopupRoot, ".AwardPanel");
ComponentPath gAnnouncement = ComponentPath::ComponentPathWithSuffix(gAwardPanel, ".AnnouncementText");
ComponentPath gAwardIcon = ComponentPath::ComponentPathWithSuffix(gAwardPanel, ".AwardIcon");
ComponentPath gInspiradoIcon = ComponentPath::ComponentPathWithSuffix(gAwardPanel, ".InspiradoIcon");
ComponentPath gFameIcon = ComponentPath::ComponentPathWithSuffix(gAwardPanel, ".FameIcon");
ComponentPath gInspiradoLabel = ComponentPath::ComponentPathWithSuffix(gAwardPanel, ".InspiradoLabel");
ComponentPath gFameLabel = ComponentPath::ComponentPathWithSuffix(gAwardPanel, ".FameLabel");
ComponentPath gAwardOkButton = ComponentPath::ComponentPathWithSuffix(gAwardPanel, ".OKButton");
ComponentPath gBonusLabel = ComponentPath::ComponentPathWithSuffix(gAwardPanel, ".BonusLabel");
ComponentPath gPublishBooster =
    ComponentPath::ComponentPathWithSuffix(gBoostPanel, ".ButtonPublishFameBooster");
ComponentPath gPublishAward = ComponentPath::ComponentPathWithSuffix(gAwardPanel, ".ButtonPublishAward");
// These lie under the booster panel, yet the pickups of both panels are spawned from the locators
// below.
ComponentPath gCollectibles = ComponentPath::ComponentPathWithSuffix(gBoostPanel, ".Collectibles");
ComponentPath gInspiradoArea = ComponentPath::ComponentPathWithSuffix(gCollectibles, ".InspiradoArea");
ComponentPath gFameArea = ComponentPath::ComponentPathWithSuffix(gCollectibles, ".FameArea");
ComponentPath gInspiradoLocator =
    ComponentPath::ComponentPathWithSuffix(gInspiradoArea, ".Inspirado.Locator");
ComponentPath gInspiradoShadowLocator =
    ComponentPath::ComponentPathWithSuffix(gInspiradoArea, ".InspiradoShadow.Locator");
ComponentPath gFameLocator = ComponentPath::ComponentPathWithSuffix(gFameArea, ".Fame.Locator");
ComponentPath gFameShadowLocator = ComponentPath::ComponentPathWithSuffix(gFameArea, ".FameShadow.Locator");

constexpr const char* kBoosterPrefix = "boost";
// Has to equal the length of kBoosterPrefix, as this many characters of a key are compared with
// it.
constexpr size_t kBoosterPrefixLength = 5;
// Only components on this layer take touches while the popup is up.
constexpr int32_t kAwardLayer = 1;
// Passed on closing, to lift the limit set by OnOpened.
constexpr int32_t kAllLayers = -1;
// About 47 percent of the full 255, which greys a publish button after its press.
constexpr uint8_t kPublishedAlpha = 120;
const Gantry::Colour kOpaqueWhite{255, 255, 255, 255};

// Each row holds the key, the header text, the icon, the name used for sharing and the kind. Keys
// here must begin with "boost", or FindAwardRow will never search this table for them.
constexpr AwardRow kBoosters[] = {
    {"boostfanletter", "FAN LETTER", "famebooster_letter.png", "FAN LETTER", AwardKind::Booster},
    {"boosttributevideo", "TRIBUTE VIDEO", "famebooster_tributevideo.png", "TRIBUTE VIDEO",
     AwardKind::Booster},
    {"booststalkerfan", "STALKER FAN", "famebooster_stalkerfan.png", "STALKER FAN", AwardKind::Booster},
    {"boostmaginterview", "MAGAZINE INTERVIEW", "famebooster_magazine.png", "MAGAZINE INTERVIEW",
     AwardKind::Booster},
    {"boosttabloidscandal", "TABLOID SCANDAL", "famebooster_scandal.png", "TABLOID SCANDAL",
     AwardKind::Booster},
    {"boostpaparazzi", "PAPARAZZI SHOOT", "famebooster_paparazzi.png", "PAPARAZZI SHOOT", AwardKind::Booster},
    {"boostmemberinmovie", "MEMBER IN A MOVIE", "famebooster_movie.png", "MEMBER IN A MOVIE",
     AwardKind::Booster},
    // "TRUBUTE" is how the game spells it.
    {"boostcoverband", "TRUBUTE BAND", "famebooster_tributeband.png", "TRUBUTE BAND", AwardKind::Booster},
};

// One icon for each outcome: keys with "nom_" use the first, keys with "fail_" the second, and
// keys without either the third.
constexpr const char* kNominated = "ss_awards_silhouette.png";
constexpr const char* kSilver = "ss_awards_silver.png";
constexpr const char* kGold = "ss_awards_gold.png";
constexpr AwardKind kSong = AwardKind::Song;
constexpr AwardKind kBand = AwardKind::Band;

// The same six awards appear three times, as nomination, runner-up and win. The kind tells whether
// a song or the whole band is honoured, which decides the texts ShareReplacements gives.
constexpr AwardRow kAwards[] = {
    {"nom_awardsongoftheyear", "NOMINATED!\n SONG OF THE YEAR!", kNominated, "SONG OF THE YEAR NOMINATION",
     kSong},
    {"nom_awardbesttingenre", "NOMINATED!\n BEST IN GENRE!", kNominated, "BEST SONG OF ITS GENRE NOMINATION",
     kSong},
    {"nom_awardpeopleschoice", "NOMINATED!\n SONG OF THE YEAR!", kNominated,
     "PEOPLE'S CHOICE SONG OF THE YEAR NOMINATION", kSong},
    {"nom_awardbestvideo", "NOMINATED!\n BEST VIDEO!", kNominated, "BEST VIDEO NOMINATION", kSong},
    {"nom_awardlifetime", "NOMINATED!\n LIFETIME ACHIEVEMENT!", kNominated, "LIFETIME ACHIEVEMENT NOMINATION",
     kBand},
    {"nom_awardhalloffame", "NOMINATED!\n HALL OF FAME!", kNominated, "HALL OF FAME NOMINATION", kBand},
    {"fail_awardsongoftheyear", "RUNNER UP!\n SONG OF THE YEAR!", kSilver, "SONG OF THE YEAR SILVER", kSong},
    {"fail_awardbesttingenre", "RUNNER UP!\n BEST IN GENRE!", kSilver, "BEST SONG OF ITS GENRE SILVER",
     kSong},
    {"fail_awardpeopleschoice", "RUNNER UP!\n SONG OF THE YEAR!", kSilver,
     "PEOPLE'S CHOICE SONG OF THE YEAR SILVER", kSong},
    {"fail_awardbestvideo", "RUNNER UP!\n BEST VIDEO!", kSilver, "BEST VIDEO SILVER", kSong},
    {"fail_awardlifetime", "RUNNER UP!\n LIFETIME ACHIEVEMENT!", kSilver, "LIFETIME ACHIEVEMENT SILVER",
     kBand},
    {"fail_awardhalloffame", "RUNNER UP!\n HALL OF FAME!", kSilver, "HALL OF FAME SILVER", kBand},
    {"awardsongoftheyear", "WINNER!\n SONG OF THE YEAR!", kGold, "SONG OF THE YEAR GOLD", kSong},
    {"awardbesttingenre", "WINNER!\n BEST IN GENRE!", kGold, "BEST SONG OF ITS GENRE GOLD", kSong},
    {"awardpeopleschoice", "WINNER!\n SONG OF THE YEAR!", kGold, "PEOPLE'S CHOICE SONG OF THE YEAR GOLD",
     kSong},
    {"awardbestvideo", "WINNER!\n BEST VIDEO!", kGold, "BEST VIDEO GOLD", kSong},
    {"awardlifetime", "WINNER!\n LIFETIME ACHIEVEMENT!", kGold, "LIFETIME ACHIEVEMENT GOLD", kBand},
    {"awardhalloffame", "WINNER!\n HALL OF FAME!", kGold, "HALL OF FAME GOLD", kBand},
};

// A key shorter than five characters is compared with what it has, so "boo" or an empty key is
// simply no booster. "boostcoverband" is one, "awardlifetime" is not.
bool IsBoosterKey(const std::string& key) {
    return key.compare(0, kBoosterPrefixLength, kBoosterPrefix) == 0;
}

void SetSpriteFrame(ComponentPath& path, const char* frame) {
    Gantry::Component* c = RequireComponent(path);
    if (c == nullptr) return;
    c->SetProperty("SpriteFrameName", Gantry::AsciiString(frame));
    // For a texture the property only names the frame; this call is what applies it.
    if (auto* texture = dynamic_cast<Gantry::ComponentTexture*>(c)) texture->ApplySpriteFrameName();
}

// Sets touch input and colour together, so a publish button that looks greyed also takes no
// presses, and the reverse.
void SetLook(ComponentPath& path, bool input, const Gantry::Colour& colour) {
    PopupSteps::SetInput(path, input);
    if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(RequireComponent(path)))
        visual->SetColour(colour);
}

std::string Amount(int32_t value) {
    return std::to_string(value);
}

}  // namespace

// The row belongs to a constant table, so the pointer stays valid and must not be freed. Keys must
// match exactly, and an unknown one gives null.
const AwardRow* FindAwardRow(const std::string& key) {
    // The first five characters decide which table is searched.
    if (IsBoosterKey(key)) {
        for (const AwardRow& row : kBoosters)
            if (key == row.key) return &row;
        // The search ends here, as no key in the other table begins with the booster prefix.
        return nullptr;
    }
    for (const AwardRow& row : kAwards)
        if (key == row.key) return &row;
    return nullptr;
}

AwardPopup::AwardPopup() : UIController(kScreenAwardPopup) {}

std::unique_ptr<UIController> AwardPopup::Create() {
    return std::make_unique<AwardPopup>();
}

void AwardPopup::Build() {
    // Has to come first: the paths below can resolve only after the screen is loaded.
    PopupSteps::LoadDisabled(kScreen, gAwardPopupRoot);
    // Both panels' OK buttons lead to the same handler, since only one panel is enabled at a time.
    for (ComponentPath* ok : {&gBoostOkButton, &gAwardOkButton})
        if (auto* button = ok->ResolveAs<ComponentButtonPush>())
            button->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &AwardPopup::OnOkPressed));
    if (auto* publish = gPublishAward.ResolveAs<ComponentButtonPush>())
        publish->pushEvent.AddListener(
            ComponentButtonPush::PushListener(this, &AwardPopup::OnPublishPressed));
    // The pickups and the end of the close both depend on this listener. Without it a closing
    // popup would never reach FinishClose.
    if (Gantry::Component* root = RequireComponent(gAwardPopupRoot))
        root->OnAnimationFinishedEvent.AddListener(this, &AwardPopup::OnAwardAnimationFinished);
}

void AwardPopup::Show(const std::string& key, int32_t fame, int32_t inspirado) {
    // The texts and icons can only be set on components that exist, and Show may be the first use
    // of the popup.
    EnsureBuilt();
    // Nothing of an earlier popup may fly with this one.
    fameAmount_ = fame;
    inspiradoAmount_ = inspirado;
    const AwardRow* row = FindAwardRow(key);
    // An unknown key is reported but does not stop the popup: its text is empty, the icon keeps
    // its earlier frame, and the amounts are still paid out.
    if (row == nullptr) Gantry::WarningPrint("award: no row for \"%s\"", key.c_str());
    // The key decides here and not the row, so an unknown key with the booster prefix still gets
    // the booster panel.
    if (IsBoosterKey(key)) {
        PopupSteps::SetEnabled(gBoostPanel, true);
        PopupSteps::SetEnabled(gAwardPanel, false);
        PopupSteps::SetText(gBoostInspiradoLabel, Amount(inspirado), false);
        PopupSteps::SetText(gBoostFameLabel, Amount(fame), false);
        PopupSteps::SetText(gBoostHeader, row != nullptr ? row->text : "", false);
        if (row != nullptr) SetSpriteFrame(gBoostIcon, row->icon);
        kind_ = AwardKind::Booster;
        awardName_ = row != nullptr ? row->name : "";
        // OnPublishPressed greys the button and takes its input, so each showing has to undo that.
        SetLook(gPublishBooster, true, kOpaqueWhite);
        return;
    }
    PopupSteps::SetEnabled(gBoostPanel, false);
    PopupSteps::SetEnabled(gAwardPanel, true);
    // Unlike the booster panel, this one hides an amount of 0. With fame 50 and inspirado 0, the
    // fame icon and label and the bonus label are on, and the inspirado icon and label are off.
    PopupSteps::SetEnabled(gInspiradoIcon, inspirado != 0);
    PopupSteps::SetEnabled(gInspiradoLabel, inspirado != 0);
    PopupSteps::SetText(gInspiradoLabel, Amount(inspirado), false);
    PopupSteps::SetEnabled(gFameIcon, fame != 0);
    PopupSteps::SetEnabled(gFameLabel, fame != 0);
    PopupSteps::SetText(gFameLabel, Amount(fame), false);
    PopupSteps::SetEnabled(gBonusLabel, fame != 0 || inspirado != 0);
    PopupSteps::SetText(gAnnouncement, row != nullptr ? row->text : "", false);
    if (row != nullptr) SetSpriteFrame(gAwardIcon, row->icon);
    // Without a row the popup counts as a song award, with an empty award name.
    kind_ = row != nullptr ? row->kind : AwardKind::Song;
    awardName_ = row != nullptr ? row->name : "";
    SetLook(gPublishAward, true, kOpaqueWhite);
}

int AwardPopup::OnOpened() {
    // Lets the OK button work again, as the flag stays set from the previous showing.
    okTaken_ = false;
    if (Gantry::Component* root = RequireComponent(gAwardPopupRoot)) {
        root->SetEnabled(true);
        // A leftover "slideOut" must not run on into the new entrance.
        root->StopAllAnimations(true);
        // The screen file chains "slideIn" after "fadeIn".
        root->PlayAnimation("fadeIn", false);
    }
    // Visible during the entrance only: OnAwardAnimationFinished switches it off when the pickups
    // take its place.
    PopupSteps::SetEnabled(gCollectibles, true);
    // Close takes the input from both buttons, so an opening has to return it.
    PopupSteps::SetInput(gBoostOkButton, true);
    PopupSteps::SetInput(gAwardOkButton, true);
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) hub->ShowBlackout();
    Gantry::UIManager::GetInstance().SetModalLayer(kAwardLayer);
    return 0;
}

void AwardPopup::OnAwardAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name,
                                          bool&) {
    // Ends of animations on other components are not this popup's steps.
    if (component != gAwardPopupRoot.Resolve()) return;
    // A view into the event's own text, good for the comparisons in this call and not to be kept.
    const std::string_view finished = name;
    if (finished == "slideIn") {
        // Goes off just as the hub's own pickups are spawned at the locators, so the two are not
        // on show together.
        PopupSteps::SetEnabled(gCollectibles, false);
        MainGameScreen* hub = PopupSteps::HubOf(*this);
        // Without a hub nothing is spawned, and OnOkPressed then has nothing to fly.
        if (hub == nullptr) return;
        HubPickups& pickups = hub->GetPickups();
        pickups.SpawnPickup(PickupKind::Inspirado, RequireComponent(gInspiradoLocator),
                            RequireComponent(gInspiradoShadowLocator), nullptr);
        pickups.SetupPickupAnimation(PickupKind::Inspirado, nullptr);
        pickups.SpawnPickup(PickupKind::Fame, RequireComponent(gFameLocator),
                            RequireComponent(gFameShadowLocator), nullptr);
        pickups.SetupPickupAnimation(PickupKind::Fame, nullptr);
    } else if (finished == "slideOut") {
        // The second half of Close: the popup is disabled and reported closed only after it has
        // slid away.
        PopupSteps::SetEnabled(gAwardPopupRoot, false);
        UIController::FinishClose();
    }
}

void AwardPopup::OnOkPressed(ComponentButtonPush*) {
    // The OK buttons keep their input until the close: a second press flies nothing.
    if (okTaken_ || !IsOpen()) return;
    // Set before anything flies, so that a quick second press pays out nothing.
    okTaken_ = true;
    // Both pickups fly, an amount of 0 too: the popup stays for half the show.
    float longest = 0.0f;
    // Without a hub the time stays 0 and the close is scheduled with no delay.
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) {
        HubPickups& pickups = hub->GetPickups();
        // The longer of the two flights sets the wait, whichever it is.
        longest = std::max(longest, pickups.FlyPickupToCounter(PickupKind::Fame, fameAmount_, nullptr));
        longest =
            std::max(longest, pickups.FlyPickupToCounter(PickupKind::Inspirado, inspiradoAmount_, nullptr));
    }
    // The amounts are spent now. They stay 0 until the next Show.
    fameAmount_ = 0;
    inspiradoAmount_ = 0;
    // Closes halfway through the longer flight: flights of 1.2 and 0.8 give a wait of 0.6, so the
    // pickups are still on their way when the popup leaves.
    ScheduleControllerCall(this, ControllerCall(this, &AwardPopup::OnCloseDue), longest * 0.5f, 0);
}

// Close checks whether the popup is still open, so this call does nothing if it was closed in the
// meantime.
void AwardPopup::OnCloseDue(intptr_t) {
    Close();
}

void AwardPopup::OnPublishPressed(ComponentButtonPush*) {
    const Gantry::Colour greyed{255, 255, 255, kPublishedAlpha};
    // Both buttons are greyed whichever panel is up. Show restores the one on the panel it
    // displays.
    SetLook(gPublishBooster, false, greyed);
    SetLook(gPublishAward, false, greyed);
    // Sharing is not offered on this platform; the replacements stay unused.
    (void)ShareReplacements();
}

std::vector<std::pair<std::string, std::string>> AwardPopup::ShareReplacements() const {
    const std::string band = GetPlayerBandName();
    // Each kind has its own placeholders. The band's name goes under "[PLAYER NAME]" for songs but
    // under "[PLAYER BAND NAME]" for the other two.
    switch (kind_) {
        case AwardKind::Song: {
            // The song current at the time of the press is used, and its name is left empty if
            // there is none.
            const SongRecord* song = BandModel::GetInstance()->GetCurrentSong();
            return {{"[AWARD NAME]", awardName_},
                    {"[SONG NAME]", song != nullptr ? song->name : ""},
                    {"[PLAYER NAME]", band}};
        }
        case AwardKind::Band:
            return {{"[AWARD NAME]", awardName_}, {"[PLAYER BAND NAME]", band}};
        case AwardKind::Booster:
            return {{"[FAME BOOSTER TYPE]", awardName_}, {"[PLAYER BAND NAME]", band}};
    }
    // Reached only by a value outside the three kinds; it gives no replacements.
    return {};
}

// Begins the close and returns true, or returns false and changes nothing if the popup is not
// open. The popup stays visible until "slideOut" has ended, when OnAwardAnimationFinished calls
// FinishClose.
bool AwardPopup::Close() {
    if (!IsOpen()) return false;
    // Read before the base class closes, so the hub is at hand below whatever that call does to
    // the parent.
    UIController* hubParent = GetParent();
    UIController::Close();
    PopupSteps::Play(gAwardPopupRoot, "slideOut");
    PopupSteps::SetInput(gBoostOkButton, false);
    PopupSteps::SetInput(gAwardOkButton, false);
    if (auto* hub = dynamic_cast<MainGameScreen*>(hubParent)) hub->ShowHud();
    // Given back at once and not after the slide, so the hub takes touches while the popup is
    // still leaving.
    Gantry::UIManager::GetInstance().SetModalLayer(kAllLayers);
    return true;
}

// Lists what the popup needs from its screen file: the screen, the component path, the component
// type and, where one is played, the animation. The paths are written out apart from the handles
// at the top, so a renamed component has to be changed in both places. "Award" has three rows
// because each row holds one animation.
std::vector<ScreenUse> GetAwardPopupUses() {
    return {
        {AwardPopup::kScreen, "Award", "ComponentVisual", "fadeIn"},
        {AwardPopup::kScreen, "Award", "ComponentVisual", "slideIn"},
        {AwardPopup::kScreen, "Award", "ComponentVisual", "slideOut"},
        {AwardPopup::kScreen, "Award.FameBoostPanel", "ComponentVisual", nullptr},
        {AwardPopup::kScreen, "Award.FameBoostPanel.AwardHeaderText", "ComponentText", nullptr},
        {AwardPopup::kScreen, "Award.FameBoostPanel.AwardIcon", "ComponentTexture", nullptr},
        {AwardPopup::kScreen, "Award.FameBoostPanel.InspiradoLabel", "ComponentText", nullptr},
        {AwardPopup::kScreen, "Award.FameBoostPanel.FameLabel", "ComponentText", nullptr},
        {AwardPopup::kScreen, "Award.FameBoostPanel.OKButton", "ComponentButtonPush", nullptr},
        {AwardPopup::kScreen, "Award.FameBoostPanel.ButtonPublishFameBooster", "ComponentButtonPush",
         nullptr},
        {AwardPopup::kScreen, "Award.FameBoostPanel.Collectibles", "ComponentVisual", nullptr},
        {AwardPopup::kScreen, "Award.FameBoostPanel.Collectibles.InspiradoArea.Inspirado.Locator",
         "ComponentVisual", nullptr},
        {AwardPopup::kScreen, "Award.FameBoostPanel.Collectibles.InspiradoArea.InspiradoShadow.Locator",
         "ComponentVisual", nullptr},
        {AwardPopup::kScreen, "Award.FameBoostPanel.Collectibles.FameArea.Fame.Locator", "ComponentVisual",
         nullptr},
        {AwardPopup::kScreen, "Award.FameBoostPanel.Collectibles.FameArea.FameShadow.Locator",
         "ComponentVisual", nullptr},
        {AwardPopup::kScreen, "Award.AwardPanel", "ComponentVisual", nullptr},
        {AwardPopup::kScreen, "Award.AwardPanel.AnnouncementText", "ComponentText", nullptr},
        {AwardPopup::kScreen, "Award.AwardPanel.AwardIcon", "ComponentTexture", nullptr},
        {AwardPopup::kScreen, "Award.AwardPanel.InspiradoIcon", "ComponentVisual", nullptr},
        {AwardPopup::kScreen, "Award.AwardPanel.FameIcon", "ComponentVisual", nullptr},
        {AwardPopup::kScreen, "Award.AwardPanel.InspiradoLabel", "ComponentText", nullptr},
        {AwardPopup::kScreen, "Award.AwardPanel.FameLabel", "ComponentText", nullptr},
        {AwardPopup::kScreen, "Award.AwardPanel.OKButton", "ComponentButtonPush", nullptr},
        {AwardPopup::kScreen, "Award.AwardPanel.BonusLabel", "ComponentText", nullptr},
        {AwardPopup::kScreen, "Award.AwardPanel.ButtonPublishAward", "ComponentButtonPush", nullptr},
    };
}

}  // namespace Tunemoor
