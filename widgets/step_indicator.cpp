/*
 * Draws a row of arrow-shaped step segments on a canvas and turns mouse positions back into
 * segment numbers. Creation stores a record in gGradualProgressMap, binds the canvas events and
 * draws; the setters change that record and draw again. Drawing also writes the hit span of a
 * segment into its label entry, which the click and mouse-move handlers read, so a segment can be
 * hit only after a successful drawing. Segment sizes come from the size given at creation and are
 * worked out again on a canvas resize event, while following a window starts from the sizes stored
 * at creation.
 */
#include "widgets/step_indicator.h"

#include <cmath>

#include "platform/gui/gui.h"

std::map<std::string, GradualProgressData> gGradualProgressMap;

namespace {

// The GUI layer has no query for the desktop's colour scheme; these are the light scheme's menu
// background and window frame.
constexpr int64_t kSystemMenuColor = gui::RGB(240, 240, 240);
constexpr int64_t kSystemFrameColor = gui::RGB(100, 100, 100);

constexpr int64_t kDefaultDoneFill = gui::RGB(153, 204, 0);
constexpr int64_t kDefaultGrey = gui::RGB(237, 237, 237);
constexpr int64_t kWhite = gui::RGB(255, 255, 255);

// The pointer leads into the map itself, so writes through it change the stored record. Inserting
// other records does not move it, because std::map nodes stay in place.
GradualProgressData* FindRecord(int gadget) {
    auto it = gGradualProgressMap.find(std::to_string(gadget));
    return it == gGradualProgressMap.end() ? nullptr : &it->second;
}

// Replaces the three derived colours as well, so individually set ones are lost; set the done fill
// first and the overrides after it. With the default fill (153, 204, 0) on grey 237, the pending
// fill is 25 % fill and 75 % grey: (216, 229, 178).
void DeriveColors(GradualProgressData& d, int64_t doneFill, int64_t background) {
    d.doneFill = doneFill;
    d.pendingFill = GradualProgress_BlendColor(doneFill, background, 25);
    d.doneLabelColor = GradualProgress_BlendColor(kWhite, doneFill, 90);
    d.pendingLabelColor = GradualProgress_BlendColor(doneFill, background, 70);
}

int NonNegative(double v) { return v <= 0 ? 0 : (int)v; }

int ScaledX(double v) { return NonNegative(gui::DpiScaled((int)v)); }
int ScaledY(double v) { return NonNegative(gui::DpiScaled((int)v)); }

// Neighbours share their slanted edges: the tip of segment i lies at x + S + D, which is the notch
// of segment i + 1, whose x is larger by S. The first segment has a flat left edge instead of a
// notch. The closing one ends flat at W - 1 and so takes up the pixels left over by the integer
// division of the width.
void SegmentPath(int64_t segment, int64_t steps, int S, int D, int W, int H, int m) {
    const double x = 1 + (double)(segment - 1) * S;
    if (segment == 1) {
        gui::MovePathCursor(1, H - 1);
        gui::AddPathLine(1, 1);
        gui::AddPathLine(1 + S, 1);
        gui::AddPathLine(1 + S + D, m);
        gui::AddPathLine(1 + S, H - 1);
    } else if (segment <= steps) {
        gui::MovePathCursor(x, H - 1);
        gui::AddPathLine(x + D, m);
        gui::AddPathLine(x, 1);
        gui::AddPathLine(x + S, 1);
        gui::AddPathLine(x + S + D, m);
        gui::AddPathLine(x + S, H - 1);
    } else {
        gui::MovePathCursor(x, H - 1);
        gui::AddPathLine(x + D, m);
        gui::AddPathLine(x, 1);
        gui::AddPathLine(W - 1, 1);
        gui::AddPathLine(W - 1, H - 1);
    }
    gui::ClosePath();
}

int64_t Opaque(int64_t colour) { return gui::RGBA(gui::Red(colour), gui::Green(colour), gui::Blue(colour), 255); }

}  // namespace

