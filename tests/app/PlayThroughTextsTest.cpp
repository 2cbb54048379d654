// The studio's texts as a player reads them, in frames drawn whole: Billy's
// sale offer names its item and sits clear of its sticker, a bark shows in
// its bubble, and a long title stays inside the charts' row. Its own suite,
// so it runs in a process of its own.
#include "PlayThrough.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/LabelNode.h"
#include "Source/Game/Scene/SpeechBubbleNode.h"
#include "Source/Game/Scene/StudioScene.h"
#include "Source/Game/Screens/Song/SongCharts.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/render/TextBlock.h"

namespace Tunemoor::PlayThrough {

// One test plays a single session through three scenes in turn: a sale hint, three barks and a
// song's landing in the charts. Each scene is triggered directly, waited for in game frames and
// left to settle, then measured through text metrics and world bounds, with shots kept along the
// way. The order matters because the scenes share the session: the hints are tapped away before
// the barks start, and the charts must close before the test's own song record goes out of scope.
class GamePlayThroughTexts : public GamePlayThrough {};

TEST_F(GamePlayThroughTexts, TheStudiosTextsReadWholeInTheirBoxes) {
    ToTheNewBand();
    // A fatal assertion inside a helper only returns from that helper, so the test has to ask for
    // the failure and stop itself.
    if (HasFatalFailure()) return;
    HandTheStudioOver();
    if (HasFatalFailure()) return;
    {
        SCOPED_TRACE("the sale offer");
        LocalScriptServer::GetInstance()->UnlockSpecialSale("inap_drinks_01", 1);
        ASSERT_TRUE(FramesUntil([&] { return IsReady(kHintMain); }, 3 * kFramesPerSecond, "the sale offer"));
        Frames(1.0f);
        auto* text = dynamic_cast<Gantry::ComponentText*>(Find(kHintText));
        auto* sticker = dynamic_cast<Gantry::ComponentVisual*>(Find(".Hints@SaleSticker"));
        ASSERT_NE(text, nullptr);
        ASSERT_NE(sticker, nullptr);
        EXPECT_EQ(std::string(text->GetDisplayText().CStr()),
                  "Special offer! ENERGY DRINK PACK is on sale, for 1 h only.");
        EXPECT_EQ(TextOverflow(*text), "");
        EXPECT_TRUE(sticker->IsActive());
        const Gantry::UIRect words = TextInkOf(*text);
        const Gantry::UIRect badge = sticker->GetWorldBounds();
        // An empty ink box would make the separation check below meaningless, so the text must
        // have drawn something first.
        EXPECT_GT(words.x1, words.x0);
        EXPECT_TRUE(BoxesApart(words, badge))
            << "the sticker (" << badge.x0 << "," << badge.y0 << ")-(" << badge.x1 << "," << badge.y1
            << ") lies over the text (" << words.x0 << "," << words.y0 << ")-(" << words.x1 << "," << words.y1
            << ")";
        // The sticker reads as a sale sticker, not an unlabelled red square:
        // a starburst whose corners show the panel behind it.
        {
            static constexpr int kStickerRed[3] = {0xE0, 0x20, 0x40};
            static constexpr int kSlack = 60;
            const GLTest::Image shot = Screenshot();
            ASSERT_FALSE(shot.rgba.empty());
            // Turns a fraction of the sticker's box into a window pixel and sums the three channel
            // distances from the red. The red itself gives 0, while white gives 31 + 223 + 191 =
            // 445, far over the slack of 60. The point is used directly as an index into the
            // four-byte pixels, so the sticker has to lie inside the shot.
            auto offRed = [&](float u, float v) {
                const Gantry::Vector2 at = WindowPointOf(
                    {badge.x0 + (badge.x1 - badge.x0) * u, badge.y0 + (badge.y1 - badge.y0) * v});
                const uint8_t* p =
                    &shot.rgba[(static_cast<size_t>(at.y) * shot.width + static_cast<size_t>(at.x)) * 4];
                return std::abs(p[0] - kStickerRed[0]) + std::abs(p[1] - kStickerRed[1]) +
                       std::abs(p[2] - kStickerRed[2]);
            };
            for (const auto& [u, v] : {std::pair{0.05f, 0.05f}, std::pair{0.95f, 0.05f},
                                       std::pair{0.05f, 0.95f}, std::pair{0.95f, 0.95f}})
                EXPECT_GT(offRed(u, v), kSlack)
                    << "the sticker's corner " << u << "," << v << " is red: a square";
            // The corner checks alone would also pass with no sticker drawn at all, so one point
            // within the shape must be red.
            EXPECT_LE(offRed(0.5f, 0.2f), kSlack) << "no red sticker drawn";
        }
        KeepShot("texts_sale_offer");
        TapHintsAway();
    }
    StudioScene* studio = session_->GetParts().GetStudioScene();
    ASSERT_NE(studio, nullptr);
    {
        SCOPED_TRACE("a bark");
        const std::vector<MusicianHandle*>& band = BandModel::GetInstance()->GetBand();
        ASSERT_FALSE(band.empty());
        // The bubble holds its whole text: the lines, centred where its label
        // stands, inside the bubble's frame (a bark's first line stood over
        // the bubble's top).
        auto expectHeld = [&](const std::string& text) {
            static constexpr float kSlack = 3.0f;
            SpeechBubbleNode* bubble = studio->GetSpeechBubble();
            ASSERT_NE(bubble, nullptr);
            Gantry::TextBlock* block = bubble->GetLabel()->GetTextBlock();
            ASSERT_NE(block, nullptr);
            block->Update();
            const size_t lines = block->GetLineCount();
            ASSERT_GT(lines, 0u) << text;
            // The first line has a height of its own and each further line adds the line height: a
            // first line of 20 and two more at 24 make 68.
            const float high =
                block->GetFirstLineHeight() + block->GetLineHeight() * static_cast<float>(lines - 1);
            const float* frame = bubble->GetContentRect();
            // The label's position is compared with half extents around the bubble's middle, with
            // y growing downwards. With a half height of 50, a text 68 high centred at -5 spans
            // -39 to 29 and is held.
            const float halfHigh = (frame[3] - frame[1]) * 0.5f, halfWide = (frame[2] - frame[0]) * 0.5f;
            const Gantry::Vector2 middle = bubble->GetLabel()->GetPosition();
            EXPECT_GE(middle.y - high * 0.5f, -halfHigh - kSlack)
                << "\"" << text << "\": the first of its " << lines << " lines stands over the bubble's top";
            EXPECT_LE(middle.y + high * 0.5f, halfHigh + kSlack)
                << "\"" << text << "\": the last of its " << lines << " lines stands under the bubble's foot";
            EXPECT_LE(block->GetBoxWidth() * 0.5f, halfWide) << text;
            EXPECT_LE(high, block->GetBoxHeight() + kSlack) << "\"" << text << "\" does not fit its label";
        };
        const std::string barks[] = {"Tape is running!", Game().Translate("barkRecordingFun_6"),
                                     Game().Translate("barkFullEnergy")};
        const char* shots[] = {"texts_bark", "texts_bark_count_in", "texts_bark_three_lines"};
        for (size_t i = 0; i < std::size(barks); ++i) {
            // Even turns speak from the first musician and odd ones from the last, so the bubble
            // is tried at both ends of the band.
            studio->ShowBark(barks[i], i % 2 == 0 ? band.front() : band.back());
            Frames(0.6f);
            // The shot comes before the checks, so a picture exists even when one of them fails.
            KeepShot(shots[i]);
            expectHeld(barks[i]);
        }
    }
    // The charts are given this record's address, so it is declared outside the block that shows
    // them and must outlive their screen.
    SongRecord song;
    song.name = "Mammoth Women Wandering";  // 23 characters of wide letters: shown whole
    song.chartType = 'L';
    song.chartDebutPosition = 39;
    song.currentPosition = 39;
    song.displayedUnits = 7023.0f;
    {
        SCOPED_TRACE("the charts");
        auto* charts = dynamic_cast<SongCharts*>(Hub().GetChild(HubChild::SongCharts));
        ASSERT_NE(charts, nullptr);
        // The song is set before the screen is pushed, so the charts already have it when they
        // open.
        charts->SetSong(&song);
        Hub().PushChild(charts);
        ASSERT_TRUE(FramesUntil([&] { return charts->GetClimbState() == SongCharts::kRevealed; },
                                10 * kFramesPerSecond, "the song's landing"));
        Frames(0.5f);
        auto* title = dynamic_cast<Gantry::ComponentText*>(charts->GetMyRow()->FindComponent("@Title"));
        ASSERT_NE(title, nullptr);
        // Comparing with the full name catches a shortened title, which could otherwise still fit
        // its box.
        EXPECT_EQ(std::string(title->GetDisplayText().CStr()), song.name);
        EXPECT_EQ(TextOverflow(*title), "");
        const Gantry::UIRect words = TextInkOf(*title);
        EXPECT_GT(words.x1, words.x0);
        EXPECT_LE(words.x1, static_cast<float>(session_->GetWidth())) << "the title runs off the screen";
        KeepShot("texts_charts");
        // Landed, the song's row stands between its neighbours with room
        // around it: none touches it or runs into it.
        {
            static constexpr float kClearance = 8.0f;
            const Gantry::UIRect mine = charts->GetMyRow()->GetWorldBounds();
            int shown = 0;
            for (const SongCharts::RowView& view : charts->GetRows()) {
                auto* other = dynamic_cast<Gantry::ComponentVisual*>(view.row.Get());
                // Inactive or fully transparent rows, and those wholly above or below the screen,
                // are not seen and so don't count as neighbours.
                if (other == nullptr || !other->IsActive() || other->GetWorldColour().a == 0) continue;
                const Gantry::UIRect box = other->GetWorldBounds();
                if (box.y1 < 0.0f || box.y0 > static_cast<float>(session_->GetHeight())) continue;
                ++shown;
                // Only one of the two differences can be positive, the one on the side where the
                // other row lies. Against a row at 300-360, one at 370-430 gives max(10, -130) =
                // 10 and passes; one at 350-410 gives -10, an overlap, and fails.
                const float gap = std::max(box.y0 - mine.y1, mine.y0 - box.y1);
                EXPECT_GE(gap, kClearance)
                    << "row " << view.position << " (" << box.y0 << "-" << box.y1
                    << ") against the song's row (" << mine.y0 << "-" << mine.y1 << ")";
            }
            // With every row skipped, the loop would pass without having compared anything.
            EXPECT_GT(shown, 0) << "no other row drawn";
        }
        // The song's row grows as the others leave: it stays on the screen.
        ASSERT_TRUE(FramesUntil([&] { return charts->GetClimbState() == SongCharts::kLeaving; },
                                5 * kFramesPerSecond, "the rows' leaving"));
        // The row is measured a second into the leaving, so that its growth shows in the bounds.
        Frames(1.0f);
        auto* row = dynamic_cast<Gantry::ComponentVisual*>(charts->GetMyRow());
        ASSERT_NE(row, nullptr);
        EXPECT_LE(row->GetWorldBounds().x1, static_cast<float>(session_->GetWidth()) + 0.5f)
            << "the song's row runs off the screen";
        EXPECT_EQ(TextOverflow(*title), "");
        EXPECT_LE(TextInkOf(*title).x1, static_cast<float>(session_->GetWidth()))
            << "the title runs off the screen";
        KeepShot("texts_charts_leaving");
        // Waiting for the close keeps the song alive for as long as the screen is open.
        ASSERT_TRUE(
            FramesUntil([&] { return !charts->IsOpen(); }, 10 * kFramesPerSecond, "the charts' close"));
        Frames(1.5f);
    }
}

}  // namespace Tunemoor::PlayThrough
