// The one drawing context: a QPainter on a canvas's backing image or on a numbered image.
// Raster primitives draw without antialiasing so that boxes and lines are pixel-exact; vector
// paths and text are antialiased.
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/gui/gui_internal.h"

namespace gui {

namespace {
// An output handle holds one of these kinds in its upper 32 bits and the gadget or image number in
// the lower 32. Neither kind is 0, so a small plain number is never a valid handle.
constexpr int64_t OUTPUT_CANVAS = 1;
constexpr int64_t OUTPUT_IMAGE = 2;

// A set painter means that a drawing is in progress, and target is valid only during that time.
// The remaining settings stay behind when a drawing ends, but StartDrawing resets them, so nothing
// carries over to the next one.
struct DrawingState {
    std::unique_ptr<QPainter> painter;
    QImage* target = nullptr;
    int canvasGadget = -1;          // the canvas being drawn on, -1 for an image
    int mode = DM_DEFAULT;
    QFont font;
    int64_t front = RGB(255, 255, 255);
    int64_t back = RGB(0, 0, 0);
    QPointF gradientStart, gradientEnd;
    std::map<double, int64_t> gradientStops;
    QPainterPath path;
    QPointF cursor;                 // path cursor, also where DrawVectorText writes
    QColor vectorColour = QColor(0, 0, 0);
    QFont vectorFont;
};

// Never destroyed: it holds Qt objects that must not die in static destructors after the application.
DrawingState& D() {
    static auto* state = new DrawingState;
    return *state;
}

// Every drawing call goes through this check first. Outside a drawing it reports the misuse under
// the caller's name and returns null, and the caller then does nothing or returns an empty value.
QPainter* Active(const char* operation) {
    if (D().painter) return D().painter.get();
    ReportMisuse(operation, "no drawing started (StartDrawing)");
    return nullptr;
}

// The alpha-aware conversion is used only while DM_ALPHA_BLEND is set, so the same colour value
// can paint differently after a change of mode.
QColor Colour(int64_t colour) {
    return (D().mode & DM_ALPHA_BLEND) ? internal::ToQColorA(colour) : internal::ToQColor(colour);
}

// Built from the current settings on each use, so a changed colour or stop affects the next shape
// but none already drawn. The positions are output coordinates: neighbouring shapes show parts of
// one common gradient.
QBrush GradientBrush() {
    DrawingState& d = D();
    QPointF end = d.gradientEnd;
    // Two equal points give no direction, so the end moves one pixel to the right.
    if (end == d.gradientStart) end += QPointF(1, 0);
    QLinearGradient gradient(d.gradientStart, end);
    gradient.setSpread(QGradient::PadSpread);
    // BackColor and FrontColor are the ends; GradientColor stops lie between (or replace an end).
    gradient.setColorAt(0, Colour(d.back));
    gradient.setColorAt(1, Colour(d.front));
    // Must come after the two ends: setColorAt() replaces a colour at the same position, so a stop
    // at 0 or 1 overrides BackColor or FrontColor.
    for (const auto& [position, colour] : d.gradientStops) gradient.setColorAt(position, Colour(colour));
    return QBrush(gradient);
}

// The brush of a raster shape: the gradient in DM_GRADIENT, otherwise the colour.
QBrush ShapeBrush(int64_t colour) {
    return (D().mode & DM_GRADIENT) ? GradientBrush() : QBrush(Colour(colour));
}

// Negative extents grow to the left / upwards, as the classic raster calls allow.
void Normalize(int& position, int& extent) {
    if (extent < 0) {
        position += extent;
        extent = -extent;
    }
}

// Measuring against the target applies its resolution, so the widths agree with what the painter
// draws. A drawing must be active.
QFontMetrics TextMetrics(const QFont& font) { return QFontMetrics(font, D().target); }
QFontMetricsF VectorMetrics(const QFont& font) { return QFontMetricsF(font, D().target); }

// Draws an ellipse centred on the pixel (cx, cy), filled or outlined.
void RasterEllipse(QPainter* painter, int cx, int cy, int radiusX, int radiusY, int64_t colour) {
    if (radiusX < 0 || radiusY < 0) return;
    painter->save();
    if (D().mode & DM_OUTLINED) {
        painter->setPen(QPen(ShapeBrush(colour), 1));
        painter->setBrush(Qt::NoBrush);
        // The one-pixel pen runs along the shape itself, so the outline takes the plain centre and
        // radii without the half pixel of the filled form.
        painter->drawEllipse(QPointF(cx, cy), radiusX, radiusY);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ShapeBrush(colour));
        // Pixel centres lie at +0.5; the extra half pixel makes the shape span cx-r .. cx+r.
        painter->drawEllipse(QPointF(cx + 0.5, cy + 0.5), radiusX + 0.5, radiusY + 0.5);
    }
    painter->restore();
}

// Ends painting before the target is forgotten. It leaves canvasGadget alone, because StopDrawing
// still needs the number; callers reset it themselves.
void EndPainter() {
    DrawingState& d = D();
    if (d.painter) d.painter->end();
    d.painter.reset();
    d.target = nullptr;
}
}  // namespace

