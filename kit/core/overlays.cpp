// The kit's copy of the frame shown, and what the kit draws over it: the pause and the notice.
// Called by the pump (pump.cpp) at each frame presented and each wait, by the kit's keys (P, Pause,
// a pad's Start, M), by KitInit and KitEnd (startup.cpp), and by the platforms (ChangesOf,
// ShownNotice). Everything here draws on the kit's own pictures, never into the game's back buffer,
// so no trace, replay or test that reads the game's frame ever sees it.
#include "kit/core/backdrop.h"
#include "kit/core/core.h"
#include "kit/core/decorate.h"
#include "kit/core/draw.h"
#include "kit/core/language.h"
#include "kit/core/log.h"
#include "kit/core/pause_menu.h"
#include "kit/core/platform.h"
#include "kit/kit.h"

#include <cstring>

namespace {

// Pause: the game stands still exactly as it does behind an inactive window, while the last frame
// shown stays on screen dimmed, with the kit's pause menu (or its question before quitting) over it.
SDL_Surface* shownFrame = nullptr; // a copy of the last frame presented
SDL_Surface* overlay = nullptr;
constexpr Uint8 PausedDim = 96; // of 255

// A notice from the kit (M: the music off or on), for about two seconds, in a box at the top centre
// of the picture shown. It runs on the platform's clock: a menu waiting for a key shows it and takes
// it away again, between frames.
constexpr std::uint32_t NoticeMilliseconds = 2000;
constexpr int NoticeTextSize = 16;
constexpr int NoticeTop = 36; // below the hit-point bar and the countdown
constexpr int NoticePadX = 8, NoticePadY = 4;
constexpr Uint8 NoticeBackground = 24, NoticeBorder = 200; // greys
// Since the last frame presented, the wait in which a notice is shown at once rather than with the
// next frame: two retraces, so that a game presenting every frame never shows a picture in between.
constexpr std::uint32_t FrameGapMilliseconds = 34;
const char* noticeText = nullptr; // as written; translated when drawn
std::uint32_t noticeSince = 0;
const char* noticeOnScreen = nullptr; // the notice the picture on screen carries, if any
std::uint32_t lastPresentAt = 0;
SDL_Surface* composed = nullptr; // the game's frame with the notice over it

// The copy of the game's frame is brought up to date row by row: most frames leave most rows as
// they were (the sky, the ground), and the rows that changed are what a platform needs to send on.
std::uint64_t shownFrameNumber = 0; // counts on across restarts of the kit, so a number means one frame
bool shownRowsChanged[ScreenHeight];
std::uint64_t changedRows = 0; // over every frame kept, for ChangedRowCount
// The picture presented for the game's frame: the copy, or the copy with the shell's extras over it
// (decorate.cpp), and the rows in which it differs from the one presented before.
SDL_Surface* presented = nullptr;
bool presentedRows[ScreenHeight];

// A row the drawing has not written since the last frame presented is as it was then.
void KeepShownFrame(const SDL_Surface* frame) {
    const size_t rowBytes = static_cast<size_t>(ScreenWidth) * sizeof(Uint16);
    for (int y = 0; y < ScreenHeight; ++y) {
        if (!BackdropRowWritten(y)) {
            shownRowsChanged[y] = false;
            continue;
        }
        const Uint8* from = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch;
        Uint8* to = static_cast<Uint8*>(shownFrame->pixels) + y * shownFrame->pitch;
        shownRowsChanged[y] = std::memcmp(to, from, rowBytes) != 0;
        if (shownRowsChanged[y]) std::memcpy(to, from, rowBytes);
        changedRows += shownRowsChanged[y];
    }
    BackdropPresented();
    ++shownFrameNumber;
}

// The kit's own pictures the size and format of the back buffer, black as the back buffer starts.
// The pause overlay and the notice's copy are made when first needed, not at start-up, where the
// first frame would wait for them.
SDL_Surface* BlankPicture() {
    return SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 16, BackBuffer()->format->format);
}
SDL_Surface* MadeWhenNeeded(SDL_Surface** picture) {
    if (!*picture) *picture = BlankPicture();
    return *picture;
}

// The notice to show now, null when there is none.
const char* NoticeDue() {
    return noticeText && PlatformMillis() - noticeSince < NoticeMilliseconds ? noticeText : nullptr;
}

