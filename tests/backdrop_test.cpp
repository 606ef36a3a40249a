// The frame's backdrop drawn only where needed (kit/core/backdrop.h) gives the very frames that
// drawing every call whole gives: whole games played both ways, every frame presented compared, the
// back buffer and the kit's copy of it that the screen shows.
#include "kit/core/backdrop.h"
#include "kit/core/draw.h"
#include "kit/platform/headless/headless.h"
#include "tests/reliability/game_driver.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::uint64_t Hash(const SDL_Surface* picture) {
    std::uint64_t hash = 14695981039346656037ull;
    if (!picture) return 0;
    for (int y = 0; y < picture->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(picture->pixels) + y * picture->pitch;
        for (int x = 0; x + 8 <= picture->w * picture->format->BytesPerPixel; x += 8) {
            std::uint64_t word;
            std::memcpy(&word, row + x, sizeof word);
            hash = (hash ^ word) * 1099511628211ull;
        }
    }
    return hash;
}

struct Frames {
    std::vector<std::uint64_t> drawn, shown;
};

Frames Play(const PlayPlan& plan, bool keepBackdrop) {
    Frames frames;
    KeepBackdrop(keepBackdrop);
    const GameRun run = PlayWholeGame(plan, [&](GameEvent event, GamePhase) {
        if (event == GameEvent::Present) {
            frames.drawn.push_back(Hash(BackBuffer()));
            frames.shown.push_back(Hash(HeadlessShownPicture()));
        }
        return false;
    });
    KeepBackdrop(true);
    EXPECT_TRUE(run.won || run.died);
    return frames;
}

using Backdrop = GameInScratchDirectory;

TEST_F(Backdrop, FramesAreTheSameAsDrawingEveryCallWhole) {
    for (const PlayPlan& plan : {WinningPlan(Cow), LosingPlan(Chicken)}) {
        SCOPED_TRACE(plan.animal == Cow ? "the cow wins" : "the chicken loses");
        const Frames whole = Play(plan, false);
        const Frames kept = Play(plan, true);
        ASSERT_GT(whole.drawn.size(), 1000u);
        ASSERT_EQ(kept.drawn.size(), whole.drawn.size());
        for (size_t i = 0; i < whole.drawn.size(); ++i) {
            ASSERT_EQ(kept.drawn[i], whole.drawn[i]) << "the back buffer of frame " << i;
            ASSERT_EQ(kept.shown[i], whole.shown[i]) << "the picture shown for frame " << i;
        }
    }
}

} // namespace
