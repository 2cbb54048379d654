// The on-screen keyboard: the UI starts it once and, while it is shown, hands
// it the keys that no focus holder took. A text field opens it with its text,
// hears every proposed change through one callback that may refuse it, and
// closes it again. The base does nothing: each platform has its subclass.
#pragma once

#include <cstdint>

#include "engine/core/events/Delegate.h"
#include "engine/core/math/Vector.h"

namespace Gantry {

// The kind of text a field asks for.
enum KeyboardKind : int32_t {
    kKeyboardDefault = 0,
    kKeyboardNumberPad = 1,
    kKeyboardEmailAddress = 2,
    kKeyboardUrl = 3,
};

class Keyboard {
public:
    // Answers whether the proposed whole text may stand.
    using TextChangedCallback = Delegate1<bool, const char*>;

    static Keyboard& GetInstance();
    // Tests put a recording keyboard in place; null restores the platform's.
    static void SetInstanceForTests(Keyboard* keyboard);

    virtual ~Keyboard() = default;
    virtual void Initialise() { initialised = true; }
    virtual void Key(uint32_t inputCode) { (void)inputCode; }
    virtual void Show() { Create(position_, size_); }
    virtual void Create(const Vector2& position, const Vector2& size) {
        position_ = position;
        size_ = size;
        created_ = true;
    }
    virtual void Update() {}
    virtual void Destroy() {}
    virtual void SetPosition(const Vector2& position) { position_ = position; }
    virtual bool OnTextChanged(const char* proposed) {
        (void)proposed;
        return true;
    }
    virtual void Open(const char* text, int32_t y) {
        (void)text;
        (void)y;
    }
    virtual void Close() {}
    virtual void SetText(const char* text) { (void)text; }
    virtual bool IsOpen() const { return false; }

    void SetTextChangedCallback(const TextChangedCallback& callback) { onTextChanged_ = callback; }
    const TextChangedCallback& GetTextChangedCallback() const { return onTextChanged_; }
    void ClearTextChangedCallback() { onTextChanged_ = TextChangedCallback(); }
    void SetKind(int32_t kind) { kind_ = kind; }
    int32_t GetKind() const { return kind_; }
    bool IsCreated() const { return created_; }

    bool initialised = false;
    bool shown = false;

protected:
    TextChangedCallback onTextChanged_;

private:
    bool created_ = false;
    Vector2 position_;
    Vector2 size_;
    int32_t kind_ = kKeyboardDefault;
};

}  // namespace Gantry