// ---------------------------------------------------------------- outputs

int64_t CanvasOutput(int gadget) { return (OUTPUT_CANVAS << 32) | (uint32_t)gadget; }
int64_t ImageOutput(int image) { return (OUTPUT_IMAGE << 32) | (uint32_t)image; }

// The handle and its image are checked before any state changes, so a bad output leaves a running
// drawing as it was. On success, all settings start from their defaults.
bool StartDrawing(int64_t output) {
    int64_t kind = output >> 32;
    int number = (int)(uint32_t)(output & 0xFFFFFFFF);
    QImage* target = nullptr;
    if (kind == OUTPUT_CANVAS) {
        if (!internal::PeekGadget(number)) {
            ReportMisuse("StartDrawing", "no gadget " + std::to_string(number));
            return false;
        }
        target = internal::CanvasImage(number);
        if (!target) {
            ReportMisuse("StartDrawing", "gadget " + std::to_string(number) + " is no canvas");
            return false;
        }
    } else if (kind == OUTPUT_IMAGE) {
        target = internal::MutableImageOf(number);
        if (!target) {
            ReportMisuse("StartDrawing", "no image " + std::to_string(number));
            return false;
        }
    } else {
        ReportMisuse("StartDrawing", "not an output handle");
        return false;
    }
    if (target->isNull()) {
        ReportMisuse("StartDrawing", "output has no pixels");
        return false;
    }
    DrawingState& d = D();
    // Has to happen before begin(): an image accepts only one painter at a time, and the old
    // target may be this same image.
    if (d.painter) {
        ReportMisuse("StartDrawing", "the previous drawing was not stopped; it ends now");
        StopDrawing();
    }
    // Kept local until begin() succeeds, so after a failure the state holds no painter and
    // IsDrawing() stays false.
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(target)) {
        ReportMisuse("StartDrawing", "cannot paint on this output");
        return false;
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    d.painter = std::move(painter);
    d.target = target;
    d.canvasGadget = kind == OUTPUT_CANVAS ? number : -1;
    d.mode = DM_DEFAULT;
    d.font = internal::DefaultGadgetFont();
    d.vectorFont = d.font;
    d.front = RGB(255, 255, 255);
    d.back = RGB(0, 0, 0);
    d.gradientStart = QPointF(0, 0);
    // By default the gradient runs from left to right across the whole output.
    d.gradientEnd = QPointF(target->width(), 0);
    d.gradientStops.clear();
    d.path = QPainterPath();
    // Qt's default is the odd-even rule, under which overlapping shapes cut holes into each other.
    // Winding keeps the overlap of shapes drawn in the same direction filled.
    d.path.setFillRule(Qt::WindingFill);
    d.cursor = QPointF(0, 0);
    d.vectorColour = QColor(0, 0, 0);
    return true;
}

void StopDrawing() {
    DrawingState& d = D();
    if (!d.painter) {
        ReportMisuse("StopDrawing", "no drawing started");
        return;
    }
    // Read before the state is cleared. The painter must also have ended before CanvasChanged, so
    // that the canvas is told only once its image is complete.
    int canvas = d.canvasGadget;
    EndPainter();
    d.canvasGadget = -1;
    // Looks the gadget up again, since it may have been freed during the drawing. Images need no
    // such notice.
    if (canvas >= 0 && internal::PeekGadget(canvas)) internal::CanvasChanged(canvas);
}

