#include "voltaria/platform/fonts.h"

#include "voltaria/platform/text1252.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <cmath>

namespace voltaria::platform {
namespace {

// The pictures of the three screen classes are 1, 1.25 and 1.6 times the
// smallest; text grows with them so that labels keep their place.
double ScreenScale(ScreenSize screen) {
    const ScreenSize snapped = SnapScreenSize(screen);
    return snapped.width / 640.0;
}

int Scaled(int pixels, ScreenSize screen) {
    return static_cast<int>(std::floor(pixels * ScreenScale(screen) + 0.5));
}

QFont MonoFont(int pixelSize) {
    QFont font(QString::fromLatin1(kDrawingFamily));
    font.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize > 0 ? pixelSize : 1);
    font.setWeight(QFont::Normal);
    // Small text stays crisp on the pixel grid of the logical screen.
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    return font;
}

} // namespace

int DrawingFontPixelSize(ScreenSize screen) {
    return Scaled(10, screen);
}

QFont DrawingFont(ScreenSize screen) {
    return MonoFont(DrawingFontPixelSize(screen));
}

QFont DrawingFont() {
    return DrawingFont(LogicalScreenSize());
}

QFont ComponentFont(ScreenSize screen) {
    return MonoFont(Scaled(14, screen));
}

QFont ComponentFontAt(int pixelSize) {
    return MonoFont(pixelSize);
}

QSize MeasureLabel(const QFont& font, std::string_view label, const QPaintDevice* device) {
    // Qt's font database exists only with a GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return {0, 0};
    }
    const QFontMetrics metrics =
        device ? QFontMetrics(font, const_cast<QPaintDevice*>(device)) : QFontMetrics(font);
    const int width = label.empty() ? 0 : metrics.horizontalAdvance(DecodeCp1252(label));
    return {width, metrics.height()};
}

} // namespace voltaria::platform
