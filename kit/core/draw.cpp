// The back buffer and the pictures drawn into it. The back buffer is an RGB565 surface (the game's
// 16-bit colour); pictures are converted to it once, at load time, so that the per-frame path is
// plain SDL blits with a colour key and no allocation.
#include "kit/core/draw.h"
#include "kit/core/backdrop.h"
#include "kit/core/files.h"
#include "kit/core/language.h"
#include "kit/core/log.h"
#include "kit/core/platform.h"
#include "kit/kit.h"
#include "kit/os/os.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Image {
    SDL_Surface* surface = nullptr;
    SDL_Surface* mirrored = nullptr; // made at load time: SDL's surface blits cannot flip
    SDL_Texture* texture = nullptr;  // only for scaled or rotated drawing, made on first use
};

SDL_Surface* backBuffer = nullptr;
SDL_Renderer* softwareRenderer = nullptr; // draws scaled/rotated images into the back buffer
std::vector<Image> images;
// The same for the kit's own pictures (the extras over the frame): a renderer of their own, since a
// renderer draws into one surface, and its textures by image handle.
SDL_Renderer* ownRenderer = nullptr;
SDL_Surface* ownRendererTarget = nullptr;
std::vector<SDL_Texture*> ownTextures;
SDL_Colour clearColour{0, 0, 0, 255};
SDL_Colour transparentColour{0, 0, 0, 255};
int brightR = 255, brightG = 255, brightB = 255;

constexpr Uint32 BackBufferFormat = SDL_PIXELFORMAT_RGB565;

// No picture a game draws on a 640x480 screen comes near this. A damaged header that claims millions
// of rows would otherwise have SDL reserve (and, for a run-length picture, fill) gigabytes before
// the missing pixels are noticed, and the conversion to the back buffer's format would triple that.
constexpr long long MaxPicturePixels = 4096LL * 4096LL;

// The largest file such a picture takes (32 bits a pixel, and the largest header and palette), and so
// the largest BMP file read.
constexpr long MaxPictureBytes = MaxPicturePixels * 4 + 64 * 1024;

Uint16 To565(Uint8 r, Uint8 g, Uint8 b) {
    return static_cast<Uint16>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

void FreeImage(Image& image) {
    if (image.surface) BackdropForget();
    if (image.texture) SDL_DestroyTexture(image.texture);
    SDL_FreeSurface(image.surface);
    SDL_FreeSurface(image.mirrored);
    image = Image{};
}

SDL_Surface* MirrorOf(SDL_Surface* source) {
    SDL_Surface* mirrored = SDL_CreateRGBSurfaceWithFormat(0, source->w, source->h, 16, BackBufferFormat);
    if (!mirrored) return nullptr;
    for (int y = 0; y < source->h; ++y) {
        auto* from =
            reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(source->pixels) + y * source->pitch);
        auto* to = reinterpret_cast<Uint16*>(static_cast<Uint8*>(mirrored->pixels) + y * mirrored->pitch);
        for (int x = 0; x < source->w; ++x)
            to[source->w - 1 - x] = from[x];
    }
    Uint32 key;
    if (SDL_GetColorKey(source, &key) == 0) SDL_SetColorKey(mirrored, SDL_TRUE, key);
    return mirrored;
}

