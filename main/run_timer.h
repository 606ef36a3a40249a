// The run timer (the `timer` option): the run's time from the end of the intro, in minutes, seconds
// and hundredths counted from the stage's frames (never a clock), drawn small in the top right
// corner beside the game's frames; from the goal on, the run's time at the goal (its split) with how
// far it lies before or behind the best split with the same animal. The chase's time left is the
// game's own countdown.
#pragma once

#include <string>

constexpr int NoSplit = -1;

// Called by the extras as a stage game begins: the best split so far with the animal, in frames
// (NoSplit: none).
void BeginRunTimer(int bestSplitFrames);
// Called by the extras' decorator at each frame presented during a stage game.
void DrawRunTimer();

// A time of frames as the timer shows it: "m:ss.hh", hundredths cut, not rounded ("0:26.95").
std::string RunTimeText(int frames);
// A split's distance from the best, signed: "-0.52", "+1:02.33".
std::string SplitDifferenceText(int frames, int bestFrames);
