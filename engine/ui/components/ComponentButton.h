// Push, toggle and radio buttons and the expanding item: components that
// answer taps with their own events and show a pressed look.
#pragma once

#include <cstdint>

#include "engine/ui/components/ComponentWindow.h"

namespace Gantry {

class ComponentText;

constexpr uint32_t kComponentButtonTypeId = 12;
constexpr uint32_t kComponentButtonRadioTypeId = 13;
constexpr uint32_t kComponentButtonToggleTypeId = 14;
constexpr uint32_t kComponentExpandingItemTypeId = 20;

// Half the colour default's red, green and blue, truncated; alpha kept.
Colour DefaultPressedStateColour();

class ComponentButton : public ComponentWindow {
public:
    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentButton();
    ~ComponentButton() override;

    void SetContentString(const char* text) override;
    bool MatchesKey(uint16_t inputCode) override;
    void ListSpecialAnimationNames(std::vector<AsciiString>& list) override;

    virtual void FireButtonPressed();
    virtual void ShowPressedState();
    virtual void ShowReleasedState();
    void UpdateKeyCode();
    void BindCaption();

    int32_t GetKeyCode() const { return m_keyCode; }
    bool ShowsPressed() const { return m_bShowsPressed; }
    Component* GetCaption() const { return m_pCaption; }

    UIEvent<Component*, bool&> OnButtonPressed;

protected:
    explicit ComponentButton(const ComponentTypeInfo& typeInfo);

    // For a derived button whose own steps must run before the touch
    // handling: it unhooks these and calls them from its own listeners.
    void DetachTouchHandlers();
    void OnDown(Component*, const Vector2&, bool& handled);
    void OnUp(Component*, const Vector2&, bool& handled);
    void OnUpOutside(Component*, const Vector2&, bool& handled);

private:
    void OnMovedOutside(Component*, const Vector2&, bool& handled);
    void OnMoved(Component*, const Vector2&, bool& handled);
    void OnButtonPropertyChanged(Component*, BindablePropertyBase* property, bool& handled);
    void OnButtonLoaded(Component*, bool& handled);
    void OnButtonFocusLost(Component*, bool& handled);
    void OnButtonInput(Component*, uint16_t& inputCode, bool& handled);

    int32_t m_keyCode = 0;
    bool m_bShowsPressed = false;
    BindableProperty<AsciiString>* m_pKeyName = nullptr;
    BindableProperty<AsciiString>* m_pText = nullptr;
    BindableProperty<float>* m_pFontSize = nullptr;
    BindableProperty<Colour>* m_pTextColour = nullptr;
    BindableProperty<Colour>* m_pNormalStateColour = nullptr;
    BindableProperty<Colour>* m_pPressedStateColour = nullptr;
    Component* m_pCaption = nullptr;
};

// A check box: "checked" flips on a tap; "enabledTexture" and
// "disabledTexture" children mirror it.
class ComponentButtonToggle : public ComponentVisual {
public:
    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentButtonToggle();
    ~ComponentButtonToggle() override;

    void BindData() override;
    void OnPropertyChanged(BindablePropertyBase& property) override;

    void SetUpStateTextures();
    void UpdateStateTextures();
    void ApplyInitStateVar();
    void ShowPressedState();
    void ShowReleasedState();

    bool IsChecked() const { return m_pChecked->GetValue(); }
    void SetChecked(bool value) { m_pChecked->SetValue(value); }
    bool ShowsPressed() const { return m_bShowsPressed; }

    // Listeners may write the new value: a veto or a forced state.
    UIEvent<bool*> OnCheckChangedEvent;
    UIEvent<Component*> OnToggleOn;
    UIEvent<Component*> OnToggleOff;

protected:
    explicit ComponentButtonToggle(const ComponentTypeInfo& typeInfo);

    BindableProperty<bool>* m_pChecked = nullptr;

private:
    void OnDown(Component*, const Vector2&, bool& handled);
    void OnUp(Component*, const Vector2&, bool& handled);
    void OnUpOutside(Component*, const Vector2&, bool& handled);
    void OnMovedOutside(Component*, const Vector2&, bool& handled);
    void OnToggleFocusLost(Component*, bool& handled);
    void BindStateTexture(Component* child);

    bool m_bShowsPressed = false;
    BindableProperty<Colour>* m_pNormalStateColour = nullptr;
    BindableProperty<Colour>* m_pPressedStateColour = nullptr;
    Component* m_pEnabledTexture = nullptr;
    Component* m_pDisabledTexture = nullptr;
};

// Radios sharing a "groupId" (0 or more) form a group in which checking one
// unchecks the others.
class ComponentButtonRadio : public ComponentButtonToggle {
public:
    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentButtonRadio();
    ~ComponentButtonRadio() override;

    void UpdateLayout(float dt) override;
    void InvalidateLayout() override;
    void UpdateRadioGroup();
    int32_t GetCurrentGroup() const { return m_currentGroup; }

private:
    void OnRadioPropertyChanged(Component*, BindablePropertyBase* property, bool& handled);

    BindableProperty<int32_t>* m_pGroupId = nullptr;
    int32_t m_currentGroup = -1;
};

// A tappable list entry that grows to "regularHeight" x "expandMult" and back
// on each completed tap, turning a drop arrow and fading a hidden part.
class ComponentExpandingItem : public ComponentWindow {
public:
    static constexpr float kChangeSeconds = 0.3f;
    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentExpandingItem();
    ~ComponentExpandingItem() override;

    void UpdateLayout(float dt) override;
    void ToggleExpanded();

    float GetHeightFactor() const { return m_heightFactor; }
    Component* GetDropArrow() const { return m_pDropArrow; }
    Component* GetHidden() const { return m_pHidden; }

    UIEvent<Component*, bool&> m_onButtonPressed;

private:
    void HandleFinishedLoading(Component*, bool& handled);
    void HandlePropertyChanged(Component*, BindablePropertyBase* property, bool& handled);
    void HandleTouchDown(Component*, const Vector2&, bool& handled);
    void HandleTouchUp(Component*, const Vector2&, bool& handled);
    void HandleTouchUpHeldOutside(Component*, const Vector2&, bool& handled);
    void HandleTouchMovedOutside(Component*, const Vector2&, bool& handled);
    void ResolveDropArrow();
    void ResolveHidden();

    BindableProperty<float>* m_pExpandMult = nullptr;
    BindableProperty<AsciiString>* m_pDropArrowComp = nullptr;
    BindableProperty<AsciiString>* m_pHiddenComponent = nullptr;
    BindableProperty<float>* m_pRegularHeight = nullptr;
    Component* m_pDropArrow = nullptr;
    Component* m_pHidden = nullptr;
    float m_heightFactor = 1.0f;
    float m_elapsed = kChangeSeconds;
    float m_fromHeight = 0.0f;
    float m_toHeight = 0.0f;
    bool m_bButtonDown = false;
};

}  // namespace Gantry