// Converts a loaded picture to RGB565 with the transparent colour as its colour key. The key is
// decided on the picture's own 24-bit colours: only pixels of exactly that colour are left out,
// and an opaque pixel that merely rounds to the key's 16-bit value is nudged off it.
//
// A 24-bit BMP (all of the game's) loads as BGR24 and is read as it is, its bytes taken in the order
// of its channels: SDL's own BGR24 to RGB24 copy goes pixel by pixel through its generic path and
// was most of the time the pictures took to load. Any other format goes through RGB24 first.
SDL_Surface* ToBackBufferFormat(SDL_Surface* loaded, const SDL_Colour& transparentColour) {
    const Uint32 format = loaded->format->format;
    const bool direct = format == SDL_PIXELFORMAT_RGB24 || format == SDL_PIXELFORMAT_BGR24;
    SDL_Surface* rgb = direct ? loaded : SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) return nullptr;
    // Where red and blue lie in each 3-byte pixel.
    const int red = format == SDL_PIXELFORMAT_BGR24 ? 2 : 0, blue = 2 - red;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, rgb->w, rgb->h, 16, BackBufferFormat);
    if (!out) {
        if (rgb != loaded) SDL_FreeSurface(rgb);
        return nullptr;
    }
    const Uint16 key = To565(transparentColour.r, transparentColour.g, transparentColour.b);
    for (int y = 0; y < rgb->h; ++y) {
        const Uint8* from = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch;
        auto* to = reinterpret_cast<Uint16*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < rgb->w; ++x, from += 3) {
            const Uint8 r = from[red], g = from[1], b = from[blue];
            const bool transparent =
                r == transparentColour.r && g == transparentColour.g && b == transparentColour.b;
            Uint16 pixel = To565(r, g, b);
            if (!transparent && pixel == key) pixel ^= 1; // one step of blue: invisible, but opaque
            to[x] = transparent ? key : pixel;
        }
    }
    if (rgb != loaded) SDL_FreeSurface(rgb);
    SDL_SetColorKey(out, SDL_TRUE, key);
    return out;
}

// The size a BMP header claims, read before SDL sizes its surface from it; the stream is left where
// it was. A stream too short or not a BMP at all passes here: SDL_LoadBMP reports those itself.
bool ClaimsTooManyPixels(SDL_RWops* file) {
    Uint8 header[26];
    const Sint64 start = SDL_RWtell(file);
    const bool read = SDL_RWread(file, header, 1, sizeof header) == sizeof header;
    SDL_RWseek(file, start, RW_SEEK_SET);
    if (!read || header[0] != 'B' || header[1] != 'M') return false;
    auto le32 = [&](int at) {
        return static_cast<Sint32>(header[at] | header[at + 1] << 8 | header[at + 2] << 16 |
                                   static_cast<Uint32>(header[at + 3]) << 24);
    };
    long long width, height;
    if (le32(14) == 12) { // the old OS/2 header: 16-bit sizes
        width = header[18] | header[19] << 8;
        height = header[20] | header[21] << 8;
    } else {
        width = le32(18);
        height = le32(22);
    }
    if (width < 0) width = -width;
    if (height < 0) height = -height; // negative: rows stored top-down
    return width * height > MaxPicturePixels;
}

// A BMP from a file opened through the guards (closed here): the surface, or null with *why, the
// words Log.txt gives after "could not be loaded: ". Safe on a thread beside the frames.
SDL_Surface* ReadBmp(std::FILE* opened, std::string* why) {
    SDL_RWops* file = SDL_RWFromFP(opened, SDL_TRUE);
    if (!file) {
        std::fclose(opened);
        *why = SDL_GetError();
        return nullptr;
    }
    if (ClaimsTooManyPixels(file)) {
        SDL_RWclose(file);
        *why = "its header claims more than " + std::to_string(MaxPicturePixels) + " pixels";
        return nullptr;
    }
    SDL_Surface* loaded = SDL_LoadBMP_RW(file, 1);
    if (!loaded) *why = SDL_GetError();
    return loaded;
}

// The loaded picture (let go of here) in the back buffer's format, with its mirror; false with *why,
// the words Log.txt gives after the picture's name, and *image left empty. Safe on a thread beside
// the frames: a picture never drawn is in no cache of the drawing's.
bool MakeImage(SDL_Surface* loaded, const SDL_Colour& key, Image* image, std::string* why) {
    SDL_Surface* converted = ToBackBufferFormat(loaded, key);
    SDL_FreeSurface(loaded);
    if (!converted) {
        *why = std::string(" could not be converted: ") + SDL_GetError();
        return false;
    }
    SDL_Surface* mirrored = MirrorOf(converted);
    if (!mirrored) {
        SDL_FreeSurface(converted);
        *why = ": out of memory";
        return false;
    }
    image->surface = converted;
    image->mirrored = mirrored;
    return true;
}

