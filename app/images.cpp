/*
 * Fills the toolkit's image numbers with the program's pictures: some are PNG files read from the
 * Qt resources in the binary, the others are drawn at run time from shapes and vector text. Each
 * drawing function opens an ImageDrawing, which makes the image and directs all output to it until
 * the object goes out of scope. Text needs a DrawingFace selected beforehand, because measuring
 * and drawing both work on the currently selected font. LoadSplashImage is separate from
 * LoadEmbeddedImages and uses no resources, so it can run before they are registered.
 */
#include "app/images.h"

#include <QFile>
#include <QString>
#include <string>
#include <vector>

#include "core/numbers/resources.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"

// Outside any namespace, as the resource compiler requires; a static library would otherwise drop
// the resource's registration.
static void InitImageResources() { Q_INIT_RESOURCE(images); }

namespace {

const char* const kVersionText = "Version 2.20";
const char* const kSubtitle = "Customer Relationship Management";

// Pairs an image number with the name of its file below the resource prefix :/images/.
struct EmbeddedPng {
    int number;
    const char* file;
};

// Tango icons whose meaning matches the image's purpose.
const EmbeddedPng kEmbeddedPngs[] = {
    {IMG_FOLDER_OPEN, "folder_open.png"},
    {IMG_FOLDER_CLOSED, "folder_closed.png"},
    {IMG_FILE, "file.png"},
    {IMG_CALENDAR, "calendar.png"},
    {IMG_NODE_PROJEKTE, "node_projekte.png"},
    {IMG_NODE_DMS, "node_dms.png"},
    {IMG_DOCUMENT, "document.png"},
    {IMG_GROUP, "group.png"},
    {IMG_PAGE_NEXT, "page_next.png"},
    {IMG_PAGE_PREV, "page_prev.png"},
    {IMG_LETTER, "letter.png"},
    {IMG_ACCESS, "access.png"},
    {IMG_ATTACHMENT, "attachment.png"},
    {IMG_MAIL, "mail.png"},
    {IMG_SAVE, "save.png"},
    {IMG_REFRESH, "refresh.png"},
};

// Reads the resource through Qt, because its path is not a file on disk, and has the toolkit
// decode the bytes under the given number. The result is false when the resource does not open or
// the toolkit makes no image; LoadEmbeddedImages ignores it and goes on with the next one.
bool CatchEmbeddedPng(int number, const char* file) {
    QFile in(QStringLiteral(":/images/") + QString::fromLatin1(file));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    // The toolkit gets a pointer into bytes, so the array has to live until the call returns.
    return gui::CatchImage(number, bytes.constData(), (size_t)bytes.size()) != 0;
}

// The vector calls take a colour with alpha, where 255 covers fully; Box and RoundBox are given
// plain RGB values.
constexpr int64_t Opaque(int r, int g, int b) { return gui::RGBA(r, g, b, 255); }

// A drawing on a fresh image, ended when it goes out of scope.
class ImageDrawing {
public:
    // depth 32 starts fully transparent, depth 24 filled with the background.
    ImageDrawing(int number, int width, int height, int depth = 32, int64_t background = gui::TRANSPARENT_BACKGROUND) {
        // If either step fails, active_ stays false. Callers must test active() before they draw,
        // as output would otherwise have no image to go to.
        if (gui::CreateImage(number, width, height, depth, background))
            active_ = gui::StartDrawing(gui::ImageOutput(number));
    }
    ~ImageDrawing() {
        if (active_)
            gui::StopDrawing();
    }
    // Not copyable, since the destructor of a copy would end the same drawing a second time.
    ImageDrawing(const ImageDrawing&) = delete;
    ImageDrawing& operator=(const ImageDrawing&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
};

// A font of its own for one drawing, freed afterwards.
class DrawingFace {
public:
    // The 10 is only the size at loading; the size that counts is passed to use() for each piece
    // of text.
    explicit DrawingFace(bool bold) : number_(gui::LoadFont(gui::ANY, "Verdana", 10, bold ? (unsigned)gui::FONT_BOLD : 0u)) {}
    ~DrawingFace() {
        // Number 0 stands for a font that could not be made, so there is nothing to free.
        if (number_)
            gui::FreeFont(number_);
    }
    DrawingFace(const DrawingFace&) = delete;
    DrawingFace& operator=(const DrawingFace&) = delete;
    // Selects the face for vector text at a size in pixels; false when the font could not be made.
    bool use(double pixels) const {
        if (!number_)
            return false;
        gui::VectorFont(number_, pixels);
        return true;
    }

private:
    int number_;
};

// The y given here is the top edge of the text: callers stack lines by adding text heights to it.
void TextAt(double x, double y, const std::string& text, int64_t rgba) {
    gui::VectorSourceColor(rgba);
    gui::MovePathCursorForText(x, y);
    gui::DrawVectorText(text);
}

void TextCentred(double centreX, double y, const std::string& text, int64_t rgba) {
    // Half the measured width goes to the left of the centre: a text 60 wide, centred on 300,
    // starts at 270.
    TextAt(centreX - gui::VectorTextWidth(text) / 2, y, text, rgba);
}

// Splits the text into lines no wider than width (in the selected vector font).
std::vector<std::string> WrapText(const std::string& text, double width) {
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    // The comparison includes text.size(), so that a text ending in a space still gets its last,
    // empty word. After the last word start becomes size + 1 and the loop ends. An empty text
    // passes once with an empty word and gives no lines.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        const std::string candidate = line.empty() ? word : line + " " + word;
        // A line is closed only when it already holds something. A single word wider than the
        // limit therefore gets a line of its own and sticks out, instead of producing an empty
        // line before it.
        if (!line.empty() && gui::VectorTextWidth(candidate) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        start = end + 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// ---------------------------------------------------------------- wordmarks and pictures

// Selects the face at the size, made smaller when the text would be wider than width.
double UseFitting(const DrawingFace& face, double pixels, const std::string& text, double width) {
    // 0 tells the caller that there is no font and nothing was selected.
    if (!face.use(pixels))
        return 0;
    const double textWidth = gui::VectorTextWidth(text);
    if (textWidth > width) {
        // Width grows in proportion to the size, so one correction is enough: if 64 pixels give a
        // width of 300 where 261.28 is usable, the size becomes about 55.7.
        pixels = pixels * width / textWidth;
        face.use(pixels);
    }
    return pixels;
}

// Centres the name and the subtitle as one block, each held to 92 percent of the image width.
// Without the bold font the image stays transparent; without the regular one the name still
// appears, but no subtitle.
void DrawWordmark(int number, int width, int height, double namePixels, double subtitlePixels) {
    ImageDrawing drawing(number, width, height);
    DrawingFace bold(true), regular(false);
    const double usable = width * 0.92;
    if (!drawing.active() || UseFitting(bold, namePixels, "ORVANE", usable) == 0)
        return;
    const double nameHeight = gui::VectorTextHeight("ORVANE");
    regular.use(subtitlePixels);
    const double subtitleHeight = gui::VectorTextHeight(kSubtitle);
    const double gap = subtitlePixels * 0.3;
    // With a height of 142, a name 70 high, a subtitle 18 high and a gap of 15 * 0.3 = 4.5, the
    // block starts at 24.75.
    const double top = (height - nameHeight - gap - subtitleHeight) / 2;
    // Measuring the subtitle left the regular face selected, so the bold one has to be selected
    // again before the name is drawn.
    UseFitting(bold, namePixels, "ORVANE", usable);
    TextCentred(width / 2.0, top, "ORVANE", Opaque(32, 74, 135));
    if (UseFitting(regular, subtitlePixels, kSubtitle, usable) > 0)
        TextCentred(width / 2.0, top + nameHeight + gap, kSubtitle, Opaque(85, 87, 83));
}

// The size equals that of the window in OpenHintWindow, which shows the picture unscaled; change
// both together. Without the bold font the picture stays plain white.
void DrawHintPicture() {
    ImageDrawing drawing(IMG_HINT, 800, 600, 24, gui::RGB(255, 255, 255));
    DrawingFace bold(true), regular(false);
    if (!drawing.active() || !bold.use(30))
        return;
    gui::Box(0, 0, 800, 80, gui::RGB(32, 74, 135));
    TextAt(40, 22, "Hinweise zur Bedienung", Opaque(255, 255, 255));
    const char* const hints[] = {
        "Doppelklick mit der linken Maustaste auf einen Eintrag: Der Eintrag wird zum Ansehen und "
        "Bearbeiten geöffnet. Ein Doppelklick auf eine leere Zeile legt einen neuen Eintrag an. Das gilt "
        "in jeder Liste des gezeigten Bereichs.",
        "Rechtsklick auf einen Eintrag: Ein Kontextmenü mit weiteren Funktionen für diesen Eintrag "
        "wird geöffnet.",
        "Taste F5: Oben rechts im Fenster öffnet sich ein Suchfeld. Schon während der Eingabe werden die "
        "gezeigten Daten danach gefiltert.",
    };
    double y = 130;
    int index = 1;
    // Here y runs down the picture: each wrapped line takes 28 and each hint a further 42. A first
    // hint of three lines thus moves the second from 130 to 130 + 84 + 42 = 256.
    for (const char* hint : hints) {
        gui::VectorSourceColor(Opaque(52, 101, 164));
        gui::AddPathCircle(62, y + 14, 18);
        gui::FillPath();
        // A selected face stays in force until the next one, so number and text each select their
        // own in every pass.
        bold.use(20);
        TextCentred(62, y + 2, std::to_string(index++), Opaque(255, 255, 255));
        regular.use(19);
        for (const std::string& line : WrapText(hint, 640)) {
            TextAt(110, y, line, Opaque(46, 52, 54));
            y += 28;
        }
        y += 42;
    }
}

// ---------------------------------------------------------------- small icons

void DrawDot(int number, int64_t fill, int64_t rim) {
    ImageDrawing drawing(number, 16, 16);
    if (!drawing.active())
        return;
    gui::VectorSourceColor(fill);
    gui::AddPathCircle(8, 8, 5.5);
    // Keeps the circle after filling, so that the rim can be stroked along the same path.
    gui::FillPath(gui::PATH_PRESERVE);
    gui::VectorSourceColor(rim);
    gui::StrokePath(1);
}

void DrawPlus(int number, int64_t fill, int64_t rim) {
    ImageDrawing drawing(number, 16, 16);
    if (!drawing.active())
        return;
    gui::MovePathCursor(8, 2.5);
    gui::AddPathLine(8, 13.5);
    gui::MovePathCursor(2.5, 8);
    gui::AddPathLine(13.5, 8);
    // The rim is a stroke 5 wide under one 3 wide, which leaves 1 pixel showing on either side.
    // With equal colours it is skipped and the plus stays thin.
    if (rim != fill) {
        gui::VectorSourceColor(rim);
        gui::StrokePath(5, gui::PATH_PRESERVE | gui::PATH_ROUND_END);
    }
    gui::VectorSourceColor(fill);
    gui::StrokePath(3, gui::PATH_ROUND_END);
}

void DrawList() {
    ImageDrawing drawing(IMG_LIST, 16, 14);
    if (!drawing.active())
        return;
    for (int row = 0; row < 4; ++row) {
        // The whole-number division row / 2 moves the lower two rows down by one: the rows lie at
        // 1, 4, 8 and 11.
        const int y = 1 + row * 3 + row / 2;
        gui::Box(1, y, 2, 2, gui::RGB(52, 101, 164));
        gui::Box(5, y, 10, 2, gui::RGB(85, 87, 83));
    }
}

// Draws the body before the head, so that the head covers the shoulders where they overlap.
void DrawPersonShape(double centreX, double headY, double headRadius, double bodyY, double bodyRadiusX,
                     double bodyRadiusY, int64_t head, int64_t body) {
    gui::VectorSourceColor(body);
    gui::AddPathEllipse(centreX, bodyY, bodyRadiusX, bodyRadiusY);
    gui::FillPath();
    gui::VectorSourceColor(head);
    gui::AddPathCircle(centreX, headY, headRadius);
    gui::FillPath();
}

void DrawPerson() {
    ImageDrawing drawing(IMG_NODE_ADRESSEN, 16, 16);
    if (!drawing.active())
        return;
    // The body ellipse reaches down to 15.5 + 6.5 = 22, past the 16 pixel image; the clip cuts it
    // off at the edge.
    gui::ClipOutput(0, 0, 16, 16);
    DrawPersonShape(8, 4.5, 3.5, 15.5, 6.5, 6.5, Opaque(233, 185, 110), Opaque(52, 101, 164));
}

void DrawSilhouette() {
    ImageDrawing drawing(IMG_PERSON, 32, 32);
    if (!drawing.active())
        return;
    gui::ClipOutput(0, 0, 32, 32);
    DrawPersonShape(16, 10, 6.5, 32, 12.5, 12, Opaque(136, 138, 133), Opaque(136, 138, 133));
}

void DrawChecklist() {
    ImageDrawing drawing(IMG_TASK, 16, 16);
    if (!drawing.active())
        return;
    // The white box is one pixel smaller on every side, so the grey one beneath remains as a
    // frame.
    gui::RoundBox(1, 0, 14, 16, 2, 2, gui::RGB(136, 138, 133));
    gui::RoundBox(2, 1, 12, 14, 1, 1, gui::RGB(255, 255, 255));
    for (int row = 0; row < 3; ++row) {
        // Gives 3.5, 8 and 12.5 for the ticks. The bar beside each tick takes whole pixels and is
        // cut to 3, 8 and 12.
        const double y = 3.5 + row * 4.5;
        gui::VectorSourceColor(Opaque(78, 154, 6));
        gui::MovePathCursor(3.5, y);
        gui::AddPathLine(5, y + 1.5);
        gui::AddPathLine(7.5, y - 1.5);
        gui::StrokePath(1.4, gui::PATH_ROUND_END | gui::PATH_ROUND_CORNER);
        gui::Box(9, (int)y, 4, 1, gui::RGB(85, 87, 83));
    }
}

void DrawFlag() {
    ImageDrawing drawing(IMG_FLAG, 16, 16);
    if (!drawing.active())
        return;
    gui::Box(3, 1, 1, 15, gui::RGB(0, 0, 0));
    gui::VectorSourceColor(Opaque(0, 0, 0));
    gui::MovePathCursor(4, 1.5);
    gui::AddPathLine(14, 1.5);
    // Halfway between the edges at 1.5 and 9, this point forms the notch in the flag's free side.
    gui::AddPathLine(11, 5.25);
    gui::AddPathLine(14, 9);
    gui::AddPathLine(4, 9);
    gui::ClosePath();
    gui::FillPath();
}

void DrawRoundArrowButton(int number, bool right) {
    ImageDrawing drawing(number, 30, 30);
    if (!drawing.active())
        return;
    gui::VectorSourceColor(Opaque(52, 101, 164));
    gui::AddPathCircle(15, 15, 14);
    gui::FillPath(gui::PATH_PRESERVE);
    gui::VectorSourceColor(Opaque(32, 74, 135));
    gui::StrokePath(1);
    // The three positions are mirrored about the centre 15 (22 and 8, 13 and 17), so the same
    // seven points draw both directions.
    const double tip = right ? 22 : 8, back = right ? 13 : 17, tail = right ? 8 : 22;
    gui::VectorSourceColor(Opaque(255, 255, 255));
    gui::MovePathCursor(tip, 15);
    gui::AddPathLine(back, 8);
    gui::AddPathLine(back, 12);
    gui::AddPathLine(tail, 12);
    gui::AddPathLine(tail, 18);
    gui::AddPathLine(back, 18);
    gui::AddPathLine(back, 22);
    gui::ClosePath();
    gui::FillPath();
}

void DrawLetter(int number, const std::string& letter, int64_t rgba) {
    ImageDrawing drawing(number, 16, 16);
    DrawingFace bold(true);
    if (!drawing.active() || !bold.use(14))
        return;
    TextCentred(8, (16 - gui::VectorTextHeight(letter)) / 2, letter, rgba);
}

}  // namespace

// The inner block ends the drawing and frees the fonts before the final check. The result only
// says that the image exists: without fonts it is still true, and the picture is the bare
// gradient.
bool LoadSplashImage() {
    {
        ImageDrawing drawing(IMG_SPLASH, 600, 400, 24, gui::RGB(32, 74, 135));
        DrawingFace bold(true), regular(false);
        if (!drawing.active())
            return gui::IsImage(IMG_SPLASH);
        gui::DrawingMode(gui::DM_GRADIENT);
        gui::ResetGradientColors();
        gui::BackColor(gui::RGB(23, 54, 104));
        gui::FrontColor(gui::RGB(78, 154, 190));
        gui::LinearGradient(0, 0, 600, 400);
        gui::Box(0, 0, 600, 400, 0);
        gui::DrawingMode(gui::DM_DEFAULT);
        if (bold.use(84)) {
            const double nameHeight = gui::VectorTextHeight("ORVANE");
            // The name sits 16 above the middle to leave room for the subtitle 4 below it. A name
            // 100 high starts at 134, its subtitle at 238.
            const double top = (400 - nameHeight) / 2 - 16;
            TextCentred(300, top, "ORVANE", Opaque(255, 255, 255));
            if (regular.use(20))
                TextCentred(300, top + nameHeight + 4, kSubtitle, Opaque(220, 232, 245));
        }
        if (regular.use(14))
            TextAt(600 - 16 - gui::VectorTextWidth(kVersionText), 400 - 32, kVersionText, Opaque(255, 255, 255));
    }
    return gui::IsImage(IMG_SPLASH);
}

void LoadEmbeddedImages() {
    // Has to come first: without the registration the :/images/ paths would not open.
    InitImageResources();
    for (const EmbeddedPng& png : kEmbeddedPngs)
        CatchEmbeddedPng(png.number, png.file);

    DrawWordmark(IMG_DASHBOARD_LOGO, 284, 142, 64, 15);
    DrawWordmark(IMG_ABOUT_LOGO, 188, 61, 38, 10);
    DrawHintPicture();
    DrawList();
    DrawPerson();
    DrawSilhouette();
    DrawPlus(IMG_ADD, Opaque(115, 210, 22), Opaque(78, 154, 6));
    DrawPlus(IMG_PLUS, Opaque(211, 215, 207), Opaque(211, 215, 207));
    DrawDot(IMG_ACTIVE, Opaque(115, 210, 22), Opaque(78, 154, 6));
    DrawDot(IMG_INACTIVE, Opaque(239, 41, 41), Opaque(164, 0, 0));
    DrawChecklist();
    DrawFlag();
    DrawRoundArrowButton(IMG_PREVIEW_PREV, false);
    DrawRoundArrowButton(IMG_PREVIEW_NEXT, true);
    DrawLetter(IMG_LETTER_A, "A", Opaque(0, 0, 0));
    DrawLetter(IMG_LETTER_R, "R", Opaque(204, 0, 0));
}
