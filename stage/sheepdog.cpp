#include "stage/sheepdog.h"

#include "input/input.h"
#include "kit/kit.h"
#include "stage/motion.h"
#include "stage/stage_state.h"

#include <cmath>

std::list<Sheepdog> SheepdogList;

namespace {

// The dog is steered by a mask of InputState bits, as the animal is by the player's input.
int CommandFor(Sheepdog& dog, float playerX) {
    switch (dog.state) {
    case DogEnter:
        dog.facing = 1;
        return InputLeft;
    case DogPause:
        return 0;
    case DogRun: {
        int command = dog.facing == 0 ? InputRight : InputLeft;
        // Measured before this frame's step and rounded to float; both tests strict. The request is
        // used up even when the dog cannot jump (still in the air from an earlier jump).
        const float distance =
            static_cast<float>(std::fabs(static_cast<double>(dog.x) - static_cast<double>(playerX)));
        if (dog.jumpRange > DogJumpRangeMin && static_cast<float>(dog.jumpRange) > distance) {
            command |= InputButton1;
            dog.jumpRange = 0;
        }
        return command;
    }
    default:
        RaiseDebugBreak();
        return 0;
    }
}

void BeginPause(Sheepdog& dog) {
    dog.state = DogPause;
    dog.stateFrames = 0;
}

// Tested on the position after this frame's step, flight and landing.
void Transition(Sheepdog& dog) {
    switch (dog.state) {
    case DogEnter:
        if (dog.x < DogFieldRight) BeginPause(dog);
        break;
    case DogPause:
        if (dog.stateFrames >= DogPauseFrames) {
            dog.state = DogRun;
            dog.jumpRange = RandomUpTo(DogJumpRangeMax);
            dog.stateFrames = 0;
        }
        break;
    case DogRun:
        // The dog turns as the run ends, so the whole pause shows it facing the next run's way.
        if (dog.facing == 0) {
            if (dog.x > DogFieldRight) {
                dog.facing = 1;
                BeginPause(dog);
            }
        } else if (dog.x < DogFieldLeft) {
            dog.facing = 0;
            BeginPause(dog);
        }
        break;
    default:
        break;
    }
}

} // namespace

void UpdateSheepdog(Sheepdog& dog, float playerX) {
    const int command = CommandFor(dog, playerX);
    if (command & InputLeft) dog.x = dog.x - DogStep;
    if (command & InputRight) dog.x = dog.x + DogStep;
    if (dog.y > 0.0f) AdvanceBody(dog, WindSpeed);
    if (JumpOrLand(JumpingBodyOf(dog), (command & InputButton1) != 0) == JumpCase::Jumped)
        PlayEffect(EffectBark);
    dog.stateFrames += 1;
    Transition(dog);
}
