#include "voltaria/lessonwnd/windowfonts.h"

#include "voltaria/lesson/logfont.h"
#include "voltaria/platform/fonts.h"

#include <QFontMetrics>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace voltaria::lessonwnd {

namespace {
// The faces the program ships with (fonts-dejavu-core).
constexpr const char* kSans = "DejaVu Sans";
// Lessons were laid out for the narrower sans faces of their time; the
// condensed cut keeps their texts inside their boxes.
constexpr const char* kSansText = "DejaVu Sans Condensed";
constexpr const char* kSerif = "DejaVu Serif";
constexpr const char* kMono = "DejaVu Sans Mono";

QFont PixelFont(const char* family, int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(std::max(1, pixels));
    font.setWeight(weight);
    font.setStyleHint(QFont::SansSerif);
    // The page is laid out in logical pixels; hinting keeps the small texts
    // crisp at ratio 1 and does no harm at higher ratios.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace

QFont DrawingFont() {
    return voltaria::platform::DrawingFont();
}

// The table, stopwatch and caption fonts keep their size on every screen,
// as the caption bar and the table's boxes do.
QFont TableFont() {
    return voltaria::platform::ComponentFontAt(14);
}

QFont StopwatchFont() {
    return PixelFont(kSans, 11, QFont::Bold);
}

QFont CaptionFont() {
    return PixelFont(kSans, 12);
}

QFont FontFromLogFont(const LogFontA& log) {
    const QString face = QString::fromLatin1(log.FaceName().c_str()).toLower();
    const int family = log.pitchAndFamily & 0xF0;
    const bool fixed = (log.pitchAndFamily & 0x03) == 1 || family == 0x30 ||
                       face.contains(QLatin1String("courier")) ||
                       face.contains(QLatin1String("mono")) ||
                       face.contains(QLatin1String("fixed"));
    const bool serif = family == 0x10 || face.contains(QLatin1String("times")) ||
                       face.contains(QLatin1String("serif")) ||
                       face.contains(QLatin1String("roman")) ||
                       face.contains(QLatin1String("georgia"));
    const char* ours =
        fixed ? kMono : (serif && !face.contains(QLatin1String("sans")) ? kSerif : kSansText);
    // A negative height is the character (em) height, a positive one the
    // cell height, which in our faces is 1.164 em.
    int pixels = 13;
    if (log.height < 0) {
        pixels = -log.height;
    } else if (log.height > 0) {
        pixels = static_cast<int>(std::lround(log.height / 1.164));
    }
    pixels = std::clamp(pixels, 1, 400);
    QFont font(QString::fromLatin1(ours));
    font.setPixelSize(pixels);
    const int weight = log.weight <= 0 ? 400 : std::clamp(log.weight, 100, 900);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(log.italic != 0);
    font.setUnderline(log.underline != 0);
    font.setStrikeOut(log.strikeOut != 0);
    return font;
}

bool FontHasGlyphs(const QFont& font, const QString& text) {
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) {
        return false;
    }
    for (const QChar c : text) {
        if (c.isSpace()) {
            continue;
        }
        if (!raw.supportsCharacter(c)) {
            return false;
        }
    }
    return true;
}

} // namespace voltaria::lessonwnd