void DrawNotice(SDL_Surface* on, const char* notice) {
    const char* text = Translate(notice);
    const int width = TextWidth(NoticeTextSize, text);
    const SDL_Rect box{(ScreenWidth - width) / 2 - NoticePadX, NoticeTop, width + 2 * NoticePadX,
                       NoticeTextSize + 2 * NoticePadY};
    const SDL_Rect inside{box.x + 1, box.y + 1, box.w - 2, box.h - 2};
    SDL_FillRect(on, &box, SDL_MapRGB(on->format, NoticeBorder, NoticeBorder, NoticeBorder));
    SDL_FillRect(on, &inside, SDL_MapRGB(on->format, NoticeBackground, NoticeBackground, NoticeBackground));
    DrawTextOn(on, NoticeTextSize, box.x + NoticePadX, box.y + NoticePadY, text,
               SDL_Colour{255, 255, 255, 255});
}

// The picture to hand the platform for the game's frame: the frame itself, or a copy with the notice.
SDL_Surface* WithNotice(SDL_Surface* frame) {
    noticeOnScreen = NoticeDue();
    if (!noticeOnScreen || !MadeWhenNeeded(&composed)) return frame;
    SDL_BlitSurface(frame, nullptr, composed, nullptr);
    DrawNotice(composed, noticeOnScreen);
    return composed;
}

void ShowPauseOverlay() {
    if (!shownFrame || !MadeWhenNeeded(&overlay)) return;
    SDL_SetSurfaceColorMod(presented, PausedDim, PausedDim, PausedDim);
    SDL_BlitSurface(presented, nullptr, overlay, nullptr);
    SDL_SetSurfaceColorMod(presented, 255, 255, 255);
    DrawPauseMenu(overlay);
    noticeOnScreen = NoticeDue();
    if (noticeOnScreen) DrawNotice(overlay, noticeOnScreen);
    PlatformShow(overlay);
}

} // namespace

void OverlaysStart() {
    shownFrame = BlankPicture();
    ++shownFrameNumber; // a new copy: the first frame presented into it follows no frame shown before
    presented = shownFrame;
    std::memset(presentedRows, 0, sizeof presentedRows);
    noticeText = noticeOnScreen = nullptr;
}

void OverlaysEnd() {
    SDL_FreeSurface(shownFrame);
    SDL_FreeSurface(overlay);
    SDL_FreeSurface(composed);
    shownFrame = overlay = composed = presented = nullptr;
    DecorationsEnd();
    noticeText = noticeOnScreen = nullptr;
}

std::uint64_t ChangedRowCount() {
    return changedRows;
}

SDL_Surface* KeepPresentedFrame(SDL_Surface* frame) {
    lastPresentAt = PlatformMillis();
    if (!shownFrame) return WithNotice(frame);
    KeepShownFrame(frame);
    // The copy, which stays as shown while the game draws its next frame: the platform may need to
    // draw it again before then (the window uncovered or resized).
    presented = DecorateFrame(shownFrame, shownRowsChanged, presentedRows);
    return WithNotice(presented);
}

// Puts a notice up or takes it down between frames: while the game waits (a menu's retraces and
// key wait, a pause). A game that presents frames gets it with its next frame instead.
void RefreshNotice() {
    if (!shownFrame || NoticeDue() == noticeOnScreen) return;
    if (KitHolding() && KitStarted()) {
        ShowPauseOverlay();
    } else if (PlatformMillis() - lastPresentAt >= FrameGapMilliseconds) {
        PlatformShow(WithNotice(presented));
    }
}

// The frame shown before the pause comes back when it ends. The menu is drawn again whenever it
// changed or a notice came or went.
void HoldWhilePaused() {
    if (!KitHolding() || !KitStarted() || PlatformClosing()) return;
    const StandingStill still;
    LogLine(std::strcmp(PauseMenuPage(), "question") == 0 ? "asking before quitting" : "paused");
    PauseMenuHoldStarts();
    TakePauseMenuChange();
    ShowPauseOverlay();
    while (KitHolding() && !PlatformClosing()) {
        PlatformWaitForMessages(10);
        PollPauseMenu();
        if (!KitHolding()) break;
        if (TakePauseMenuChange() || NoticeDue() != noticeOnScreen) ShowPauseOverlay();
    }
    PauseMenuHoldEnds();
    if (presented) PlatformShow(WithNotice(presented));
    LogLine("playing on");
}

void TogglePause() {
    TogglePauseMenu();
}

void ShowNotice(const char* asWritten) {
    noticeText = asWritten;
    noticeSince = PlatformMillis();
}

FrameChanges ChangesOf(const void* picture) {
    if (!presented || picture != presented) return FrameChanges{};
    return FrameChanges{shownFrameNumber, presentedRows};
}

const char* ShownNotice() {
    return noticeOnScreen ? Translate(noticeOnScreen) : nullptr;
}
