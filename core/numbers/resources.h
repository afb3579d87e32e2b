// Fonts, images, timers and the screenshot hot key: numbers shared by the whole program.
#pragma once

// ---------------------------------------------------------------- fonts (all DejaVu Sans)
constexpr int FONT_8 = 1;
// Fonts, images and timers are counted separately, so 1 stands for a font, an image and a timer
// alike. The values are plain constants, and nothing in this header stops two names of one group
// from sharing a number; compare with the whole group before adding one.
constexpr int FONT_36_BOLD = 2;
constexpr int FONT_7 = 3;
constexpr int FONT_36_HQ = 4;
constexpr int FONT_8_BOLD = 5;
constexpr int FONT_10 = 6;
// Numbered apart from FONT_7 (3), so both fonts can be loaded at the same time.
constexpr int FONT_7_ALT = 7;
constexpr int FONT_6 = 8;
constexpr int FONT_5 = 9;
constexpr int FONT_20_BOLD = 10;

// ---------------------------------------------------------------- images (12, 13 and 24 are free)
constexpr int IMG_SPLASH = 1;
constexpr int IMG_DASHBOARD_LOGO = 2;
constexpr int IMG_FOLDER_CLOSED = 3;
constexpr int IMG_FOLDER_OPEN = 4;
constexpr int IMG_FILE = 5;
constexpr int IMG_CALENDAR = 6;
constexpr int IMG_LIST = 7;
constexpr int IMG_NODE_ADRESSEN = 8;
constexpr int IMG_NODE_PROJEKTE = 9;
constexpr int IMG_NODE_DMS = 10;
constexpr int IMG_DOCUMENT = 11;
constexpr int IMG_ABOUT_LOGO = 14;
constexpr int IMG_HINT = 15;
constexpr int IMG_GROUP = 16;
constexpr int IMG_ADD = 17;
constexpr int IMG_ACTIVE = 18;
constexpr int IMG_INACTIVE = 19;
constexpr int IMG_PAGE_NEXT = 20;
constexpr int IMG_PAGE_PREV = 21;
constexpr int IMG_LETTER = 22;
constexpr int IMG_TASK = 23;
constexpr int IMG_ACCESS = 25;
constexpr int IMG_PREVIEW_PREV = 26;
constexpr int IMG_PREVIEW_NEXT = 27;
constexpr int IMG_FLAG = 28;
constexpr int IMG_PERSON = 29;
constexpr int IMG_ATTACHMENT = 30;
constexpr int IMG_MAIL = 31;
constexpr int IMG_PLUS = 32;
constexpr int IMG_SAVE = 33;
constexpr int IMG_LETTER_A = 34;
constexpr int IMG_LETTER_R = 35;
// The highest image number in use: a new image takes 37 or one of the free numbers named above.
constexpr int IMG_REFRESH = 36;

// ---------------------------------------------------------------- timers
constexpr int TIMER_UPDATE_CHECK = 1;
constexpr int TIMER_UPDATE_OFFER = 2;
// The values go from 2 to 4, so 3 is unused among these timers.
constexpr int TIMER_PROCESS_WATCH = 4;
constexpr int TIMER_MAIL_COMPOSE = 5;
constexpr int TIMER_MAIL_SYNC_DONE = 6;
constexpr int TIMER_MAIL_PROGRESS = 7;

// ---------------------------------------------------------------- hot key (Ctrl+2)
constexpr int HOTKEY_SCREENSHOT = 10;