bool LoadPictureFile(const char* path, Image* image) {
    SDL_Surface* loaded = LoadGameBmp(path, "picture");
    if (!loaded) return false;
    std::string why;
    if (MakeImage(loaded, transparentColour, image, &why)) return true;
    LogFileFailure(path, "picture \"%s\"%s", path, why.c_str());
    return false;
}

// Pictures read and made ready beside the kit's start (PrefetchPictures): the same steps as
// LoadPictureFile's, logging nothing; a picture that fails any of them is left to LoadPicture, which
// takes the steps again and logs the failure as it always has.
struct ReadyPicture {
    std::string path;   // as the game names it
    std::string opened; // the file read (resolved), for the platform's account of the files guarded
    Image image;        // no surface: not made ready
};
struct Prefetch {
    std::vector<std::string> paths;
    SDL_Colour key{};
    std::vector<ReadyPicture> ready;
};
std::shared_ptr<Prefetch> prefetchAsked; // named before KitInit, read once the language is known
BesideFrames prefetchWork;
bool prefetchBegun = false;
std::shared_ptr<Prefetch> prefetched; // the finished work, once waited for
size_t nextReady = 0;                 // the loads come in the order named

bool MakeReady(const char* path, const SDL_Colour& key, ReadyPicture* ready) {
    char resolved[MaxPathLength];
    ready->opened = ResolveGamePath(path, resolved, sizeof resolved);
    std::string why; // LoadPicture tells it, reading the picture again
    std::FILE* opened = OpenCappedFile(ready->opened.c_str(), MaxPictureBytes, &why);
    SDL_Surface* loaded = opened ? ReadBmp(opened, &why) : nullptr;
    return loaded && MakeImage(loaded, key, &ready->image, &why);
}

// Where LoadPicture would read the English variant, that one; else the picture as written.
void Prefetching(Prefetch& work) {
    for (const std::string& path : work.paths) {
        ReadyPicture ready;
        ready.path = path;
        char english[MaxPathLength];
        const bool variant =
            EnglishPicturePath(path.c_str(), english, sizeof english) && GameFileExists(english);
        MakeReady(variant ? english : path.c_str(), work.key, &ready);
        work.ready.push_back(std::move(ready));
    }
}

void DropPrefetched() {
    PicturesAwaitPrefetch();
    if (prefetched)
        for (size_t i = nextReady; i < prefetched->ready.size(); ++i)
            FreeImage(prefetched->ready[i].image);
    prefetched = nullptr;
    nextReady = 0;
}

// The picture made ready for the next load, when it is this one and was keyed as it is loaded now.
bool TakeReady(const char* path, Image* image) {
    PicturesAwaitPrefetch();
    if (!prefetched || nextReady >= prefetched->ready.size()) return false;
    ReadyPicture& ready = prefetched->ready[nextReady];
    if (ready.path != path) return false;
    ++nextReady;
    const SDL_Colour& key = prefetched->key;
    if (!ready.image.surface || key.r != transparentColour.r || key.g != transparentColour.g ||
        key.b != transparentColour.b) {
        FreeImage(ready.image);
        return false;
    }
    PlatformNoteFileGuarded(ready.opened.c_str());
    *image = ready.image;
    ready.image = Image{};
    return true;
}

// The English variant first when there is one; one that cannot be used is logged (once, as any
// picture is) and the picture as written takes its place.
bool LoadPicture(const char* path, Image* image) {
    if (!path) return false;
    if (TakeReady(path, image)) return true;
    char english[MaxPathLength];
    if (EnglishPicturePath(path, english, sizeof english) && GameFileExists(english) &&
        LoadPictureFile(english, image))
        return true;
    return LoadPictureFile(path, image);
}

ImageHandle AddImage(const Image& image) {
    images.push_back(image);
    return static_cast<ImageHandle>(images.size() - 1);
}

Image* Lookup(ImageHandle handle) {
    if (handle < 0 || static_cast<size_t>(handle) >= images.size()) return nullptr;
    Image* image = &images[static_cast<size_t>(handle)];
    return image->surface ? image : nullptr;
}

