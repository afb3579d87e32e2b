// Colours, numbered images and fonts, and one drawing context (on canvases and images) for raster
// drawing, text and vector paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gui {

// ---------------------------------------------------------------- colours
// 24-bit colour with red in the low byte; RGBA adds alpha in bits 24..31.
constexpr int64_t RGB(int r, int g, int b) { return (int64_t)(r & 255) | ((int64_t)(g & 255) << 8) | ((int64_t)(b & 255) << 16); }
constexpr int64_t RGBA(int r, int g, int b, int a) { return RGB(r, g, b) | ((int64_t)(a & 255) << 24); }
constexpr int Red(int64_t c) { return (int)(c & 255); }
constexpr int Green(int64_t c) { return (int)((c >> 8) & 255); }
constexpr int Blue(int64_t c) { return (int)((c >> 16) & 255); }
constexpr int Alpha(int64_t c) { return (int)((c >> 24) & 255); }
constexpr int64_t TRANSPARENT_BACKGROUND = -1;

// ---------------------------------------------------------------- images
// depth 24: opaque, filled with background; depth 32: with alpha, background as RGBA
// (TRANSPARENT_BACKGROUND: fully transparent).
int CreateImage(int number, int width, int height, int depth = 24, int64_t background = 0);
// PNG, JPEG, BMP, TIFF and JPEG 2000 files.
int LoadImage(int number, const std::string& file);
int CatchImage(int number, const void* data, size_t size);
// Pixels decoded elsewhere (a worker thread): width * height * 4 bytes, R G B A, rows top to bottom.
int CatchImageRgba(int number, int width, int height, const uint8_t* rgba, bool hasAlpha);
int CopyImage(int source, int number);
int GrabImage(int source, int number, int x, int y, int width, int height);   // cut a sub-image
bool ResizeImage(int number, int width, int height, bool smooth = true);
bool SaveImagePng(int number, const std::string& file);
std::vector<uint8_t> EncodeImagePng(int number);
bool IsImage(int number);
void FreeImage(int number);
int ImageWidth(int number);
int ImageHeight(int number);
int ImageDepth(int number);
// A copy of the screen rectangle as a new image; 0 on failure.
int GrabScreen(int number, int x, int y, int width, int height);

// ---------------------------------------------------------------- fonts
enum FontFlags : unsigned { FONT_BOLD = 1u << 0, FONT_ITALIC = 1u << 1, FONT_UNDERLINE = 1u << 2, FONT_HIGH_QUALITY = 1u << 3 };
// Size in points. "Verdana" is mapped to the system's nearest face (DejaVu Sans).
int LoadFont(int number, const std::string& face, int size, unsigned flags = 0);
bool IsFont(int number);
void FreeFont(int number);
std::string FontFace(int number);   // the face actually used

// ---------------------------------------------------------------- drawing
// Output handles for StartDrawing.
int64_t CanvasOutput(int gadget);
int64_t ImageOutput(int image);
// Starts drawing on the output; false when it does not exist. Canvas drawings persist and are
// shown when StopDrawing is called. Only one drawing at a time.
bool StartDrawing(int64_t output);
void StopDrawing();
bool IsDrawing();
int OutputWidth();
int OutputHeight();

enum DrawingModeFlags : int {
    DM_DEFAULT = 0,        // opaque text background, filled shapes, no alpha blending
    DM_TRANSPARENT = 1,    // text without background
    DM_OUTLINED = 2,       // shapes only outlined
    DM_ALPHA_BLEND = 4,    // colours given as RGBA are blended
    DM_GRADIENT = 8,       // shapes filled with the gradient
};
void DrawingMode(int mode);
void DrawingFont(int font);
void FrontColor(int64_t colour);
void BackColor(int64_t colour);
// Linear gradient from BackColor at (x1, y1) to FrontColor at (x2, y2), used in DM_GRADIENT.
void LinearGradient(int x1, int y1, int x2, int y2);
void ResetGradientColors();
void GradientColor(double position, int64_t colour);

void Box(int x, int y, int width, int height, int64_t colour);
void RoundBox(int x, int y, int width, int height, int radiusX, int radiusY, int64_t colour);
void Line(int x, int y, int width, int height, int64_t colour);
void LineXY(int x1, int y1, int x2, int y2, int64_t colour);
void Circle(int x, int y, int radius, int64_t colour);
void Ellipse(int x, int y, int radiusX, int radiusY, int64_t colour);
void Plot(int x, int y, int64_t colour);
int64_t Point(int x, int y);   // RGB (RGBA on images with alpha)
// Draws the text at (x, y) (top left); returns the x after it.
int DrawText(int x, int y, const std::string& text, int64_t frontColour, int64_t backColour = 0);
int TextWidth(const std::string& text);
// The text as it fits into width pixels in the current font: whole when it fits, else cut and ended
// with an ellipsis ("" when not even that fits).
std::string FitText(const std::string& text, int width);
int TextHeight(const std::string& text);
void DrawImage(int image, int x, int y, int width = -1, int height = -1);
void DrawAlphaImage(int image, int x, int y, int alpha = 255);
void ClipOutput(int x, int y, int width, int height);
void UnclipOutput();

// Vector paths on the same context. Colours RGBA.
void VectorSourceColor(int64_t rgba);
void MovePathCursor(double x, double y);
void AddPathLine(double x, double y);
void AddPathBox(double x, double y, double width, double height);
void AddPathRoundBox(double x, double y, double width, double height, double radius);
void AddPathCircle(double x, double y, double radius);
void AddPathEllipse(double x, double y, double radiusX, double radiusY);
void AddPathCurve(double x1, double y1, double x2, double y2, double x3, double y3);
void ClosePath();
void ResetPath();
enum PathFlags : int { PATH_PRESERVE = 1, PATH_ROUND_END = 2, PATH_ROUND_CORNER = 4, PATH_SQUARE_END = 8 };
void FillPath(int flags = 0);
void StrokePath(double width, int flags = 0);
void VectorFont(int font, double size = 0);   // size 0: the font's own size
void MovePathCursorForText(double x, double y);
void DrawVectorText(const std::string& text);
double VectorTextWidth(const std::string& text);
double VectorTextHeight(const std::string& text);

}  // namespace gui