bool IsDrawing() { return D().painter != nullptr; }

namespace internal {
// A null image ends whatever drawing is active; otherwise it ends only if it paints on that very
// image. The result tells whether one was ended. Unlike StopDrawing, it reports no misuse and does
// not notify a canvas.
bool EndDrawingOnImage(const QImage* image) {
    DrawingState& d = D();
    if (!d.painter || (image && d.target != image)) return false;
    EndPainter();
    d.canvasGadget = -1;
    return true;
}
}  // namespace internal

int OutputWidth() { return Active("OutputWidth") ? D().target->width() : 0; }
int OutputHeight() { return Active("OutputHeight") ? D().target->height() : 0; }

// ---------------------------------------------------------------- settings

void DrawingMode(int mode) {
    if (Active("DrawingMode")) D().mode = mode;
}

void DrawingFont(int font) {
    if (!Active("DrawingFont")) return;
    const QFont* found = internal::FontOf(font);
    if (!found) {
        ReportMisuse("DrawingFont", "no font " + std::to_string(font));
        return;
    }
    // Stored as a copy, so the drawing does not depend on the numbered font afterwards.
    D().font = *found;
}

void FrontColor(int64_t colour) {
    if (!Active("FrontColor")) return;
    // Used as the gradient's colour at position 1; shapes and text get their own colours as
    // arguments.
    D().front = colour;
}

void BackColor(int64_t colour) {
    if (!Active("BackColor")) return;
    D().back = colour;
}

// Moves only the end points; the stops and end colours are kept.
void LinearGradient(int x1, int y1, int x2, int y2) {
    if (!Active("LinearGradient")) return;
    D().gradientStart = QPointF(x1, y1);
    D().gradientEnd = QPointF(x2, y2);
}

void ResetGradientColors() {
    // Drops only the added stops. The ends still come from BackColor and FrontColor.
    if (Active("ResetGradientColors")) D().gradientStops.clear();
}

void GradientColor(double position, int64_t colour) {
    if (!Active("GradientColor")) return;
    // QGradient ignores positions outside 0 to 1, so they are clamped: 1.5 becomes 1 and replaces
    // the FrontColor end. Setting the same position again replaces its colour.
    D().gradientStops[std::clamp(position, 0.0, 1.0)] = colour;
}

// ---------------------------------------------------------------- raster shapes

void Box(int x, int y, int width, int height, int64_t colour) {
    QPainter* painter = Active("Box");
    if (!painter) return;
    Normalize(x, width);
    Normalize(y, height);
    if (width == 0 || height == 0) return;
    // In DM_GRADIENT the brush ignores the colour argument, for outlines as well as for filled
    // boxes.
    QBrush brush = ShapeBrush(colour);
    if (D().mode & DM_OUTLINED) {
        painter->fillRect(QRect(x, y, width, 1), brush);
        painter->fillRect(QRect(x, y + height - 1, width, 1), brush);
        // The sides leave out the corner pixels, which the two rows already cover, so a
        // translucent colour is not laid over them twice. For a box at (10, 10) of 5 by 4, the
        // rows are at y = 10 and 13 and the sides cover y = 11 to 12 at x = 10 and 14.
        if (height > 2) {
            painter->fillRect(QRect(x, y + 1, 1, height - 2), brush);
            painter->fillRect(QRect(x + width - 1, y + 1, 1, height - 2), brush);
        }
    } else {
        painter->fillRect(QRect(x, y, width, height), brush);
    }
}

void RoundBox(int x, int y, int width, int height, int radiusX, int radiusY, int64_t colour) {
    QPainter* painter = Active("RoundBox");
    if (!painter) return;
    Normalize(x, width);
    Normalize(y, height);
    if (width == 0 || height == 0) return;
    painter->save();
    if (D().mode & DM_OUTLINED) {
        painter->setPen(QPen(ShapeBrush(colour), 1));
        painter->setBrush(Qt::NoBrush);
        // The pen is centred on the outline, so the far edge must run through the last pixel: x =
        // 10 and width 5 give 10 to 14.
        painter->drawRoundedRect(QRectF(x, y, width - 1, height - 1), radiusX, radiusY);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ShapeBrush(colour));
        painter->drawRoundedRect(QRectF(x, y, width, height), radiusX, radiusY);
    }
    painter->restore();
}

