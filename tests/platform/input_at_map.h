// What the dialog of the input-at-the-map test holds and what its user does, shared by the test and
// its child program (helpers/input_at_map_child.cpp).
#pragma once

struct PlaceInDialog {
    int x, y, width, height;
};

constexpr int kDialogWidth = 360, kDialogHeight = 160;
constexpr PlaceInDialog kSubject{10, 10, 300, 24};
constexpr PlaceInDialog kButton{10, 60, 200, 26};
constexpr const char* kLetters = "betreff";