// Applies the draw state to a surface, touching SDL only when something changed: SDL rebuilds a
// surface's blit mapping whenever its key or colour modulation is set.
void Prepare(SDL_Surface* surface, int transparent) {
    const SDL_bool wantKey = transparent ? SDL_TRUE : SDL_FALSE;
    if (SDL_HasColorKey(surface) != wantKey) {
        Uint32 key = To565(transparentColour.r, transparentColour.g, transparentColour.b);
        SDL_GetColorKey(surface, &key);
        SDL_SetColorKey(surface, wantKey, key);
    }
    Uint8 r, g, b;
    SDL_GetSurfaceColorMod(surface, &r, &g, &b);
    if (r != brightR || g != brightG || b != brightB)
        SDL_SetSurfaceColorMod(surface, static_cast<Uint8>(brightR), static_cast<Uint8>(brightG),
                               static_cast<Uint8>(brightB));
}

// An opaque picture drawn after ClearScreen joins the frame's backdrop (backdrop.h), drawn later and
// only where needed; a picture about to be freed (LoadAndDrawImage's) is drawn at once.
void Blit(Image& image, int left, int top, int transparent, int mirror, bool lasting = true) {
    SDL_Surface* source = mirror ? image.mirrored : image.surface;
    const SDL_Colour mod{static_cast<Uint8>(brightR), static_cast<Uint8>(brightG),
                         static_cast<Uint8>(brightB), 255};
    if (!transparent && lasting && BackdropPicture(source, left, top, mod)) return;
    BackdropSettle();
    Prepare(source, transparent);
    SDL_Rect destination{left, top, source->w, source->h};
    SDL_BlitSurface(source, nullptr, backBuffer, &destination); // leaves destination clipped
    BackdropDrawnOver(destination);
}

