// A fresh UI manager with the widget types registered, and a stand-in
// screen whose scale a test sets, for the widget tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/WidgetRegistration.h"
#include "tests/engine/render/RecordingGL.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/testing/ComponentTreeBuilder.h"
#include "tests/testing/RecordingSpriteBatch.h"

namespace WidgetTest {

class WidgetFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(960, 640); }
    // Without the default textures unless asked (their files are missing; the
    // blank one is made in memory).
    void Start(uint32_t designWidth, uint32_t designHeight,
               Gantry::UISettings settings = Gantry::UISettings(), bool defaultTextures = false) {
        Gantry::UIManager::GetInstance().ResetForTests();
        Gantry::RegisterWidgetComponents();
        Gantry::RenderDevice::GetInstance().SetViewSize(960, 640);
        settings.loadDefaultTextures = defaultTextures ? 1 : 0;
        settings.designWidth = designWidth;
        settings.designHeight = designHeight;
        Gantry::UIManager::GetInstance().Init(settings, "~base");
    }
    void TearDown() override { Gantry::UIManager::GetInstance().ResetForTests(); }

    Gantry::UIManager& ui() { return Gantry::UIManager::GetInstance(); }

    Gantry::Testing::ComponentTreeBuilder tree;
};

// With a scratch "data" mount, recorded GL and an empty sprite-frame cache,
// for components that load textures and sheets.
class TexturedFixture : public WidgetFixture {
protected:
    void SetUp() override {
        RenderTest::ResetRenderer();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        dir = RenderTest::MountScratch("data", 6);
        WidgetFixture::SetUp();
    }
    void TearDown() override {
        WidgetFixture::TearDown();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        RenderTest::ResetRenderer();
    }

    RecordingGL::Scope gl;
    std::string dir;
    Gantry::Testing::RecordingSpriteBatch batch;
};

}  // namespace WidgetTest
