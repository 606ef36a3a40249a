// Fuzzes the picture loader as the game uses it: a BMP file loaded as one picture and as a strip of
// frames, then drawn every way the game draws (plain, transparent, dimmed, mirrored, scaled and
// rotated), and loaded-and-drawn in one call as the ending does.
#include "fuzz_support.h"

#include "kit/core/files.h"
#include "kit/kit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzKit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* path = WriteInput(data, size, "picture.bmp");
    // Every input starts from an empty catalogue, so that memory stays flat over millions of runs.
    DrawingShutdown();
    DrawingInit();
    SetTransparentColour(255, 0, 255);

    const ImageHandle image = LoadImage(path, 0);
    int width = 0, height = 0;
    if (GetImageSize(image, &width, &height) == 0) {
        DrawImage(0, 0, image, 0);
        DrawImage(-width / 2, ScreenHeight - height / 2, image, 1);
        SetDrawBrightness(128, 200, 64);
        DrawImageRotated(320, 240, 1.0, 0.0, image, 1, 1);
        DrawImageRotatedF(100.5f, 50.25f, 1.5, 0.7, image, 1, 0);
        DrawImageRotated(600, 400, 0.5, -2.0, image, 0, 1);
        SetDrawBrightness(255, 255, 255);
        // The sheepdog's cut: three frames across.
        ImageHandle frames[3];
        if (LoadImageStrip(path, 3, 3, 1, width / 3 > 0 ? width / 3 : 1, height > 0 ? height : 1, frames,
                           0) == 0)
            for (ImageHandle frame : frames)
                DrawImageRotated(10, 10, 1.0, 0.0, frame, 1, 1);
    }
    LoadAndDrawImage(70, 60, path, 1);
    return 0;
}
