// The desktops' side of the kit (Linux and the other POSIX systems): the font through fontconfig,
// music decoded on a thread of its own, and a retrace wait that sleeps and then yields.
#include "kit/core/kit_internal.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <system_error>

namespace {

constexpr int BoldFromWeight = FC_WEIGHT_DEMIBOLD; // the face is meant to be drawn at weight 600
// Glyphs a face must have to show the game's texts: kana, kanji, the full-width square of the bar.
constexpr FcChar32 RequiredGlyphs[] = {0x3042, 0x755C, 0x25A0, 0xFF01, 'A', '0'};
// What must stay readable in any face: the countdown's digits and the hit-point bar's square.
constexpr FcChar32 ReadableGlyphs[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0x25A0};
// The last stretch before a retrace is spent yielding, not sleeping: a sleeping thread wakes late on
// a busy machine, a runnable one is on time.
constexpr auto SpinTime = std::chrono::microseconds(1500);
constexpr auto LongestNap = std::chrono::milliseconds(4);

template <size_t N> bool HasAll(FcCharSet* charset, const FcChar32 (&glyphs)[N]) {
    for (FcChar32 c : glyphs)
        if (!FcCharSetHasChar(charset, c)) return false;
    return true;
}

// How well a face shows the game's texts, worst first. A Face is fixed-pitch with every glyph the
// texts need. The others are what a system without a Japanese face offers: Log.txt names the one
// taken, and whatever glyph it lacks shows as its box.
enum class Fit { None, Scalable, Readable, FixedPitchReadable, Face };

Fit FitOf(FcPattern* face) {
    FcCharSet* charset = nullptr;
    FcBool scalable = FcFalse;
    int spacing = FC_PROPORTIONAL;
    if (FcPatternGetCharSet(face, FC_CHARSET, 0, &charset) != FcResultMatch) return Fit::None;
    FcPatternGetInteger(face, FC_SPACING, 0, &spacing);
    const bool fixedPitch = spacing >= FC_DUAL; // mono, or dual-width as CJK faces are
    if (fixedPitch && HasAll(charset, RequiredGlyphs)) return Fit::Face;
    if (FcPatternGetBool(face, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return Fit::None;
    if (!HasAll(charset, ReadableGlyphs)) return Fit::Scalable;
    return fixedPitch ? Fit::FixedPitchReadable : Fit::Readable;
}

// The first fixed-pitch face, in fontconfig's order of preference for a Japanese monospace, that has
// every glyph the game draws. The face the game was made with ("ＭＳ ゴシック") is asked for first.
// Without one, the best face there is by Fit (the first of them in that order), so that the
// countdown and the hit-point bar can still be read.
bool FindFontconfigFace(FontFace* chosen) {
    if (!FcInit()) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("ＭＳ ゴシック"));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("IPAGothic"));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(pattern, FC_WEIGHT, BoldFromWeight);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontSet* candidates = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPattern* best = nullptr;
    Fit bestFit = Fit::None;
    for (int i = 0; candidates && i < candidates->nfont && bestFit != Fit::Face; ++i) {
        FcPattern* face = candidates->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch) continue;
        const Fit fit = FitOf(face);
        if (fit > bestFit) {
            best = face;
            bestFit = fit;
        }
    }
    if (best) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        int weight = FC_WEIGHT_REGULAR, index = 0;
        FcPatternGetString(best, FC_FILE, 0, &file);
        FcPatternGetString(best, FC_FAMILY, 0, &family);
        FcPatternGetInteger(best, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(best, FC_INDEX, 0, &index);
        chosen->path = reinterpret_cast<const char*>(file);
        chosen->index = index;
        chosen->embolden = weight < BoldFromWeight;
        const char* name = family ? reinterpret_cast<const char*>(family) : "?";
        if (bestFit != Fit::Face)
            LogLine("no fixed-pitch font with Japanese glyphs was found (install fonts-ipafont-gothic): "
                    "falling back to %s, in which texts it has no glyphs for show as boxes%s",
                    name,
                    bestFit >= Fit::Readable ? "" : ", and even the countdown and the hit-point bar may");
        LogLine("font: %s (%s)%s", name, chosen->path.c_str(), chosen->embolden ? ", emboldened" : "");
    }
    if (candidates) FcFontSetDestroy(candidates);
    FcPatternDestroy(pattern);
    return best != nullptr;
}

} // namespace

bool FindDefaultFont(FontFace* face) {
    if (FindFontconfigFace(face)) return true;
    LogLine("no fixed-pitch font with Japanese glyphs was found (install fonts-ipafont-gothic)");
    return false;
}

bool StartBesideFrames(std::thread* worker, std::function<void()> work, std::string* why) {
    try {
        *worker = std::thread([work = std::move(work)] {
            // The work runs ahead of its use many times over; it must not take time from the frames.
            SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
            work();
        });
    } catch (const std::system_error& error) {
        *why = error.what();
        return false;
    }
    return true;
}

// Short naps while handling messages, then yields through the last stretch.
void WaitUntil(std::chrono::steady_clock::time_point due, void (*pump)()) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point napUntil = due - SpinTime;
    Clock::time_point now = Clock::now();
    while (now < napUntil) {
        pump();
        std::this_thread::sleep_until(std::min(napUntil, now + LongestNap));
        now = Clock::now();
    }
    while (now < due) {
        std::this_thread::yield();
        now = Clock::now();
    }
}