// Scaled or rotated drawing goes through SDL's software renderer, which draws into the back buffer.
void DrawTransformed(Image& image, float cx, float cy, double scale, double angle, int transparent,
                     int mirror) {
    if (!softwareRenderer) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        softwareRenderer = SDL_CreateSoftwareRenderer(backBuffer);
        if (!softwareRenderer) return;
    }
    // Turned or mirrored, SDL's software renderer first draws the picture into a surface as large as
    // its scaled bounding box: a long thin picture turned, or a huge scale, would take gigabytes for
    // a few pixels on screen. (w + h) * scale bounds that box's side at any angle.
    const double side = (image.surface->w + image.surface->h) * std::fabs(scale);
    if ((angle != 0.0 || mirror) && !(side * side <= static_cast<double>(MaxPicturePixels))) return;
    if (!image.texture) {
        image.texture = SDL_CreateTextureFromSurface(softwareRenderer, image.surface);
        if (!image.texture) return;
    }
    SDL_SetTextureBlendMode(image.texture, transparent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(image.texture, static_cast<Uint8>(brightR), static_cast<Uint8>(brightG),
                           static_cast<Uint8>(brightB));
    const float w = static_cast<float>(image.surface->w * scale),
                h = static_cast<float>(image.surface->h * scale);
    const SDL_FRect destination{cx - w / 2, cy - h / 2, w, h};
    BackdropSettle();
    SDL_RenderCopyExF(softwareRenderer, image.texture, nullptr, &destination, angle * 180.0 / M_PI, nullptr,
                      mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    SDL_RenderFlush(softwareRenderer);
    // Whatever the angle, the picture stays within a square of its diagonal, at most (w + h) a side.
    const int half =
        static_cast<int>(std::ceil((image.surface->w + image.surface->h) * std::fabs(scale) / 2)) + 1;
    BackdropDrawnOver(SDL_Rect{static_cast<int>(std::floor(cx)) - half,
                               static_cast<int>(std::floor(cy)) - half, 2 * half, 2 * half});
}

int DrawCentred(float x, float y, double scale, double angle, ImageHandle handle, int transparent,
                int mirror) {
    WaitForActiveWindow();
    Image* image = Lookup(handle);
    if (!image || !backBuffer) return -1;
    if (scale == 1.0 && angle == 0.0) {
        const int left = static_cast<int>(std::floor(x - image->surface->w / 2.0 + 0.5));
        const int top = static_cast<int>(std::floor(y - image->surface->h / 2.0 + 0.5));
        Blit(*image, left, top, transparent, mirror);
    } else {
        DrawTransformed(*image, x, y, scale, angle, transparent, mirror);
    }
    return 0;
}

int Clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

void DropOwnRenderer() {
    for (SDL_Texture* texture : ownTextures)
        if (texture) SDL_DestroyTexture(texture);
    ownTextures.clear();
    if (ownRenderer) SDL_DestroyRenderer(ownRenderer);
    ownRenderer = nullptr;
    ownRendererTarget = nullptr;
}

SDL_Texture* OwnTexture(SDL_Surface* target, ImageHandle handle, const Image& image) {
    if (ownRendererTarget != target) {
        DropOwnRenderer();
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        ownRenderer = SDL_CreateSoftwareRenderer(target);
        if (!ownRenderer) return nullptr;
        ownRendererTarget = target;
    }
    if (ownTextures.size() <= static_cast<size_t>(handle))
        ownTextures.resize(static_cast<size_t>(handle) + 1);
    SDL_Texture*& texture = ownTextures[static_cast<size_t>(handle)];
    if (!texture) texture = SDL_CreateTextureFromSurface(ownRenderer, image.surface);
    return texture;
}

// Unturned and unscaled: a blit with the colour key and the alpha, the picture's own draw state put
// back as the game's drawing expects it.
void BlitWithAlpha(const Image& image, SDL_Surface* target, float x, float y, int mirror, int alpha,
                   SDL_Rect* drawn) {
    SDL_Surface* source = mirror ? image.mirrored : image.surface;
    Uint8 r, g, b;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    Uint32 key = 0;
    SDL_GetSurfaceColorMod(source, &r, &g, &b);
    SDL_GetSurfaceBlendMode(source, &blend);
    const SDL_bool keyed = SDL_HasColorKey(source);
    SDL_GetColorKey(source, &key);
    if (!keyed)
        SDL_SetColorKey(source, SDL_TRUE,
                        To565(transparentColour.r, transparentColour.g, transparentColour.b));
    SDL_SetSurfaceColorMod(source, 255, 255, 255);
    SDL_SetSurfaceAlphaMod(source, static_cast<Uint8>(alpha));
    SDL_SetSurfaceBlendMode(source, alpha < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_Rect destination{static_cast<int>(std::floor(x - source->w / 2.0 + 0.5)),
                         static_cast<int>(std::floor(y - source->h / 2.0 + 0.5)), source->w, source->h};
    SDL_BlitSurface(source, nullptr, target, &destination); // leaves destination clipped to the target
    *drawn = destination;
    SDL_SetSurfaceAlphaMod(source, 255);
    SDL_SetSurfaceBlendMode(source, blend);
    SDL_SetSurfaceColorMod(source, r, g, b);
    if (!keyed) SDL_SetColorKey(source, SDL_FALSE, key);
}

} // namespace

SDL_Surface* LoadGameBmp(const char* path, const char* kind) {
    std::string why;
    std::FILE* opened = OpenGameFile(path, MaxPictureBytes, &why);
    if (!opened) {
        LogFileFailure(path, "%s \"%s\" could not be opened: %s", kind, path, why.c_str());
        return nullptr;
    }
    SDL_Surface* loaded = ReadBmp(opened, &why);
    if (!loaded) LogFileFailure(path, "%s \"%s\" could not be loaded: %s", kind, path, why.c_str());
    return loaded;
}

int DrawImageOn(SDL_Surface* target, float x, float y, double scale, double angle, ImageHandle handle,
                int mirror, int alpha, SDL_Rect* drawn) {
    *drawn = SDL_Rect{0, 0, 0, 0};
    Image* image = Lookup(handle);
    if (!image || !target) return -1;
    alpha = Clamp255(alpha);
    if (scale == 1.0 && angle == 0.0) {
        BlitWithAlpha(*image, target, x, y, mirror, alpha, drawn);
        return 0;
    }
    // As for the back buffer: a turned picture's bounding box, (w + h) * scale on a side, must stay small.
    const double side = (image->surface->w + image->surface->h) * std::fabs(scale);
    if (!(side * side <= static_cast<double>(MaxPicturePixels))) return -1;
    SDL_Texture* texture = OwnTexture(target, handle, *image);
    if (!texture) return -1;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(alpha));
    const float w = static_cast<float>(image->surface->w * scale),
                h = static_cast<float>(image->surface->h * scale);
    const SDL_FRect destination{x - w / 2, y - h / 2, w, h};
    SDL_RenderCopyExF(ownRenderer, texture, nullptr, &destination, angle * 180.0 / M_PI, nullptr,
                      mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    SDL_RenderFlush(ownRenderer);
    // Whatever the angle, the picture stays within a square of its diagonal, at most (w + h) a side.
    const int half = static_cast<int>(std::ceil(side / 2)) + 1;
    SDL_Rect box{static_cast<int>(std::floor(x)) - half, static_cast<int>(std::floor(y)) - half, 2 * half,
                 2 * half};
    const SDL_Rect whole{0, 0, target->w, target->h};
    if (!SDL_IntersectRect(&box, &whole, drawn)) *drawn = SDL_Rect{0, 0, 0, 0};
    return 0;
}

SDL_Surface* BackBuffer() {
    BackdropSettle();
    return backBuffer;
}

void BrightnessOf(int* r, int* g, int* b) {
    *r = brightR;
    *g = brightG;
    *b = brightB;
}

void PrefetchPictures(const char* const* paths, int count, int r, int g, int b) {
    DropPrefetched();
    prefetchAsked = std::make_shared<Prefetch>();
    for (int i = 0; i < count; ++i)
        if (paths[i]) prefetchAsked->paths.emplace_back(paths[i]);
    prefetchAsked->key = SDL_Colour{static_cast<Uint8>(Clamp255(r)), static_cast<Uint8>(Clamp255(g)),
                                    static_cast<Uint8>(Clamp255(b)), 255};
}

void PicturesAwaitPrefetch() {
    if (!prefetchBegun) return;
    OsFinishBesideFrames(&prefetchWork);
    prefetchBegun = false;
}

void PicturesStartPrefetch() {
    DropPrefetched();
    // A page runs the game on its one thread, and its files may still be on their way: there the
    // loads read the pictures themselves.
    if (!prefetchAsked || OsPageHoldsWindow()) {
        prefetchAsked = nullptr;
        return;
    }
    prefetched = std::move(prefetchAsked);
    prefetchAsked = nullptr;
    // The work holds what it fills; the loads read it only once it is over.
    prefetchWork.step = [work = prefetched] {
        Prefetching(*work);
        return WorkStep::Done;
    };
    prefetchWork.awaited = true;
    std::string why;
    prefetchBegun = OsStartBesideFrames(&prefetchWork, &why);
    if (!prefetchBegun) prefetched = nullptr; // every picture is loaded by its load
}

bool DrawingInit() {
    backBuffer = SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 16, BackBufferFormat);
    if (!backBuffer) return false;
    brightR = brightG = brightB = 255;
    clearColour = SDL_Colour{0, 0, 0, 255};
    transparentColour = SDL_Colour{0, 0, 0, 255};
    SDL_FillRect(backBuffer, nullptr, 0);
    BackdropStart(backBuffer);
    return true;
}

