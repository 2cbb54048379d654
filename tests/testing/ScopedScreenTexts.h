// Text objects for a test that builds screens: fake blocks from one fake
// factory kept for the whole run (the texts a screen keeps stay valid after
// the test), with its font as the UI's default until the scope ends.
#pragma once

#include <string>

#include "engine/ui/UIManager.h"
#include "tests/testing/FakeTextObjects.h"

namespace Gantry::Testing {

class ScopedScreenTexts {
public:
    ScopedScreenTexts() : font_(UIManager::GetInstance().GetDefaultFontPath().CStr()) {
        SetTextObjectFactory(&Texts());
        UIManager::GetInstance().SetDefaultFontPath(Texts().fonts.begin()->c_str());
    }
    ~ScopedScreenTexts() {
        SetTextObjectFactory(nullptr);
        UIManager::GetInstance().SetDefaultFontPath(font_.c_str());
    }
    ScopedScreenTexts(const ScopedScreenTexts&) = delete;
    ScopedScreenTexts& operator=(const ScopedScreenTexts&) = delete;

    static FakeTextObjects& Texts() {
        static FakeTextObjects texts;
        return texts;
    }

private:
    std::string font_;
};

}  // namespace Gantry::Testing
