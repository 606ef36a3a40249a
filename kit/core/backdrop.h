// The frame's backdrop (backdrop.cpp): what a frame lays down first, ClearScreen's fill and the opaque
// pictures drawn straight after it (the stage's background tiles, a menu's picture), kept account of
// so that the back buffer is only drawn where the frame differs from the last. The fill is never
// drawn where an opaque picture covers it; a backdrop the same as the last frame's is drawn again only
// where something was drawn over it since; and the rows nothing wrote since the last frame was
// presented are known to be as presented. Every pixel ends up as drawing each call in turn makes it.
//
// draw.cpp and text.cpp are the only code that draws on the back buffer: each drawing call there
// first settles the backdrop (BackdropSettle, which BackBuffer() does too), then says where it drew
// (BackdropDrawnOver).
#pragma once

#include <SDL.h>

// Called by DrawingInit and DrawingShutdown: the back buffer, black as DrawingInit makes it (null at
// the end).
void BackdropStart(SDL_Surface* backBuffer);
// Called by ClearScreen: a backdrop begins, filled with colour (the back buffer's own pixel value).
void BackdropClear(Uint32 colour);
// Called by an opaque draw of a whole picture at (x, y), with colour modulation mod: true when it
// joins the backdrop begun (to be drawn when the backdrop settles), false when it is to be drawn now
// (no backdrop is open, or it has as many pictures as it holds).
bool BackdropPicture(SDL_Surface* picture, int x, int y, SDL_Colour mod);
// Draws the backdrop put off, wholly or only where the last frame drew over the same backdrop.
void BackdropSettle();
// Called after every other drawing on the back buffer, with the area it may have drawn on.
void BackdropDrawnOver(SDL_Rect area);
// Called when a picture is freed: a backdrop that held it is not known any more.
void BackdropForget();
// Called by the core as it keeps the frame presented: whether row y may have been written since the
// last frame presented (false: it is as presented then). BackdropPresented starts the next frame's count.
bool BackdropRowWritten(int y);
void BackdropPresented();
// For the test that compares: false draws every call as it comes, the whole fill and every picture,
// and says every row was written (the drawing before the backdrop was kept account of).
void KeepBackdrop(bool keep);
