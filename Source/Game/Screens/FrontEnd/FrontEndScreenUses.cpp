/*
 * Builds a flat list of the components that the start screen and the login screen rely on, giving
 * for each entry the screen name, the component path, the component type and, where one is named,
 * an animation. Two blocks fill the same vector in turn, each opening its own path namespace and
 * defining its own add helper, so equal path names in the two namespaces do not clash. Paths held
 * by a ComponentPath go in through add, while paths joined on the spot go through KeptUsePath. The
 * order of the entries is simply the order of the calls.
 */
#include <string>

#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/Screens/FrontEnd/LoginPaths.h"
#include "Source/Game/Screens/FrontEnd/StartScreenPaths.h"

namespace Tunemoor {

namespace {

constexpr const char* kStart = "StartScreen";
constexpr const char* kLogin = "Login";

}  // namespace

std::vector<ScreenUse> GetFrontEndScreenUses() {
    std::vector<ScreenUse> uses;
    {
        using namespace StartScreenPaths;
        // One call makes one entry, so a component with several animations is added once for each
        // of them: Root goes in twice, with slideIn and with slideOut. Leaving out the last
        // argument stores a null animation, which marks an entry that names a component and its
        // type alone.
        auto add = [&uses](ComponentPath& p, const char* type, const char* animation = nullptr) {
            uses.push_back({kStart, p.GetPath().c_str(), type, animation});
        };
        for (const char* a : {"slideIn", "slideOut"}) add(Root, "Component", a);
        for (const char* a : {"showProfiles", "hideProfiles"}) add(Panel, "ComponentVisual", a);
        for (const char* a : {"slideInPanel", "slideOutPanel"}) add(SettingsPanel, "ComponentVisual", a);
        // Both login buttons are listed under the same component type. Each gives three entries:
        // two for its animations and one for the message window below it, which makes six in
        // total.
        for (ComponentPath* b : {&FacebookLogin, &GooglePlusLogin}) {
            add(*b, "ComponentPostToFaceBookButton", "hide");
            add(*b, "ComponentPostToFaceBookButton", "hideRight");
            // The joined path is a temporary string that is gone at the end of the statement. Its
            // text therefore goes through KeptUsePath and not through a bare c_str(), as add does
            // with a path that a ComponentPath holds.
            uses.push_back(
                {kStart, KeptUsePath(b->GetPath() + ".MessageWindow"), "ComponentVisual", nullptr});
        }
        for (ComponentPath* b : {&SoundMute, &MusicMute}) {
            add(*b, "ComponentButtonPush", "Muted");
            add(*b, "ComponentButtonPush", "Unmuted");
        }
        add(PlayButton, "ComponentButtonPush", "showProfiles");
        for (ComponentPath* b : {&SettingsButton, &CreditsButton, &SupportButton, &ResetButton, &LogoutButton,
                                 &PrivacyPolicyButton, &DialogDeleteButton, &DialogCancelButton})
            add(*b, "ComponentButtonPush");
        for (ComponentPath* t : {&BuildLabel, &BuildNumber, &OnlineId, &LoginText}) add(*t, "ComponentText");
        for (ComponentPath* v : {&TopLeftAnchor, &SocialButtons, &SlotsPanel, &DeletePane, &ConfettiLocator,
                                 &LoginArrow, &CreditsBlackout, &Background, &SocialNetworkLogo})
            add(*v, "ComponentVisual");
        add(DeleteScreen, "ComponentVisual", "reveal");
        add(Credits, "ComponentCredits");
        uses.push_back(
            {kStart, KeptUsePath(Credits.GetPath() + ".SwipiePageTemplate@Text"), "ComponentText", nullptr});
        // Slots count from 1 here, unlike the zero-based loops of the login block. Each slot adds
        // six entries, two animations and four child components, so the three slots add eighteen.
        for (int n = 1; n <= 3; ++n) {
            ComponentPath& slot = SlotButton(n);
            add(slot, "ComponentButtonPush", "RevealDeleteConfirm");
            add(slot, "ComponentButtonPush", "HideDeleteConfirm");
            uses.push_back(
                {kStart, KeptUsePath(slot.GetPath() + ".ComponentText"), "ComponentText", nullptr});
            uses.push_back(
                {kStart, KeptUsePath(slot.GetPath() + ".Background"), "ComponentTexture", nullptr});
            uses.push_back(
                {kStart, KeptUsePath(slot.GetPath() + ".DeleteButton"), "ComponentButtonPush", nullptr});
            uses.push_back(
                {kStart, KeptUsePath(slot.GetPath() + ".ConfirmDelete"), "ComponentButtonPush", nullptr});
        }
    }
    {
        using namespace LoginPaths;
        auto add = [&uses](ComponentPath& p, const char* type, const char* animation = nullptr) {
            uses.push_back({kLogin, p.GetPath().c_str(), type, animation});
        };
        for (const char* a : {"zoom", "finalTransition"}) add(Root, "Component", a);
        add(Blackout, "ComponentVisual", "fadeFromBlack");
        add(Title, "ComponentText", "fadeTitleOut");
        // Login.cpp plays both hideRamdomButton and hideRandomButton, so both spellings have to
        // stay in the list. Correcting one of them here would drop an animation that the screen
        // still asks for.
        for (const char* a :
             {"slideIn", "slideInFast", "showRandomButton", "hideRamdomButton", "hideRandomButton"})
            add(RandomBandButton, "ComponentButtonPush", a);
        for (const char* a : {"slideBackButtonIn", "slideBackButtonOut", "zoom", "keyboardHide"})
            add(BackButton, "ComponentButtonPush", a);
        for (const char* a : {"slideOut", "slideOKIn", "slideOKOut"}) add(GoButton, "ComponentButtonPush", a);
        for (const char* a : {"fadeIn", "fadeOut", "keyboardHide"}) add(NameArea, "ComponentVisual", a);
        for (const char* a : {"showStartRecording", "hideStartRecording", "keyboardHide2"})
            add(StartButton, "ComponentButtonPush", a);
        for (const char* a : {"popIn", "fadeOut"}) add(DetailsArea, "ComponentVisual", a);
        for (const char* a : {"fadeStarsIn", "fadeStarsOut"}) add(BackgroundScene, "ComponentVisual", a);
        add(NameField, "ComponentTextInput");
        add(TextEntryArea, "ComponentVisual");
        add(RandomNameButton, "ComponentButtonPush");
        add(ActionButton, "ComponentButtonPush");
        add(ActionLabel, "ComponentText");
        for (ComponentPath* t : {&MusicianName, &MusicianBio}) add(*t, "ComponentText");
        for (ComponentPath* v : {&DetailsPane, &DetailsBlackout, &ChooseBand, &CandidatesArea, &BandArea})
            add(*v, "ComponentVisual");
        for (int i = 0; i < 10; ++i) {
            add(CandidateSlot(i), "ComponentMusicianDragDropArea", "popIn");
            add(CandidateSlot(i), "ComponentMusicianDragDropArea", "popOut");
        }
        for (int i = 0; i < 4; ++i) {
            add(Star(i), "ComponentVisual");
            add(SilhouettePose(i), "ComponentTexture");
            // The band slot's path is the prefix with the index appended, so the four entries end
            // in 0 to 3. It is a joined string and needs KeptUsePath for the same reason as the
            // child paths above.
            uses.push_back({kLogin, KeptUsePath(BandSlotPrefix.GetPath() + std::to_string(i)),
                            "ComponentMusicianDragDropArea", nullptr});
        }
        add(CenterAnchor, "ComponentVisual", "present");
        for (ComponentPath* t : {&Text1, &Text2, &Text3}) add(*t, "ComponentText", "present");
        add(LogoNamePair, "ComponentVisual", "present");
        add(BandName, "ComponentText", "revealName");
        add(BandSilhouette, "ComponentVisual", "reveal");
        for (ComponentPath* v : {&FogBackLocator, &FogFrontLocator}) add(*v, "ComponentVisual");
    }
    return uses;
}

}  // namespace Tunemoor