void LineXY(int x1, int y1, int x2, int y2, int64_t colour) {
    QPainter* painter = Active("LineXY");
    if (!painter) return;
    // A line with equal ends is drawn as a single pixel, without relying on how the pen treats
    // zero length.
    if (x1 == x2 && y1 == y2) {
        painter->fillRect(QRect(x1, y1, 1, 1), Colour(colour));
        return;
    }
    // A square cap of a one-pixel pen covers both end points.
    painter->save();
    // Lines take the plain colour even in DM_GRADIENT.
    painter->setPen(QPen(QBrush(Colour(colour)), 1, Qt::SolidLine, Qt::SquareCap));
    painter->drawLine(x1, y1, x2, y2);
    painter->restore();
}

void Line(int x, int y, int width, int height, int64_t colour) {
    if (!Active("Line")) return;
    // An extent counts pixels including the first, so a horizontal line needs height 1; with 0
    // nothing is drawn.
    if (width == 0 || height == 0) return;
    // From x = 10, width 5 ends at 14 and width -5 ends at 6, five pixels either way.
    int x2 = x + (width > 0 ? width - 1 : width + 1);
    int y2 = y + (height > 0 ? height - 1 : height + 1);
    LineXY(x, y, x2, y2, colour);
}

void Circle(int x, int y, int radius, int64_t colour) {
    QPainter* painter = Active("Circle");
    if (painter) RasterEllipse(painter, x, y, radius, radius, colour);
}

void Ellipse(int x, int y, int radiusX, int radiusY, int64_t colour) {
    QPainter* painter = Active("Ellipse");
    if (painter) RasterEllipse(painter, x, y, radiusX, radiusY, colour);
}

void Plot(int x, int y, int64_t colour) {
    QPainter* painter = Active("Plot");
    if (painter) painter->fillRect(QRect(x, y, 1, 1), Colour(colour));
}

// Returns 0 outside the image and when no drawing is active, so 0 alone does not prove a black
// pixel.
int64_t Point(int x, int y) {
    if (!Active("Point")) return 0;
    const QImage& image = *D().target;
    if (!image.valid(x, y)) return 0;
    QRgb pixel = image.pixel(x, y);
    // Images without an alpha channel give a plain RGB value; all others include their alpha.
    if (!image.hasAlphaChannel()) return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
    // pixel() returns the stored, already multiplied channels for this format. With alpha 51, a
    // stored red of 51 stands for 255.
    if (image.format() == QImage::Format_ARGB32_Premultiplied) pixel = qUnpremultiply(pixel);
    return RGBA(qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel));
}

// ---------------------------------------------------------------- text

int DrawText(int x, int y, const std::string& text, int64_t frontColour, int64_t backColour) {
    QPainter* painter = Active("DrawText");
    if (!painter) return 0;
    DrawingState& d = D();
    QString qtext = internal::Q(text);
    QFontMetrics metrics = TextMetrics(d.font);
    int width = metrics.horizontalAdvance(qtext);
    // Drawn before the text, and only as wide as its advance and as high as one line.
    if (!(d.mode & DM_TRANSPARENT)) painter->fillRect(QRect(x, y, width, metrics.height()), Colour(backColour));
    painter->save();
    painter->setFont(d.font);
    painter->setPen(Colour(frontColour));
    // Qt positions text by its baseline: y = 20 with an ascent of 12 draws at 32.
    painter->drawText(QPoint(x, y + metrics.ascent()), qtext);
    painter->restore();
    return x + width;
}

int TextWidth(const std::string& text) {
    if (!Active("TextWidth")) return 0;
    return TextMetrics(D().font).horizontalAdvance(internal::Q(text));
}

std::string FitText(const std::string& text, int width) {
    if (!Active("FitText")) return "";
    // Text that is too wide loses its end to an ellipsis. A negative width counts as 0.
    return TextMetrics(D().font).elidedText(internal::Q(text), Qt::ElideRight, std::max(width, 0)).toStdString();
}