// The share is narrowed to float before the wider arithmetic, and this shows in the results: 90 %
// of 255 over 0 gives 229.49999 and thus 229, whereas 0.9 in double would give 229.5 and round to
// 230.
int64_t GradualProgress_BlendColor(int64_t colourA, int64_t colourB, double percent) {
    const float f = (float)(percent / 100.0);
    const long double fa = (long double)f;
    const long double fb = 1.0L - fa;
    auto mix = [&](int a, int b) { return (int)std::nearbyintl(fa * a + fb * b); };
    return gui::RGB(mix(gui::Red(colourA), gui::Red(colourB)), mix(gui::Green(colourA), gui::Green(colourB)),
                    mix(gui::Blue(colourA), gui::Blue(colourB)));
}

int GradualProgress_Create(int gadget, int x, int y, int width, int height, int64_t steps, int64_t flags,
                           int window) {
    // With an existing canvas the number must already be valid; x, y, width and height then create
    // nothing but still set the record's starting sizes.
    if (flags & GRADUAL_PROGRESS_USE_EXISTING) {
        if (gadget < 0 || !gui::IsGadget(gadget)) return 0;
    } else {
        gadget = gui::CanvasGadget(gadget < 0 ? gui::ANY : gadget, x, y, width, height);
        if (gadget == 0) return 0;
    }
    if (window == -1) window = gui::CurrentGadgetListWindow();
    if (steps < 1) steps = 1;

    GradualProgressData d;
    d.gadget = gadget;
    d.font = 0;
    d.flags = flags;
    DeriveColors(d, kDefaultDoneFill, kDefaultGrey);
    d.backgroundColor = kSystemMenuColor;
    d.frameColor = kSystemFrameColor;
    d.window = window;
    d.x = (float)x;
    d.y = (float)y;
    d.width = (float)width;
    d.height = (float)height;
    d.steps = steps;
    // One share more than steps, for the closing segment: width 403 with 3 steps gives 403 / 4 =
    // 100.
    d.segmentWidth = width / (steps + 1);
    d.arrowDepth = height / 3;
    // Assigning a fresh record drops the labels and the current step of an earlier one under the
    // same number.
    gGradualProgressMap[std::to_string(gadget)] = d;

    // A record made again for an existing canvas must not handle its events twice.
    gui::UnbindGadgetEvent(gadget, gui::ET_RESIZE);
    gui::UnbindGadgetEvent(gadget, gui::ET_MOUSE_MOVE);
    gui::UnbindGadgetEvent(gadget, gui::ET_LEFT_CLICK);
    gui::BindGadgetEvent(gadget, GradualProgress_OnResize, gui::ET_RESIZE);
    gui::BindGadgetEvent(gadget, GradualProgress_OnMouseMove, gui::ET_MOUSE_MOVE);
    gui::BindGadgetEvent(gadget, GradualProgress_OnClick, gui::ET_LEFT_CLICK);
    if ((flags & GRADUAL_PROGRESS_FOLLOW_WINDOW) && window >= 0 && gui::IsWindow(window)) {
        // The local d has already been copied into the map, so the window size must be written to
        // the stored record. It is the base from which GradualProgress_OnWindowSize measures
        // growth.
        GradualProgressData& stored = gGradualProgressMap[std::to_string(gadget)];
        stored.windowWidth = (float)gui::WindowWidth(window);
        stored.windowHeight = (float)gui::WindowHeight(window);
        gui::BindEvent(gui::EVENT_SIZE_WINDOW, GradualProgress_OnWindowSize, window);
    }
    GradualProgress_Draw(gadget);
    return gadget;
}

int GradualProgress_SetAttribute(int gadget, int attribute, int64_t colour) {
    GradualProgressData* d = FindRecord(gadget);
    if (!d) return 0;
    switch (attribute) {
    case GRADUAL_PROGRESS_ATTR_BACKGROUND: d->backgroundColor = colour; break;
    case GRADUAL_PROGRESS_ATTR_FRAME: d->frameColor = colour; break;
    // Blends against the background held at this moment. A later background change does not derive
    // the colours again, so set the background before the done fill.
    case GRADUAL_PROGRESS_ATTR_DONE_FILL: DeriveColors(*d, colour, d->backgroundColor); break;
    case GRADUAL_PROGRESS_ATTR_PENDING_FILL: d->pendingFill = colour; break;
    case GRADUAL_PROGRESS_ATTR_DONE_LABEL: d->doneLabelColor = colour; break;
    case GRADUAL_PROGRESS_ATTR_PENDING_LABEL: d->pendingLabelColor = colour; break;
    default: break;
    }
    GradualProgress_Draw(gadget);
    return 0;
}

