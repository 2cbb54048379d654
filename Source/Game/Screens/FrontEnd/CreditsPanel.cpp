/*
 * Opens, fills and closes the credits roll of the start screen. Bind attaches the button and touch
 * handlers; the button fills the pages from the credits table, shows the roll over its blackout
 * and places it at the start of its loop. A tap on the roll hides both again and sets the page
 * count to 0, which is what lets FillCredits run anew at the next opening.
 */
#include "Source/Game/Screens/FrontEnd/CreditsPanel.h"

#include <cmath>

#include "Source/Game/Screens/Common/FrontEndSteps.h"
#include "Source/Game/Screens/FrontEnd/CreditsTable.h"
#include "Source/Game/Screens/FrontEnd/StartScreen.h"
#include "Source/Game/Screens/FrontEnd/StartScreenPaths.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentCredits.h"

namespace Tunemoor {

namespace {

using namespace StartScreenPaths;

Gantry::ComponentCredits* CreditsComponent() {
    return Credits.ResolveAs<Gantry::ComponentCredits>();
}

}  // namespace

void CreditsPanel::Bind() {
    if (auto* button = dynamic_cast<ComponentButtonPush*>(FrontEnd::Find(CreditsButton)))
        button->pushEvent.AddListener(this, &CreditsPanel::OnCreditsButton);
    if (Gantry::Component* credits = FrontEnd::Find(Credits)) {
        credits->OnTouchDownEvent.AddListener(this, &CreditsPanel::OnTouchDown);
        credits->OnTouchUpEvent.AddListener(this, &CreditsPanel::OnTouchUp);
    }
}

void CreditsPanel::OnCreditsButton(ComponentButtonPush*) {
    FillCredits();
    // Only the settings panel slides out; the screen stays.
    screen_.CloseSettingsPanel();
    // Has to follow CloseSettingsPanel, since a close marked pending by that call would survive an
    // earlier clear.
    screen_.ClearClosePending();
    FrontEnd::Enable(CreditsBlackout, true);
    FrontEnd::Enable(Credits, true);
    Gantry::ComponentCredits* credits = CreditsComponent();
    if (credits == nullptr) return;
    // Lays out the freshly filled pages at once, before GetLoopStart is read for the starting
    // position.
    credits->UpdateLayout(0.0f);
    // The roll starts just outside the visible pane.
    credits->SetContentPosition(Gantry::Vector2{credits->GetContentPosition().x, credits->GetLoopStart()});
}

void CreditsPanel::FillCredits() {
    Gantry::ComponentCredits* credits = CreditsComponent();
    if (credits == nullptr) return;
    auto* pages = credits->FindProperty<int32_t>("numPages");
    // Pages already present are kept, so a second press while the roll is filled does not rebuild
    // it.
    if (pages != nullptr && pages->GetValue() >= 1) return;
    credits->SetNumPages(GetCreditsCount());
    const CreditsEntry* rows = GetCreditsTable();
    for (int32_t i = 0; i < GetCreditsCount(); ++i) {
        Gantry::Component* page = credits->GetPage(i);
        Gantry::Component* text = page != nullptr ? page->FindComponent("@Text") : nullptr;
        // A row whose page or text is missing is skipped, and the rows after it are still filled.
        if (page == nullptr || text == nullptr) continue;
        const bool heading = rows[i].isHeading != 0;
        page->SetProperty<float>("height", heading ? kHeadingHeight : kNameHeight);
        text->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(rows[i].text));
        text->SetProperty<Gantry::Vector3>("position", Gantry::Vector3{0.0f, heading ? 10.0f : -5.0f, 0.0f});
        text->SetProperty<float>("fontSize", heading ? kHeadingFontSize : kNameFontSize);
    }
    // The heights were changed page by page above, so the docking has to be worked out again.
    credits->InvalidateDocking();
}

void CreditsPanel::OnTouchDown(Gantry::Component*, const Gantry::Vector2& point, bool& handled) {
    touchDown_ = true;
    touchStart_ = point;
    handled = true;
}

void CreditsPanel::OnTouchUp(Gantry::Component*, const Gantry::Vector2& point, bool& handled) {
    handled = true;
    touchDown_ = false;
    const float dx = point.x - touchStart_.x;
    const float dy = point.y - touchStart_.y;
    // Compares only the end points: a move of 3 by 4 counts as 5, and a drag that returns to its
    // start counts as a tap. A distance of exactly kTapDistance is already a drag and leaves the
    // credits open.
    if (std::sqrt(dx * dx + dy * dy) >= kTapDistance) return;
    FrontEnd::Enable(CreditsBlackout, false);
    FrontEnd::Enable(Credits, false);
    // The next opening fills the pages anew.
    if (Gantry::ComponentCredits* credits = CreditsComponent()) credits->SetNumPages(0);
}

}  // namespace Tunemoor