int TextHeight(const std::string& text) {
    if (!Active("TextHeight")) return 0;
    return TextMetrics(D().font).height();
}

// ---------------------------------------------------------------- images

namespace {
// Serves both image calls. A width or height of 0 or less selects the natural size, which is why
// DrawAlphaImage passes -1.
void PaintImage(const char* operation, int image, int x, int y, int width, int height, int alpha) {
    QPainter* painter = Active(operation);
    if (!painter) return;
    const QImage* source = internal::ImageOf(image);
    if (!source) {
        ReportMisuse(operation, "no image " + std::to_string(image));
        return;
    }
    // Painting an image onto itself needs a separate copy of the pixels.
    QImage selfCopy;
    if (source == D().target) {
        selfCopy = source->copy();
        source = &selfCopy;
    }
    painter->save();
    // Maps 0 to 255 onto 0.0 to 1.0, so 51 gives 0.2. The restore below resets the opacity for
    // later calls.
    painter->setOpacity(std::clamp(alpha, 0, 255) / 255.0);
    // Scales only if both sizes are given and at least one differs, so an unscaled image keeps its
    // exact pixels.
    if (width > 0 && height > 0 && (width != source->width() || height != source->height())) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(QRect(x, y, width, height), *source);
    } else {
        painter->drawImage(QPoint(x, y), *source);
    }
    painter->restore();
}
}  // namespace

void DrawImage(int image, int x, int y, int width, int height) { PaintImage("DrawImage", image, x, y, width, height, 255); }

void DrawAlphaImage(int image, int x, int y, int alpha) { PaintImage("DrawAlphaImage", image, x, y, -1, -1, alpha); }

void ClipOutput(int x, int y, int width, int height) {
    QPainter* painter = Active("ClipOutput");
    if (!painter) return;
    Normalize(x, width);
    Normalize(y, height);
    // Replaces an earlier clip instead of intersecting with it. It lasts until UnclipOutput or the
    // end of the drawing, as each StartDrawing creates a new painter.
    painter->setClipRect(QRect(x, y, width, height));
}

void UnclipOutput() {
    QPainter* painter = Active("UnclipOutput");
    if (painter) painter->setClipping(false);
}

// ---------------------------------------------------------------- vector paths

void VectorSourceColor(int64_t rgba) {
    // Keeps its alpha whatever the drawing mode is, because vector calls bypass Colour().
    if (Active("VectorSourceColor")) D().vectorColour = internal::ToQColorA(rgba);
}

void MovePathCursor(double x, double y) {
    if (!Active("MovePathCursor")) return;
    // Starts a new subpath and keeps the text cursor at the same point.
    D().path.moveTo(x, y);
    D().cursor = QPointF(x, y);
}

void MovePathCursorForText(double x, double y) {
    // Leaves the path untouched, so the next AddPathLine still starts from the path's own last
    // point.
    if (Active("MovePathCursorForText")) D().cursor = QPointF(x, y);
}

void AddPathLine(double x, double y) {
    if (!Active("AddPathLine")) return;
    D().path.lineTo(x, y);
    D().cursor = QPointF(x, y);
}

void AddPathBox(double x, double y, double width, double height) {
    if (!Active("AddPathBox")) return;
    D().path.addRect(QRectF(x, y, width, height));
    // Read back from the path: after a rectangle, Qt's current position is its top left corner.
    D().cursor = D().path.currentPosition();
}

void AddPathRoundBox(double x, double y, double width, double height, double radius) {
    if (!Active("AddPathRoundBox")) return;
    D().path.addRoundedRect(QRectF(x, y, width, height), radius, radius);
    D().cursor = D().path.currentPosition();
}

void AddPathCircle(double x, double y, double radius) {
    if (!Active("AddPathCircle")) return;
    D().path.addEllipse(QPointF(x, y), radius, radius);
    // Qt starts and ends an ellipse at its rightmost point, so a circle at (50, 50) with radius 10
    // leaves the cursor at (60, 50).
    D().cursor = D().path.currentPosition();
}