int GradualProgress_SetFont(int gadget, int64_t font) {
    GradualProgressData* d = FindRecord(gadget);
    if (!d) return 0;
    d->font = font;
    GradualProgress_Draw(gadget);
    return 0;
}

int GradualProgress_SetStepLabel(int gadget, int64_t step, const std::string& text) {
    GradualProgressData* d = FindRecord(gadget);
    if (!d) return 0;
    if (step == -1) step = d->steps + 1;
    // The index operator adds the entry if it is new; its span stays empty until the drawing below
    // fills it in.
    if (step >= 1 && step <= d->steps + 1) d->labels[std::to_string(step)].text = text;
    GradualProgress_Draw(gadget);
    return 0;
}

int GradualProgress_SetStep(int gadget, int64_t step) {
    GradualProgressData* d = FindRecord(gadget);
    if (!d) return 0;
    if (step == -1) step = d->steps + 1;
    if (step >= 0 && step <= d->steps + 1) d->currentStep = step;
    GradualProgress_Draw(gadget);
    return 0;
}

void GradualProgress_Draw(int gadget) {
    GradualProgressData* d = FindRecord(gadget);
    if (!d || !gui::IsGadget(gadget)) return;
    if (!gui::StartDrawing(gui::CanvasOutput(gadget))) return;

    const int W = ScaledX(gui::GadgetWidth(gadget));
    const int H = ScaledY(gui::GadgetHeight(gadget));
    const int S = ScaledX((double)d->segmentWidth);
    const int D = ScaledX((double)d->arrowDepth);
    const int64_t n = d->steps;
    // Vertical middle between the edges 1 and H - 1, with halves going down the canvas: H = 40
    // gives 20, H = 41 gives 21.
    const int m = 1 + (int)std::floor((H - 2) / 2.0 + 0.5);

    gui::DrawingMode(gui::DM_DEFAULT);
    gui::Box(0, 0, W, H, d->backgroundColor);

    // Without the framed flag the outline has the background colour, so the strokes look like gaps
    // between the segments.
    int64_t doneBorder = d->backgroundColor;
    int64_t pendingBorder = d->backgroundColor;
    if (d->flags & GRADUAL_PROGRESS_FRAMED) {
        doneBorder = GradualProgress_BlendColor(d->doneFill, d->frameColor, 30);
        pendingBorder = GradualProgress_BlendColor(d->pendingFill, d->frameColor, 30);
    }
    for (int64_t i = 1; i <= n + 1; ++i) {
        const bool done = i <= d->currentStep;
        gui::ResetPath();
        SegmentPath(i, n, S, D, W, H, m);
        gui::VectorSourceColor(Opaque(done ? d->doneFill : d->pendingFill));
        gui::FillPath(gui::PATH_PRESERVE);
        gui::VectorSourceColor(Opaque(done ? doneBorder : pendingBorder));
        gui::StrokePath(2, gui::PATH_ROUND_CORNER);
    }
    gui::ResetPath();

    gui::DrawingMode(gui::DM_TRANSPARENT);
    if (d->font != 0 && gui::IsFont((int)d->font)) gui::DrawingFont((int)d->font);
    // The height is measured after the font is chosen, since it depends on the font in use.
    const int textY = (H - gui::TextHeight("Abc")) / 2;
    for (int64_t i = 1; i <= n + 1; ++i) {
        // Adds missing entries, so that segments without a label of their own get a hit span too.
        // The default text goes into a copy, and label.text stays empty.
        GradualProgressLabel& label = d->labels[std::to_string(i)];
        std::string text = label.text;
        if (text.empty()) text = i == n + 1 ? "Complete" : std::to_string(i);
        const int tw = gui::TextWidth(text);
        int64_t textX = 0;
        if (i == 1) {
            label.x = 0;
            label.width = S;
            textX = (S + D - tw) / 2;
        } else if (i <= n) {
            // The hit span leaves out the slanted zone shared with the neighbour, while the text
            // is centred between notch and tip. With S = 100, D = 13 and a text 20 wide, segment 2
            // is hit from 113 to 200 and its text starts at 113 + 40 = 153.
            label.x = (i - 1) * S + D;
            label.width = S - D;
            textX = (i - 1) * S + D + (S - tw) / 2;
        } else {
            label.x = n * S + D;
            label.width = W - n * S - D;
            textX = n * S + D + (W - n * S - D - tw) / 2;
        }
        gui::DrawText((int)textX, textY, text, i <= d->currentStep ? d->doneLabelColor : d->pendingLabelColor);
    }
    gui::StopDrawing();
}

