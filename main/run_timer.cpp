/*
 * Draws the run's time in the top right corner, worked out afresh at each call from the stage's
 * frame counts. BeginRunTimer sets the one value kept between frames, the best split, which
 * DrawRunTimer compares with once the goal is reached. Frames become hundredths first and text
 * after that.
 */
#include "main/run_timer.h"

#include "kit/kit.h"
#include "stage/stage_loop.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int TextSize = 16;
constexpr int RightEdge = ScreenWidth - 6;
constexpr int Top = 2;
constexpr int Padding = 3;
constexpr int Gap = 8;
constexpr int FramesPerSecond = 60;
constexpr int BackingAlpha = 128;

int bestSplit = NoSplit;

// Hundredths of a second in a number of frames, cut.
long long Hundredths(long long frames) {
    // Multiplies before dividing to keep the fraction: 1617 frames give 2695, shown as 0:26.95.
    return frames * 100 / FramesPerSecond;
}

std::string TimeOfHundredths(long long hundredths) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return text;
}

std::string ShortTimeOfHundredths(long long hundredths) {
    if (hundredths >= 6000) return TimeOfHundredths(hundredths);
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", hundredths / 100, hundredths % 100);
    return text;
}

// The run's frames as the player lived them: a death stops the clock where the fade began.
int RunFramesShown() {
    int frames = StageGame.runFrames;
    // The frame count goes on during the fade, so the fade's frames after its first are taken off:
    // 610 frames at a FadeCounter of 11 show as 600.
    if (StageMode == StageRun && FadeCounter > 0) frames -= FadeCounter - 1;
    return frames < 0 ? 0 : frames;
}

// Draws the text with its right edge at right, over a dark backing; returns its left edge.
int DrawRightAligned(int right, const std::string& text, Colour colour) {
    const int width = DecorationTextWidth(TextSize, text.c_str());
    const int left = right - width;
    DecorateBox(left - Padding, Top - 1, width + 2 * Padding, TextSize + 2, MakeColour(0, 0, 0),
                BackingAlpha);
    DecorateText(left, Top, TextSize, text.c_str(), colour);
    // This is the box's edge, so the next text's own padding comes out of Gap and 5 pixels stay
    // clear.
    return left - Padding;
}

} // namespace

std::string RunTimeText(int frames) {
    return TimeOfHundredths(Hundredths(frames < 0 ? 0 : frames));
}

std::string SplitDifferenceText(int frames, int bestFrames) {
    // Frames are subtracted before the cut, so 2 against 1 gives +0.01 although the times read
    // 0.03 and 0.01. An equal split gives +0.00.
    const long long difference = Hundredths(std::llabs(static_cast<long long>(frames) - bestFrames));
    std::string text(1, frames < bestFrames ? '-' : '+');
    text.append(ShortTimeOfHundredths(difference));
    return text;
}

void BeginRunTimer(int bestSplitFrames) {
    bestSplit = bestSplitFrames;
}

void DrawRunTimer() {
    const Colour white = MakeColour(255, 255, 255);
    if (StageMode == StageIntro || StageMode == StageRun) {
        DrawRightAligned(RightEdge, RunTimeText(StageMode == StageRun ? RunFramesShown() : 0), white);
        return;
    }
    // Past the run the time stays at the split, and nothing is drawn if the goal was not reached.
    if (!StageGame.reachedGoal) return;
    const int split = StageGame.runFrames;
    const int left = DrawRightAligned(RightEdge, RunTimeText(split), white);
    if (bestSplit == NoSplit) return;
    const Colour colour = split < bestSplit ? MakeColour(96, 255, 96) : MakeColour(255, 112, 96);
    DrawRightAligned(left - Gap, SplitDifferenceText(split, bestSplit), colour);
}
