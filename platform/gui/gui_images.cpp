// Numbered images and fonts. Images are QImages in one of two formats: RGB32 (depth 24) or
// ARGB32_Premultiplied (depth 32). Files are decoded by platform/imagecodec; BMP by Qt's reader.
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <map>

#include "platform/gui/gui_internal.h"
#include "platform/imagecodec/imagecodec.h"

namespace gui {

namespace {
// Never destroyed: Qt objects must not outlive the application in static destructors.
// Shutdown empties them through FreeImagesAndFonts.
std::map<int, QImage>& Images() {
    // The map keeps each entry at its address while other numbers come and go, so a pointer from
    // FindImage or ImageOf holds until that number is freed or the map is cleared.
    static auto* images = new std::map<int, QImage>;
    return *images;
}
std::map<int, QFont>& Fonts() {
    static auto* fonts = new std::map<int, QFont>;
    return *fonts;
}

// For the public calls, where an unknown number is the caller's mistake and is reported. ImageOf
// makes the same search without a report.
QImage* FindImage(int number, const char* operation) {
    auto it = Images().find(number);
    if (it != Images().end()) return &it->second;
    ReportMisuse(operation, "no image " + std::to_string(number));
    return nullptr;
}

// ANY becomes a fresh number; numbers below 1 are refused (0 means "no image" for gadgets).
int TargetNumber(int number, int family, bool inUse(int), const char* operation) {
    // ANY is tested before the range check, so it passes whatever its value. The search goes
    // upward from the fresh number: with 5 proposed and 5 and 6 in use, the result is 7.
    if (number == ANY) {
        int fresh = internal::FreshNumber(family);
        for (int guard = 0; guard < 1000000 && (fresh < 1 || inUse(fresh)); ++guard) ++fresh;
        return fresh;
    }
    if (number < 1) {
        ReportMisuse(operation, "invalid number " + std::to_string(number));
        return 0;
    }
    return number;
}

// Plain functions, so that TargetNumber can take either one as its inUse argument.
bool ImageInUse(int number) { return Images().count(number) != 0; }
bool FontInUse(int number) { return Fonts().count(number) != 0; }

// Puts the image under the number (replacing an earlier one); returns the number, 0 on failure.
int StoreImage(int number, QImage image, const char* operation) {
    // A null image is turned away before a number is drawn, so a failed load uses up no fresh
    // number and leaves an image already under that number as it was.
    if (image.isNull()) return 0;
    int target = TargetNumber(number, internal::FAM_IMAGE, ImageInUse, operation);
    if (target == 0) return 0;
    // The new image is moved into the same QImage object, so pointers to it see the new picture. A
    // drawing still open on that object has to end before its pixels are exchanged.
    auto it = Images().find(target);
    if (it != Images().end()) {
        if (internal::EndDrawingOnImage(&it->second))
            ReportMisuse(operation, "image " + std::to_string(target) + " was being drawn on; the drawing ended");
        it->second = std::move(image);
    } else {
        Images().emplace(target, std::move(image));
    }
    return target;
}

// The format decides, not the pixels: a picture stored with an alpha channel becomes depth 32 even
// if every pixel is opaque.
QImage InOurFormat(const QImage& image) {
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

QImage Decode(const void* data, size_t size) {
    if (!data || size == 0) return {};
    if (imagecodec::DetectFormat(data, size) == imagecodec::Format::Bmp) {
        // The size is capped before the cast to int: 3,000,000,000 bytes go in as 2,147,483,647,
        // where a bare cast would give a negative length.
        QImage bmp = QImage::fromData(static_cast<const uchar*>(data), (int)std::min<size_t>(size, INT32_MAX), "BMP");
        return bmp.isNull() ? QImage() : InOurFormat(bmp);
    }
    imagecodec::RgbaImage decoded;
    if (!imagecodec::Decode(data, size, decoded)) return {};
    // The wrapper borrows the decoder's pixels, in rows of width * 4 bytes without padding.
    // InOurFormat would not do here: RGBA8888 always has an alpha channel, so every picture would
    // get depth 32. The decoder's own flag chooses instead.
    QImage wrapped(decoded.pixels.data(), decoded.width, decoded.height, decoded.width * 4, QImage::Format_RGBA8888);
    // convertToFormat copies, so the decoder's buffer may go.
    return wrapped.convertToFormat(decoded.hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// Our formats hold 32-bit words, with the colours multiplied by alpha at depth 32, while the
// encoder is given plain bytes in R, G, B(, A) order with straight alpha.
std::vector<uint8_t> EncodePng(const QImage& image) {
    if (image.hasAlphaChannel()) {
        QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        return imagecodec::EncodePngRows(rgba.width(), rgba.height(), rgba.constBits(), (size_t)rgba.bytesPerLine(), true);
    }
    // Qt pads each row to a multiple of 4 bytes: 5 pixels take 15 bytes but the row is 16 long.
    // The encoder is therefore told the row length and must not derive it from the width.
    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    return imagecodec::EncodePngRows(rgb.width(), rgb.height(), rgb.constBits(), (size_t)rgb.bytesPerLine(), false);
}

// "Verdana" is not on Debian; DejaVu Sans has close metrics.
QString FontFamilyFor(const std::string& face) {
    // Blanks around the name and its case do not matter: " verdana " gives DejaVu Sans too. Other
    // names go to Qt as they are.
    QString family = internal::Q(face).trimmed();
    if (family.compare(QStringLiteral("Verdana"), Qt::CaseInsensitive) == 0) return QStringLiteral("DejaVu Sans");
    return family;
}
}  // namespace

// ---------------------------------------------------------------- images

int CreateImage(int number, int width, int height, int depth, int64_t background) {
    if (width <= 0 || height <= 0) {
        ReportMisuse("CreateImage", "size " + std::to_string(width) + "x" + std::to_string(height));
        return 0;
    }
    if (depth != 24 && depth != 32) {
        ReportMisuse("CreateImage", "depth " + std::to_string(depth) + " (24 or 32)");
        return 0;
    }
    // Qt leaves the pixels of a new image uninitialised, so each path below has to fill it before
    // it is stored.
    QImage image(width, height, depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) {
        ReportMisuse("CreateImage", "no memory for " + std::to_string(width) + "x" + std::to_string(height));
        return 0;
    }
    // Tested before the value is read as a colour. Depth 24 has no alpha to be transparent with,
    // so it starts black.
    if (background == TRANSPARENT_BACKGROUND)
        image.fill(depth == 32 ? QColor(Qt::transparent) : QColor(Qt::black));
    else
        image.fill(depth == 32 ? internal::ToQColorA(background) : internal::ToQColor(background));
    return StoreImage(number, std::move(image), "CreateImage");
}

// A file that cannot be opened or decoded gives 0 without a misuse report: that is the file's
// failing, not the program's.
int LoadImage(int number, const std::string& file) {
    QFile in(internal::Q(file));
    if (!in.open(QIODevice::ReadOnly)) return 0;
    QByteArray bytes = in.readAll();
    QImage image = Decode(bytes.constData(), (size_t)bytes.size());
    if (image.isNull()) return 0;
    return StoreImage(number, std::move(image), "LoadImage");
}

int CatchImage(int number, const void* data, size_t size) {
    QImage image = Decode(data, size);
    if (image.isNull()) return 0;
    return StoreImage(number, std::move(image), "CatchImage");
}

// The caller's buffer must hold width * height * 4 bytes in unpadded rows, 48 for a 4x3 image. The
// conversion always changes the format and so copies: the buffer may go after the call.
int CatchImageRgba(int number, int width, int height, const uint8_t* rgba, bool hasAlpha) {
    if (!rgba || width <= 0 || height <= 0) return 0;
    QImage wrapped(rgba, width, height, width * 4, QImage::Format_RGBA8888);
    return StoreImage(number, wrapped.convertToFormat(hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32),
                      "CatchImageRgba");
}

int CopyImage(int source, int number) {
    const QImage* image = FindImage(source, "CopyImage");
    if (!image) return 0;
    // Copying an image onto itself changes nothing, and returning here also spares a drawing that
    // StoreImage would end. The source was looked up first, so an unknown number still fails.
    if (number == source) return number;
    return StoreImage(number, image->copy(), "CopyImage");
}

int GrabImage(int source, int number, int x, int y, int width, int height) {
    const QImage* image = FindImage(source, "GrabImage");
    if (!image) return 0;
    QRect area(x, y, width, height);
    // The size is tested on its own because Qt's contains() can accept a rectangle of negative
    // width. In an image 100 wide, x 90 with width 10 fits and width 11 is refused.
    if (width <= 0 || height <= 0 || !image->rect().contains(area)) {
        ReportMisuse("GrabImage", "area outside image " + std::to_string(source));
        return 0;
    }
    // The area is copied out before StoreImage touches the target, so source and number may be the
    // same: the image is then cropped in place.
    return StoreImage(number, image->copy(area), "GrabImage");
}

bool ResizeImage(int number, int width, int height, bool smooth) {
    QImage* image = FindImage(number, "ResizeImage");
    if (!image) return false;
    // IGNORE keeps that side as it is, not the proportions: 200x100 with width IGNORE and height
    // 50 becomes 200x50. It is replaced before the range check, which would otherwise judge the
    // constant itself.
    if (width == IGNORE) width = image->width();
    if (height == IGNORE) height = image->height();
    if (width <= 0 || height <= 0) {
        ReportMisuse("ResizeImage", "size " + std::to_string(width) + "x" + std::to_string(height));
        return false;
    }
    // Nothing to scale, so a drawing in progress goes on undisturbed.
    if (width == image->width() && height == image->height()) return true;
    if (internal::EndDrawingOnImage(image)) ReportMisuse("ResizeImage", "image was being drawn on; the drawing ended");
    // Qt may scale in another format than it was given. The result is brought back to the old one,
    // so that ImageDepth answers the same after a resize.
    QImage::Format format = image->format();
    QImage scaled = image->scaled(width, height, Qt::IgnoreAspectRatio,
                                  smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    if (scaled.isNull()) return false;
    *image = scaled.format() == format ? std::move(scaled) : scaled.convertToFormat(format);
    return true;
}

std::vector<uint8_t> EncodeImagePng(int number) {
    const QImage* image = FindImage(number, "EncodeImagePng");
    if (!image) return {};
    return EncodePng(*image);
}

bool SaveImagePng(int number, const std::string& file) {
    const QImage* image = FindImage(number, "SaveImagePng");
    if (!image) return false;
    // Encoded before the file is opened: opening truncates it, and a failed encoding must not cost
    // the user the file already there.
    std::vector<uint8_t> png = EncodePng(*image);
    if (png.empty()) return false;
    QFile out(internal::Q(file));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    bool written = out.write(reinterpret_cast<const char*>(png.data()), (qint64)png.size()) == (qint64)png.size();
    out.close();
    // QFile buffers what it writes, so a full disk may show only when close() flushes. The error
    // is therefore read after closing, not just the count from write().
    return written && out.error() == QFileDevice::NoError;
}

bool IsImage(int number) { return ImageInUse(number); }

void FreeImage(int number) {
    auto it = Images().find(number);
    if (it == Images().end()) {
        ReportMisuse("FreeImage", "no image " + std::to_string(number));
        return;
    }
    // The drawing ends while the image still exists; after the erase it would work on a destroyed
    // object.
    if (internal::EndDrawingOnImage(&it->second)) ReportMisuse("FreeImage", "image was being drawn on; the drawing ended");
    Images().erase(it);
}

int ImageWidth(int number) {
    const QImage* image = FindImage(number, "ImageWidth");
    return image ? image->width() : 0;
}

int ImageHeight(int number) {
    const QImage* image = FindImage(number, "ImageHeight");
    return image ? image->height() : 0;
}

int ImageDepth(int number) {
    const QImage* image = FindImage(number, "ImageDepth");
    if (!image) return 0;
    return image->hasAlphaChannel() ? 32 : 24;
}

int GrabScreen(int number, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) {
        ReportMisuse("GrabScreen", "size " + std::to_string(width) + "x" + std::to_string(height));
        return 0;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;
    QPixmap shot = screen->grabWindow(0, x, y, width, height);
    if (shot.isNull()) return 0;
    // A screen shot needs no alpha, so it is stored as depth 24 whatever format the pixmap gives.
    return StoreImage(number, shot.toImage().convertToFormat(QImage::Format_RGB32), "GrabScreen");
}

// ---------------------------------------------------------------- fonts

int LoadFont(int number, const std::string& face, int size, unsigned flags) {
    if (size <= 0) {
        ReportMisuse("LoadFont", "size " + std::to_string(size));
        return 0;
    }
    // Drawn only after the size has passed, so a refused call uses up no fresh number.
    int target = TargetNumber(number, internal::FAM_FONT, FontInUse, "LoadFont");
    if (target == 0) return 0;
    // Qt takes the size in points, not pixels.
    QFont font(FontFamilyFor(face), size);
    font.setBold((flags & FONT_BOLD) != 0);
    font.setItalic((flags & FONT_ITALIC) != 0);
    font.setUnderline((flags & FONT_UNDERLINE) != 0);
    if (flags & FONT_HIGH_QUALITY) font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferQuality));
    Fonts()[target] = font;
    return target;
}

bool IsFont(int number) { return FontInUse(number); }

void FreeFont(int number) {
    if (Fonts().erase(number) == 0) ReportMisuse("FreeFont", "no font " + std::to_string(number));
}

std::string FontFace(int number) {
    auto it = Fonts().find(number);
    if (it == Fonts().end()) {
        ReportMisuse("FontFace", "no font " + std::to_string(number));
        return "";
    }
    // The family Qt really found, not the one asked for: a font loaded as "Verdana" answers
    // "DejaVu Sans" where that is installed, and a missing face answers with its substitute.
    return internal::S(QFontInfo(it->second).family());
}

// ---------------------------------------------------------------- inside the layer

namespace internal {

const QImage* ImageOf(int image) {
    auto it = Images().find(image);
    return it == Images().end() ? nullptr : &it->second;
}

// Whoever changes the image through this pointer must keep it in one of the two formats, since
// ImageDepth and EncodePng go by the format.
QImage* MutableImageOf(int image) {
    auto it = Images().find(image);
    return it == Images().end() ? nullptr : &it->second;
}

QPixmap PixmapOf(int image) {
    // 0 stands for "no image" and is never a stored number. An unknown number gives the same null
    // pixmap, without a report.
    if (image == 0) return {};
    const QImage* found = ImageOf(image);
    return found ? QPixmap::fromImage(*found) : QPixmap();
}

const QFont* FontOf(int font) {
    auto it = Fonts().find(font);
    return it == Fonts().end() ? nullptr : &it->second;
}

void FreeImagesAndFonts() {
    // Ends drawing before the images are destroyed, and without a misuse report. The maps stay in
    // place, empty, and can be filled again.
    EndDrawingOnImage(nullptr);
    Images().clear();
    Fonts().clear();
}

}  // namespace internal

}  // namespace gui