void DrawingShutdown() {
    DropPrefetched();
    BackdropStart(nullptr);
    DropOwnRenderer();
    for (Image& image : images)
        FreeImage(image);
    images.clear();
    if (softwareRenderer) SDL_DestroyRenderer(softwareRenderer);
    softwareRenderer = nullptr;
    SDL_FreeSurface(backBuffer);
    backBuffer = nullptr;
}

int SetDrawTarget(int target) {
    return target == DrawTargetBackBuffer ? 0 : -1;
}

int SetClearColour(int r, int g, int b) {
    clearColour = SDL_Colour{static_cast<Uint8>(Clamp255(r)), static_cast<Uint8>(Clamp255(g)),
                             static_cast<Uint8>(Clamp255(b)), 255};
    return 0;
}

int ClearScreen() {
    WaitForActiveWindow();
    if (!backBuffer) return -1;
    BackdropClear(To565(clearColour.r, clearColour.g, clearColour.b));
    return 0;
}

int SetDrawBrightness(int r, int g, int b) {
    brightR = Clamp255(r);
    brightG = Clamp255(g);
    brightB = Clamp255(b);
    return 0;
}

int GetDrawBrightness(int* r, int* g, int* b) {
    BrightnessOf(r, g, b);
    return 0;
}

int SetTransparentColour(int r, int g, int b) {
    transparentColour = SDL_Colour{static_cast<Uint8>(Clamp255(r)), static_cast<Uint8>(Clamp255(g)),
                                   static_cast<Uint8>(Clamp255(b)), 255};
    return 0;
}

