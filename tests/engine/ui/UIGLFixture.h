// UI tests on the software GL device: each leaves the UI manager, the sprite
// batch and the renderer as the next test expects to find them.
#pragma once

#include "engine/render/SpriteBatch.h"
#include "engine/ui/UIManager.h"
#include "tests/engine/render/GLTestContext.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace UITest {

class GLFixture : public GLTest::Fixture {
protected:
    void TearDown() override {
        if (IsSkipped()) return;
        Gantry::UIManager::GetInstance().ResetForTests();
        Gantry::SpriteBatch::GetInstance().Shutdown();
        RenderTest::ResetRenderer();
    }
};

}  // namespace UITest
