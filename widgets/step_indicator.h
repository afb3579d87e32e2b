// GradualProgressModule: a row of arrow-shaped segments on a canvas, one per step plus a closing
// segment, coloured done up to the current step and pending after it, each with a short label.
// Records live in gGradualProgressMap under the canvas number written as decimal text; an operation
// on a number without a record does nothing. User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// Creation flags.
constexpr int64_t GRADUAL_PROGRESS_FOLLOW_WINDOW = 1;   // the canvas grows and shrinks with its window
constexpr int64_t GRADUAL_PROGRESS_FRAMED = 2;          // outlines blend the fill with the frame colour
constexpr int64_t GRADUAL_PROGRESS_CLICK_EVENT = 4;     // a left click on a segment posts event 65536
constexpr int64_t GRADUAL_PROGRESS_HAND_CURSOR = 8;     // hand cursor over a segment
constexpr int64_t GRADUAL_PROGRESS_USE_EXISTING = 32;   // draw on an existing canvas gadget

// Attributes of GradualProgress_SetAttribute.
constexpr int GRADUAL_PROGRESS_ATTR_BACKGROUND = 2;
constexpr int GRADUAL_PROGRESS_ATTR_FRAME = 3;
constexpr int GRADUAL_PROGRESS_ATTR_DONE_FILL = 4;   // also derives the pending fill and both label colours
constexpr int GRADUAL_PROGRESS_ATTR_PENDING_FILL = 5;
constexpr int GRADUAL_PROGRESS_ATTR_DONE_LABEL = 6;
constexpr int GRADUAL_PROGRESS_ATTR_PENDING_LABEL = 7;

// The event a click on a segment posts: object = gadget, type 0, data = segment number.
constexpr int GRADUAL_PROGRESS_EVENT = 65536;

struct GradualProgressLabel {
    int64_t x = 0;       // hit span of the segment as of the last drawing (device pixels)
    int64_t width = 0;
    std::string text;    // "" = the default label
};

struct GradualProgressData {
    int64_t gadget = 0;
    int64_t font = 0;    // font number; 0 = the default gadget font
    int64_t flags = 0;
    int64_t backgroundColor = 0;
    int64_t frameColor = 0;
    int64_t doneFill = 0;
    int64_t pendingFill = 0;
    int64_t doneLabelColor = 0;
    int64_t pendingLabelColor = 0;
    int64_t window = -1;
    float windowWidth = 0, windowHeight = 0;   // inner size at creation, with the follow-window flag
    float x = 0, y = 0, width = 0, height = 0;
    int64_t steps = 1;
    int64_t segmentWidth = 0;
    int64_t arrowDepth = 0;
    int64_t currentStep = 0;
    std::map<std::string, GradualProgressLabel> labels;   // key: segment number 1 .. steps + 1 as text
};

extern std::map<std::string, GradualProgressData> gGradualProgressMap;

// Returns the gadget number, 0 on failure. gadget -1 asks for a new canvas number; window -1 takes the
// window of the current gadget list. steps is at least 1 (the creator's duty).
int GradualProgress_Create(int gadget, int x, int y, int width, int height, int64_t steps, int64_t flags,
                           int window);
int GradualProgress_SetAttribute(int gadget, int attribute, int64_t colour);
int GradualProgress_SetFont(int gadget, int64_t font);
// step -1 means the last segment (steps + 1); other steps outside 1 .. steps + 1 store nothing.
int GradualProgress_SetStepLabel(int gadget, int64_t step, const std::string& text);
// step -1 means steps + 1; other steps outside 0 .. steps + 1 are ignored. Redraws either way.
int GradualProgress_SetStep(int gadget, int64_t step);
void GradualProgress_Draw(int gadget);
// percent of A and (100 - percent) of B per channel, halves rounded to even.
int64_t GradualProgress_BlendColor(int64_t colourA, int64_t colourB, double percent);
// The segment (1 .. steps + 1) whose span holds x strictly inside, 0 when none.
int64_t GradualProgress_SegmentAt(int gadget, int x);

void GradualProgress_OnResize();
void GradualProgress_OnMouseMove();
void GradualProgress_OnClick();
void GradualProgress_OnWindowSize();