void AddPathEllipse(double x, double y, double radiusX, double radiusY) {
    if (!Active("AddPathEllipse")) return;
    D().path.addEllipse(QPointF(x, y), radiusX, radiusY);
    D().cursor = D().path.currentPosition();
}

void AddPathCurve(double x1, double y1, double x2, double y2, double x3, double y3) {
    if (!Active("AddPathCurve")) return;
    // The first two points are control points that bend the curve; it ends at (x3, y3), where the
    // cursor goes.
    D().path.cubicTo(x1, y1, x2, y2, x3, y3);
    D().cursor = QPointF(x3, y3);
}

void ClosePath() {
    if (!Active("ClosePath")) return;
    D().path.closeSubpath();
    D().cursor = D().path.currentPosition();
}

void ResetPath() {
    if (!Active("ResetPath")) return;
    D().path = QPainterPath();
    // A new path comes with Qt's odd-even rule, so the winding rule must be set again. The text
    // cursor keeps its place.
    D().path.setFillRule(Qt::WindingFill);
}

namespace {
// Filling or stroking uses up the path unless PATH_PRESERVE is given. To fill and outline one
// shape, pass the flag to the first call and leave it out of the second.
void AfterPathUse(int flags) {
    if (flags & PATH_PRESERVE) return;
    D().path = QPainterPath();
    D().path.setFillRule(Qt::WindingFill);
}
}  // namespace

void FillPath(int flags) {
    QPainter* painter = Active("FillPath");
    if (!painter) return;
    painter->save();
    // Switched on between save and restore only, so raster shapes drawn later keep their hard
    // edges.
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillPath(D().path, D().vectorColour);
    painter->restore();
    AfterPathUse(flags);
}

void StrokePath(double width, int flags) {
    QPainter* painter = Active("StrokePath");
    if (!painter) return;
    // PATH_ROUND_END wins if both end flags are set; with neither, the line stops flat at its end
    // points.
    Qt::PenCapStyle cap = (flags & PATH_ROUND_END) ? Qt::RoundCap : (flags & PATH_SQUARE_END) ? Qt::SquareCap : Qt::FlatCap;
    Qt::PenJoinStyle join = (flags & PATH_ROUND_CORNER) ? Qt::RoundJoin : Qt::MiterJoin;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->strokePath(D().path, QPen(QBrush(D().vectorColour), width, Qt::SolidLine, cap, join));
    painter->restore();
    AfterPathUse(flags);
}

void VectorFont(int font, double size) {
    if (!Active("VectorFont")) return;
    const QFont* found = internal::FontOf(font);
    if (!found) {
        ReportMisuse("VectorFont", "no font " + std::to_string(font));
        return;
    }
    QFont chosen = *found;
    // Vector sizes are in pixels of the output.
    if (size > 0) chosen.setPointSizeF(size * 72.0 / std::max(1, D().target->logicalDpiY()));
    D().vectorFont = chosen;
}

void DrawVectorText(const std::string& text) {
    QPainter* painter = Active("DrawVectorText");
    if (!painter) return;
    DrawingState& d = D();
    QString qtext = internal::Q(text);
    QFontMetricsF metrics = VectorMetrics(d.vectorFont);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setFont(d.vectorFont);
    painter->setPen(d.vectorColour);
    // The cursor marks the top left of the text, so the ascent is added to reach the baseline.
    painter->drawText(QPointF(d.cursor.x(), d.cursor.y() + metrics.ascent()), qtext);
    painter->restore();
    // Moves the cursor behind the text, so the next call continues on the same line: from x = 10,
    // an advance of 42.5 leads to 52.5. The path itself does not change.
    d.cursor.rx() += metrics.horizontalAdvance(qtext);
}

double VectorTextWidth(const std::string& text) {
    if (!Active("VectorTextWidth")) return 0;
    // Uses the same fractional advance by which DrawVectorText moves the cursor, so text can be
    // aligned before it is drawn.
    return VectorMetrics(D().vectorFont).horizontalAdvance(internal::Q(text));
}

double VectorTextHeight(const std::string& text) {
    if (!Active("VectorTextHeight")) return 0;
    return VectorMetrics(D().vectorFont).height();
}

}  // namespace gui