int DrawImage(int x, int y, ImageHandle handle, int transparent) {
    WaitForActiveWindow();
    Image* image = Lookup(handle);
    if (!image || !backBuffer) return -1;
    Blit(*image, x, y, transparent, 0);
    return 0;
}

int DrawImageRotated(int x, int y, double scale, double angle, ImageHandle image, int transparent,
                     int mirror) {
    return DrawCentred(static_cast<float>(x), static_cast<float>(y), scale, angle, image, transparent,
                       mirror);
}

int DrawImageRotatedF(float x, float y, double scale, double angle, ImageHandle image, int transparent,
                      int mirror) {
    return DrawCentred(x, y, scale, angle, image, transparent, mirror);
}

ImageHandle LoadImage(const char* path, int /*flags*/) {
    Image image;
    if (!LoadPicture(path, &image)) return InvalidImage;
    return AddImage(image);
}

int LoadImageStrip(const char* path, int count, int across, int down, int width, int height,
                   ImageHandle* handles, int /*flags*/) {
    if (!handles || count <= 0) return -1;
    for (int i = 0; i < count; ++i)
        handles[i] = InvalidImage;
    if (across <= 0 || down <= 0 || width <= 0 || height <= 0 || count > across * down) {
        LogLine("picture strip \"%s\": impossible cut (%d frames of %dx%d, %d by %d)", path ? path : "",
                count, width, height, across, down);
        return -1;
    }
    Image strip;
    if (!LoadPicture(path, &strip)) return -1;
    if (strip.surface->w < across * width || strip.surface->h < down * height) {
        LogLine("picture strip \"%s\" is %dx%d, too small for %d by %d frames of %dx%d", path,
                strip.surface->w, strip.surface->h, across, down, width, height);
        FreeImage(strip);
        return -1;
    }
    Uint32 key = 0;
    SDL_GetColorKey(strip.surface, &key);
    SDL_SetColorKey(strip.surface, SDL_FALSE, key); // copy the key pixels themselves
    for (int i = 0; i < count; ++i) {
        Image frame;
        frame.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, BackBufferFormat);
        if (!frame.surface) break;
        SDL_Rect from{(i % across) * width, (i / across) * height, width, height};
        SDL_BlitSurface(strip.surface, &from, frame.surface, nullptr);
        SDL_SetColorKey(frame.surface, SDL_TRUE, key);
        frame.mirrored = MirrorOf(frame.surface);
        if (!frame.mirrored) {
            FreeImage(frame);
            break;
        }
        handles[i] = AddImage(frame);
    }
    FreeImage(strip);
    return handles[count - 1] == InvalidImage ? -1 : 0;
}

int LoadAndDrawImage(int x, int y, const char* path, int transparent) {
    WaitForActiveWindow();
    Image image;
    if (!backBuffer || !LoadPicture(path, &image)) return -1;
    Blit(image, x, y, transparent, 0, false);
    FreeImage(image);
    return 0;
}

int GetImageSize(ImageHandle handle, int* width, int* height) {
    Image* image = Lookup(handle);
    if (!image) return -1;
    if (width) *width = image->surface->w;
    if (height) *height = image->surface->h;
    return 0;
}