int64_t GradualProgress_SegmentAt(int gadget, int x) {
    GradualProgressData* d = FindRecord(gadget);
    if (!d) return 0;
    for (int64_t i = 1; i <= d->steps + 1; ++i) {
        auto it = d->labels.find(std::to_string(i));
        if (it == d->labels.end()) continue;
        // Both ends are excluded. With S = 100 and D = 13, x = 100 to 113 lies between segments 1
        // and 2 and gives 0.
        if (it->second.x < x && x < it->second.x + it->second.width) return i;
    }
    return 0;
}

void GradualProgress_OnClick() {
    const int gadget = gui::EventGadget();
    GradualProgressData* d = FindRecord(gadget);
    if (!d) return;
    const int64_t segment = GradualProgress_SegmentAt(gadget, (int)gui::GetGadgetAttribute(gadget, gui::ATTR_CANVAS_MOUSE_X));
    if (segment > 0 && (d->flags & GRADUAL_PROGRESS_CLICK_EVENT))
        gui::PostEvent(GRADUAL_PROGRESS_EVENT, (int)d->window, gadget, 0, segment);
}

void GradualProgress_OnMouseMove() {
    const int gadget = gui::EventGadget();
    GradualProgressData* d = FindRecord(gadget);
    if (!d) return;
    const int64_t segment = GradualProgress_SegmentAt(gadget, (int)gui::GetGadgetAttribute(gadget, gui::ATTR_CANVAS_MOUSE_X));
    if (segment > 0) {
        if (d->flags & GRADUAL_PROGRESS_HAND_CURSOR) gui::SetGadgetAttribute(gadget, gui::ATTR_CANVAS_CURSOR, gui::CURSOR_HAND);
    } else {
        gui::GadgetToolTip(gadget, "");
        gui::SetGadgetAttribute(gadget, gui::ATTR_CANVAS_CURSOR, gui::CURSOR_DEFAULT);
    }
}

// Updates the segment sizes but not d->width and d->height, which must keep their creation values
// for GradualProgress_OnWindowSize.
void GradualProgress_OnResize() {
    const int gadget = gui::EventGadget();
    GradualProgressData* d = FindRecord(gadget);
    if (!d || !gui::IsGadget(gadget)) return;
    d->segmentWidth = gui::GadgetWidth(gadget) / (d->steps + 1);
    d->arrowDepth = gui::GadgetHeight(gadget) / 3;
    GradualProgress_Draw(gadget);
}

void GradualProgress_OnWindowSize() {
    for (auto& [key, d] : gGradualProgressMap) {
        if (!(d.flags & GRADUAL_PROGRESS_FOLLOW_WINDOW)) continue;
        if (!gui::IsGadget((int)d.gadget) || d.window < 0 || !gui::IsWindow((int)d.window)) continue;
        // Creation size plus the window's total growth, so rounding does not add up over many
        // resizes: a canvas 400 wide in a window of 600 becomes 450 when the window reaches 650.
        const float width = d.width + ((float)gui::WindowWidth((int)d.window) - d.windowWidth);
        const float height = d.height + ((float)gui::WindowHeight((int)d.window) - d.windowHeight);
        gui::ResizeGadget((int)d.gadget, gui::IGNORE, gui::IGNORE, (int)std::lround(width), (int)std::lround(height));
    }
}
