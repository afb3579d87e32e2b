// Canvas events posted as the toolkit would deliver them, and the events the gadgets post back.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui/gui.h"

// Posts one event of the canvas with the mouse at (x, y) (and the key, character or wheel turns) and
// lets the bound handlers run; returns every event taken meanwhile, the gadgets' own postings included.
std::vector<gui::Event> SendCanvas(int gadget, int type, int x = 0, int y = 0, int key = 0, int character = 0,
                                   int wheel = 0, int modifiers = 0);
// A press and a release of the left button at (x, y).
std::vector<gui::Event> ClickCanvas(int gadget, int x, int y);
std::vector<gui::Event> TypeCanvas(int gadget, const char* digits);
std::vector<gui::Event> KeyCanvas(int gadget, int key, int modifiers = 0);
// Every event waiting in the queue, taken.
std::vector<gui::Event> TakeEvents();
int64_t PixelOf(int canvas, int x, int y);
// The events of one kind (and gadget, -1 any) among them.
std::vector<gui::Event> OfKind(const std::vector<gui::Event>& events, int kind, int gadget = -1);
