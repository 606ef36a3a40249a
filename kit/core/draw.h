// The back buffer and the text drawn on it (draw.cpp, text.cpp): state that images, text, the pause
// overlay and the platforms share.
#pragma once

#include <SDL.h>

// The 640x480 RGB565 surface the game draws on, for reading (the platforms present it; the core keeps
// a copy of each frame): the drawing put off is done first (backdrop.h). Only draw.cpp and the text
// draw on it, each saying where, for the next frame to redraw only that.
SDL_Surface* BackBuffer();
// The brightness SetBrightness asked for, per channel, for text drawn the way images are.
void BrightnessOf(int* r, int* g, int* b);
// A BMP among the game's files (data/...), read through the guards every file passes and the cap on
// the pixels a picture may claim, as SDL loaded it. Null when it cannot be used, told in Log.txt
// once, kind naming what it is for ("picture", "window icon"). For every picture and the icon.
SDL_Surface* LoadGameBmp(const char* path, const char* kind);
// Called by KitInit before the platform starts, and by KitEnd.
bool DrawingInit();
// Called by KitInit once the language is known: starts reading the pictures PrefetchPictures named.
void PicturesStartPrefetch();
// Waits until the pictures started by PicturesStartPrefetch are read (the loads take them as before).
void PicturesAwaitPrefetch();
void DrawingShutdown();

// Called by KitInit first thing: looks for the font beside the platform's start-up (fontconfig reads
// its whole configuration, tens of files, while the display is being opened), for TextInit to take.
void TextStartFontSearch();
// Called by KitInit once the platform runs (false: no font, texts are not drawn). TextShutdown: by
// KitEnd, and by a KitInit that failed (it waits for a search still running).
bool TextInit();
void TextShutdown();
// Text on a picture of the kit's own (the pause overlay), in the default font at a pixel size of its
// own, untouched by the game's text size and brightness. TextWidth is the width it would take.
// *drawn (when given): the area the glyphs took.
int DrawTextOn(SDL_Surface* target, int size, int x, int y, const char* text, SDL_Colour colour,
               SDL_Rect* drawn = nullptr);
int TextWidth(int size, const char* text);
// The height of a line of text at that size: the rows DrawTextOn may touch below y (0 with no font).
int TextHeight(int size);

// An image drawn on a picture of the kit's own (the shell's extras over the frame), centred on (x, y),
// scaled, turned and mirrored as DrawImageRotatedF draws it, its transparent colour left out, at
// alpha of 255 and untouched by the game's brightness. *drawn: the rectangle it may have touched,
// within the target. -1 (nothing drawn) for an invalid handle.
int DrawImageOn(SDL_Surface* target, float x, float y, double scale, double angle, int image, int mirror,
                int alpha, SDL_Rect* drawn);
