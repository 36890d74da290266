// The contact sheet: every picture number of a band, as its picture library
// serves it, with its number and name; previews of what the model library
// draws over the pictures; the component bar buttons; the program's pictures.
#include "artsheet.h"
#include "commands.h"
#include "lessonio.h"
#include "output.h"
#include "toolmodule.h"

#include "manifest.h"
#include "voltaria/artlib/resload.h"
#include "voltaria/platform/installdirs.h"
#include "voltaria/res/program_pictures.h"
#include "voltmdls/mex.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace odctool {

namespace {

using voltaria::artlib::Manifest;
using voltaria::artlib::ManifestEntry;

// Zoom and ratio have working defaults. Band and output start empty, which ParseOptions takes as
// not given and rejects at the end.
struct Options {
    std::string band;
    std::string output;
    int zoom = 2;
    double ratio = 1.0;
};

// Walks the arguments once and returns nullopt, with the reason in *error, at the first one it
// cannot use; error must point to a string. An option given twice keeps its last value.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances i past the value it returns, so the loop does not read that value as an option.
        // A value is taken even when it starts with a dash.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--band") {
            const std::string* v = value();
            if (!v) {
                return std::nullopt;
            }
            if (*v != "46" && *v != "68" && *v != "71") {
                *error = "the band is 46, 68 or 71, not \"" + *v + "\"";
                return std::nullopt;
            }
            options.band = *v;
        } else if (a == "-o" || a == "--output") {
            const std::string* v = value();
            if (!v) {
                return std::nullopt;
            }
            options.output = *v;
        } else if (a == "--zoom") {
            const std::string* v = value();
            if (!v) {
                return std::nullopt;
            }
            char* end = nullptr;
            const long zoom = std::strtol(v->c_str(), &end, 10);
            // strtol stops at the first character it cannot use, so *end catches "2x". An empty
            // string leaves *end zero and needs its own test. A number too large for long comes
            // back as LONG_MAX and fails the upper limit.
            if (v->empty() || *end || zoom < 1 || zoom > 4) {
                *error = "the zoom is a whole number from 1 to 4, not \"" + *v + "\"";
                return std::nullopt;
            }
            options.zoom = static_cast<int>(zoom);
        } else if (a == "--ratio") {
            const std::string* v = value();
            if (!v) {
                return std::nullopt;
            }
            char* end = nullptr;
            const double ratio = std::strtod(v->c_str(), &end);
            // The range is negated because strtod accepts "nan": comparisons with it are false, so
            // this form rejects it, whereas ratio < 0.25 || ratio > 8.0 would let it through.
            if (v->empty() || *end || !(ratio >= 0.25 && ratio <= 8.0)) {
                *error = "the ratio is a number from 0.25 to 8, not \"" + *v + "\"";
                return std::nullopt;
            }
            options.ratio = ratio;
        } else {
            *error = "unknown argument \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (options.band.empty()) {
        *error = "--band is missing";
        return std::nullopt;
    }
    if (options.output.empty()) {
        *error = "-o is missing";
        return std::nullopt;
    }
    return options;
}

// The picture library of a band, opened for as long as the sheet is drawn.
class PictureLibrary {
public:
    // Loads the library, looks up its entry points and then parses its picture list. The order
    // matters, because the list is among the Qt resources that arrive with the library. On failure
    // it returns false with *error set and leaves an open handle to the destructor. Call it once
    // per object, since handle_ is overwritten. A QCoreApplication must exist, as the default
    // folder derives from applicationDirPath().
    bool Open(const std::string& name, std::string* error) {
        name_ = name;
        std::string folder;
        if (const char* dir = std::getenv("VOLTARIA_ARTLIB_DIR"); dir && *dir) {
            folder = dir;
        } else {
            folder = voltaria::platform::LibraryFolderFor(
                         QCoreApplication::applicationDirPath().toStdString())
                         .string();
        }
        const std::string path = folder + "/" + name + ".so";
        // RTLD_NOW makes unresolved symbols fail here rather than at the first picture. RTLD_LOCAL
        // keeps the library's symbols out of the lookup for libraries loaded later; the functions
        // are found through this handle.
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            // dlerror can return null, and a std::string must not be built from a null pointer.
            const char* why = dlerror();
            *error = why ? std::string(why) : path + ": cannot be opened";
            return false;
        }
        load_ = reinterpret_cast<ResLoadBitmapsFn>(
            dlsym(handle_, voltaria::artlib::kResLoadBitmapsSymbol));
        loadAt_ = reinterpret_cast<ResLoadBitmapsAtRatioFn>(
            dlsym(handle_, voltaria::artlib::kResLoadBitmapsAtRatioSymbol));
        // The plain loader is required. The ratio loader may be missing, in which case Load falls
        // back to the plain one.
        if (!load_) {
            *error = path + ": no " + voltaria::artlib::kResLoadBitmapsSymbol;
            return false;
        }
        // The library's own copy of the picture list, among its resources.
        QFile list(QStringLiteral(":/%1/manifest.txt").arg(QString::fromStdString(name)));
        if (!list.open(QIODevice::ReadOnly)) {
            *error = path + ": the picture list is missing";
            return false;
        }
        const QByteArray text = list.readAll();
        manifest_ = Manifest::Parse(std::string_view(text.constData(), text.size()));
        return true;
    }
    ~PictureLibrary() {
        if (handle_) {
            dlclose(handle_);
        }
    }

    const Manifest& List() const { return manifest_; }
    // The loader returns a heap QImage that the caller owns, so its contents are moved out and the
    // emptied object is deleted. A null pointer becomes a null QImage. Without the ratio loader,
    // the ratio is ignored and the plain picture comes back.
    QImage Load(unsigned number, double ratio) const {
        QImage* image =
            ratio == 1.0 || !loadAt_ ? load_(handle_, number) : loadAt_(handle_, number, ratio);
        if (!image) {
            return {};
        }
        QImage copy = std::move(*image);
        delete image;
        return copy;
    }

private:
    std::string name_;
    void* handle_ = nullptr;
    ResLoadBitmapsFn load_ = nullptr;
    ResLoadBitmapsAtRatioFn loadAt_ = nullptr;
    Manifest manifest_;
};

// --- Layout ---------------------------------------------------------------------
// Tiles flow left to right in rows; each tile is a titled group of pictures
// with a caption under each. Everything is in logical pixels; the sheet is
// drawn magnified.

constexpr int kPageWidth = 1180;
constexpr int kMargin = 16;
constexpr int kGap = 12;     // between tiles
constexpr int kInner = 8;    // between pictures of a tile
constexpr int kCaption = 12; // height of a picture's caption
constexpr int kTitle = 14;   // height of a tile's title

struct Item {
    QImage image;    // drawn at its logical size
    QString caption; // under it
};

struct Tile {
    QString title;
    std::vector<Item> items;
};

// Divides the pixels by the device pixel ratio: a 64 x 64 picture at ratio 2 measures 32 x 32
// here. The rounding absorbs the fractions that ratios such as 1.3 leave.
QSize LogicalSize(const QImage& image) {
    const double r = image.devicePixelRatio();
    return QSize(qRound(image.width() / r), qRound(image.height() / r));
}

// Collects headings and tiles and draws nothing until Render, because the page height is known
// only once the tiles have been wrapped into rows.
class Sheet {
public:
    explicit Sheet(int zoom) : zoom_(zoom) {
        // Font sizes are in pixels, not points, so that the text keeps its proportion to the fixed
        // caption and title heights whatever the screen's DPI.
        small_ = QFont(QStringLiteral("DejaVu Sans"));
        small_.setPixelSize(9);
        bold_ = small_;
        bold_.setBold(true);
        heading_ = QFont(QStringLiteral("DejaVu Sans"));
        heading_.setPixelSize(15);
        heading_.setBold(true);
    }

    void Heading(const QString& text, const QString& note = {}) {
        sections_.push_back({text, note, {}});
    }
    // Appends to the section that the latest Heading started, so a Heading must come first: back()
    // on an empty vector is undefined.
    void Add(Tile tile) { sections_.back().tiles.push_back(std::move(tile)); }

    QImage Render() {
        // First pass measures, second paints.
        const int height = Paint(nullptr);
        // The page has zoom_ times the logical size, and the painter's scale lets Paint go on
        // using logical pixels. At zoom 2 the page is 2360 pixels wide, and a picture of 64 pixels
        // at ratio 2, 32 logical, lands pixel for pixel on 64 page pixels.
        QImage page(kPageWidth * zoom_, height * zoom_, QImage::Format_ARGB32_Premultiplied);
        page.fill(QColor(0xf3, 0xf5, 0xf7));
        QPainter painter(&page);
        painter.scale(zoom_, zoom_);
        painter.setRenderHint(QPainter::TextAntialiasing);
        Paint(&painter);
        painter.end();
        return page;
    }

private:
    struct Section {
        QString heading;
        QString note;
        std::vector<Tile> tiles;
    };

    // A column is as wide as the picture or its caption, whichever is wider. Two 32 x 32 pictures
    // with narrow captions and a short title give 2 * (32 + 8) - 8 + 16 = 88 wide and 14 + 32 + 12
    // + 16 = 74 high. A tile without pictures gets the width of its title.
    QSize TileSize(const Tile& tile) const {
        const QFontMetrics small(small_);
        const QFontMetrics bold(bold_);
        int w = 0;
        int h = 0;
        for (const Item& item : tile.items) {
            const QSize s = LogicalSize(item.image);
            const int cw = std::max(s.width(), small.horizontalAdvance(item.caption));
            w += cw + kInner;
            h = std::max(h, s.height());
        }
        w = std::max(w - kInner, bold.horizontalAdvance(tile.title));
        return QSize(w + 2 * kInner, kTitle + h + kCaption + 2 * kInner);
    }

    // Lays out the sections and returns the total height; with a null p it just does the
    // arithmetic. Changes to x, y and rowHeight must stay outside the if (p) blocks, or the two
    // passes would wrap differently and the page height would no longer fit the drawing.
    int Paint(QPainter* p) {
        int y = kMargin;
        const QFontMetrics hm(heading_);
        for (const Section& section : sections_) {
            if (p) {
                p->setFont(heading_);
                p->setPen(QColor(0x1f, 0x29, 0x33));
                p->drawText(QPoint(kMargin, y + hm.ascent()), section.heading);
                if (!section.note.isEmpty()) {
                    p->setFont(small_);
                    p->setPen(QColor(0x5d, 0x66, 0x71));
                    p->drawText(QPoint(kMargin + hm.horizontalAdvance(section.heading) + 10,
                                       y + hm.ascent()),
                                section.note);
                }
            }
            y += hm.height() + 6;
            int x = kMargin;
            int rowHeight = 0;
            for (const Tile& tile : section.tiles) {
                const QSize size = TileSize(tile);
                // Starts a new row when the tile would cross the right margin. The test on x keeps
                // a tile that is too wide for the page in the row it is first in, instead of
                // adding an empty gap above it.
                if (x > kMargin && x + size.width() > kPageWidth - kMargin) {
                    x = kMargin;
                    y += rowHeight + kGap;
                    rowHeight = 0;
                }
                if (p) {
                    PaintTile(*p, tile, QRect(QPoint(x, y), size));
                }
                x += size.width() + kGap;
                rowHeight = std::max(rowHeight, size.height());
            }
            y += rowHeight + 2 * kGap;
        }
        return y + kMargin;
    }

    // Steps through the items with the same column widths as TileSize. A change to one must be
    // made in the other, or pictures will run past the tile's frame.
    void PaintTile(QPainter& p, const Tile& tile, const QRect& r) const {
        p.setPen(QColor(0xd5, 0xdb, 0xe1));
        p.setBrush(Qt::white);
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, so the rectangle is shrunk to keep the border inside r.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setFont(bold_);
        p.setPen(QColor(0x1f, 0x29, 0x33));
        const QFontMetrics bold(bold_);
        p.drawText(QPoint(r.left() + kInner, r.top() + kInner + bold.ascent() - 2), tile.title);
        const QFontMetrics small(small_);
        int x = r.left() + kInner;
        const int top = r.top() + kInner + kTitle;
        for (const Item& item : tile.items) {
            const QSize s = LogicalSize(item.image);
            const int cw = std::max(s.width(), small.horizontalAdvance(item.caption));
            const int px = x + (cw - s.width()) / 2;
            // The picture's bounds, just outside it.
            p.setPen(QPen(QColor(0x9f, 0xc5, 0xf0), 0));
            p.setBrush(Qt::NoBrush);
            // Half a logical pixel outward keeps the frame off the picture's own pixels: at zoom 2
            // that is one page pixel. The pen of width 0 is cosmetic and stays one page pixel wide
            // at any zoom.
            p.drawRect(QRectF(px - 0.5, top - 0.5, s.width() + 1, s.height() + 1));
            // The target rectangle is in logical pixels, so the picture's device pixel ratio does
            // not change the size drawn. Without the smooth transform hint, magnified pixels stay
            // sharp blocks.
            p.drawImage(QRect(QPoint(px, top), s), item.image);
            p.setFont(small_);
            p.setPen(QColor(0x4a, 0x53, 0x5d));
            p.drawText(QRect(x, top + s.height() + 2, cw, kCaption),
                       Qt::AlignHCenter | Qt::AlignTop, item.caption);
            x += cw + kInner;
        }
    }

    int zoom_;
    QFont small_, bold_, heading_;
    std::vector<Section> sections_;
};

// --- The component pictures, grouped as the picture list has them -----------------

// One title for a run of pictures: "Fan frame 0, orientation 1" to "Fan frame
// 11, orientation 1" gives "Fan frame 0…11, orientation 1"; titles that
// differ in words keep what they have in common ("Slider arrow").
QString CommonTitle(const std::vector<const ManifestEntry*>& run) {
    // The run must not be empty. Just its first and last titles are compared; those between them
    // have no effect on the result.
    const QString first = QString::fromStdString(run.front()->title);
    const QString last = QString::fromStdString(run.back()->title);
    if (first == last) {
        return first;
    }
    int prefix = 0;
    while (prefix < first.size() && prefix < last.size() && first[prefix] == last[prefix]) {
        ++prefix;
    }
    // The limits leave out the prefix so that no character counts for both ends; otherwise the
    // lengths passed to mid() below could turn negative. In the fan example the prefix is "Fan
    // frame " and the suffix ", orientation 1", which leaves "0" and "11".
    int suffix = 0;
    while (suffix < first.size() - prefix && suffix < last.size() - prefix &&
           first[first.size() - 1 - suffix] == last[last.size() - 1 - suffix]) {
        ++suffix;
    }
    const QString a = first.mid(prefix, first.size() - prefix - suffix);
    const QString b = last.mid(prefix, last.size() - prefix - suffix);
    bool numbers = false;
    a.toUInt(&numbers);
    if (numbers) {
        b.toUInt(&numbers);
    }
    if (numbers) {
        return first.left(prefix) + a + QStringLiteral("…") + b + first.right(suffix);
    }
    QString common = first.left(prefix);
    // Cuts back to the last separator so that no half word remains: "Slider arrow left" and
    // "Slider arrow lower" share "Slider arrow l", which becomes "Slider arrow". Without a
    // separator the shared letters stay as they are, and may be none.
    const int cut =
        std::max(common.lastIndexOf(QLatin1Char(',')), common.lastIndexOf(QLatin1Char(' ')));
    return (cut > 0 ? common.left(cut) : common).trimmed();
}

// Goes through the list in its own order, so the grouping depends on related entries standing next
// to each other there. The run holds pointers into the library's list, which must not change
// meanwhile.
void AddComponentPictures(Sheet& sheet, const PictureLibrary& library, double ratio) {
    const auto& entries = library.List().Entries();
    // Single pictures with the same transform and following numbers form one
    // tile (the fan's frames of one orientation); anything else is a tile.
    size_t i = 0;
    while (i < entries.size()) {
        std::vector<const ManifestEntry*> run{&entries[i]};
        if (entries[i].count == 1) {
            // Each candidate is compared with the entry before it, not with the first of the run,
            // so a run can go on by a shared transform and then by a shared title. A gap in the
            // numbers ends it.
            while (i + run.size() < entries.size()) {
                const ManifestEntry& next = entries[i + run.size()];
                const ManifestEntry& prev = *run.back();
                // The fan's frames share a transform, the slider's arrows a
                // drawing, the standing pictures of a block a title.
                if (next.count != 1 || next.first != prev.first + 1 ||
                    !(next.transforms[0] == prev.transforms[0] || next.file == prev.file ||
                      next.title == prev.title)) {
                    break;
                }
                run.push_back(&next);
            }
        }
        Tile tile;
        tile.title = CommonTitle(run);
        for (const ManifestEntry* entry : run) {
            for (unsigned k = 0; k < entry->count; ++k) {
                const unsigned number = entry->first + k;
                QImage image = library.Load(number, ratio);
                // A number that the list names but the library does not serve shows as a red
                // square under its number, so that it stands out on the sheet instead of dropping
                // out.
                if (image.isNull()) {
                    image = QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::red);
                }
                tile.items.push_back({image, QString::number(number)});
            }
        }
        sheet.Add(std::move(tile));
        i += run.size();
    }
}

// --- Previews of what the model library draws over the pictures ------------------
// The geometry is the one the models compute (see artlib/README.md); the
// colours are those the models use.

void FloodFill(QImage& image, QPoint start, QRgb over, QRgb with) {
    // Without the over == with test the loop would not end, since a filled pixel would still match
    // and push its neighbours again. A start outside the picture or on another colour leaves the
    // picture unchanged.
    if (!image.rect().contains(start) || image.pixel(start) != over || over == with) {
        return;
    }
    std::vector<QPoint> stack{start};
    while (!stack.empty()) {
        const QPoint q = stack.back();
        stack.pop_back();
        // A pixel can be pushed by several neighbours before its turn comes, and neighbours may
        // lie outside the picture, so both tests are made when it is taken off the stack. The fill
        // spreads in four directions, not diagonally.
        if (!image.rect().contains(q) || image.pixel(q) != over) {
            continue;
        }
        image.setPixel(q, with);
        stack.push_back(q + QPoint(1, 0));
        stack.push_back(q + QPoint(-1, 0));
        stack.push_back(q + QPoint(0, 1));
        stack.push_back(q + QPoint(0, -1));
    }
}

// Points in orientation 0 as fractions of the picture (see README.md).
QPoint PointAt(const QImage& image, double fx, double fy) {
    return QPoint(int(std::floor(fx * image.width())), int(std::floor(fy * image.height())));
}

// Colours the bulb by flood fills from fixed points. An icon gets the light colour and, with
// second, the glass colour too; a symbol gets just the glass colour, and without second stays as
// it is.
QImage Lit(QImage bulb, bool icon, QColor light, QColor glass, bool second) {
    // setPixel takes a palette index in indexed formats, so the picture is first brought to one
    // where it takes a colour.
    bulb = bulb.convertToFormat(QImage::Format_ARGB32);
    const QRgb grey = qRgb(192, 192, 192);
    if (icon) {
        // In a 32 x 32 icon the two fills start at (16, 6) and (16, 2). Both look for exactly this
        // opaque grey, so a picture with another shade at those points stays unlit there.
        FloodFill(bulb, PointAt(bulb, 0.5, 6.0 / 32), grey, light.rgb());
        if (second) {
            FloodFill(bulb, PointAt(bulb, 0.5, 2.0 / 32), grey, glass.rgb());
        }
    } else if (second) {
        FloodFill(bulb, PointAt(bulb, 0.5, 12.0 / 32), qRgb(255, 255, 255), glass.rgb());
    }
    return bulb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Fraction 1 is a quarter turn to the right and -1 one to the left. Beyond that the needle stops
// at the quarter turn and turns red: 2.0 is drawn red at +90°, while -1.0 is still blue.
QImage WithNeedle(QImage meter, double fraction) {
    QPainter p(&meter);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = meter.width();
    const int h = meter.height();
    // For a 32 x 32 picture b is 8, so the pivot is at (16, 24) and the needle 16 long; fraction
    // 0.5 puts its tip near (27.3, 12.7).
    const int b = std::max(5, h / 4);
    const QPointF rest(w / 2, b);
    const QPointF pivot(w / 2, 3 * b);
    // White goes over the upright position first, so that what the picture shows there does not
    // look like a second needle beside the turned one.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(rest, pivot);
    const double length = pivot.y() - rest.y();
    const bool over = std::abs(fraction) > 1;
    const double angle = over ? (fraction > 0 ? 1 : -1) * M_PI / 2 : fraction * M_PI / 2;
    const QPointF tip = pivot + QPointF(length * std::sin(angle), -length * std::cos(angle));
    p.setPen(QPen(over ? QColor(255, 0, 0) : QColor(0, 0, 255), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pivot, tip);
    return meter;
}

QImage WithBands(QImage resistor, std::vector<QColor> colours) {
    QPainter p(&resistor);
    const int L = resistor.width();
    const int T = resistor.height();
    // At least 1, because the bands are spaced 2 * w apart: with 0 they would land on top of each
    // other. A width of 64 gives w = 3 and bands at x = 16, 22, 28 and 34.
    const int w = std::max(1, L / 20);
    const int x = L / 4;
    // The square caps add half the pen width at both ends, so the line is drawn shorter by that
    // much. With T = 32 and w = 3 it runs from 12 to 17 and, with its caps, covers 10.5 to 18.5.
    const int y0 = T / 3 + w / 2 + 1;
    const int y1 = 2 * (T / 3) + w / 2 - w - 1;
    for (size_t i = 0; i < colours.size(); ++i) {
        p.setPen(QPen(colours[i], w, Qt::SolidLine, Qt::SquareCap));
        const int bx = x + int(i) * 2 * w;
        p.drawLine(QPointF(bx, y0), QPointF(bx, y1));
    }
    return resistor;
}

// Draws the bar along the right edge if vertical, otherwise along the bottom. The charge must lie
// from 0 to 1, since the fill is not clamped to the frame.
QImage WithChargeBar(QImage battery, double charge, bool vertical) {
    QPainter p(&battery);
    const int w = battery.width();
    const int h = battery.height();
    QRect bar = vertical ? QRect(w - w / 8, h / 5, w / 8, h - 2 * (h / 5))
                         : QRect(w / 5, h - h / 8, w - 2 * (w / 5), h / 8);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(bar.adjusted(0, 0, -1, -1));
    // Leaves out the one-pixel outline. In a 64 x 32 picture the horizontal bar is 40 x 4 and its
    // inside 38 x 2, so a charge of 0.9 fills int(34.2) = 34 pixels.
    QRect inside = bar.adjusted(1, 1, -1, -1);
    const bool half = charge > 0.5;
    const QColor colour = half            ? QColor(0, 255, 0)
                          : charge > 0.25 ? QColor(255, 255, 0)
                                          : QColor(255, 0, 0);
    if (vertical) {
        // The vertical bar fills from the bottom up. QRect::bottom() is the last row inside the
        // rectangle, hence the + 1; at charge 0 the rectangle comes out empty.
        inside.setTop(inside.bottom() + 1 - int(inside.height() * charge));
    } else {
        inside.setWidth(int(inside.width() * charge));
    }
    p.fillRect(inside, colour);
    return battery;
}

QImage WithSlider(QImage rheostat, const QImage& knob, const QImage& up, const QImage& down,
                  double fraction) {
    QPainter p(&rheostat);
    const int w = rheostat.width();
    // The track runs from one tenth to nine tenths of the width, and the knob's own width comes
    // off the travel so that it stays within the track at both ends. With w = 160 and a knob of
    // 12, fraction 0.6 gives x = 16 + 116 * 0.6 = 85.6.
    const double u = w * 0.1;
    const double travel = 8 * u - knob.width();
    const double x = u + travel * fraction;
    // The line from the knob's centre to the right end of the track is drawn before the knob,
    // which then covers its start.
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(x + knob.width() / 2.0, rheostat.height() / 2.0 + 0.5),
               QPointF(w - u, rheostat.height() / 2.0 + 0.5));
    p.drawImage(QPointF(x, 0), knob);
    p.drawImage(QPoint(w - up.width(), 0), up);
    p.drawImage(QPoint(0, 0), down);
    return rheostat;
}

QImage WithCentred(QImage picture, const QImage& over) {
    QPainter p(&picture);
    p.drawImage(
        QPoint((picture.width() - over.width()) / 2, (picture.height() - over.height()) / 2), over);
    return picture;
}

void AddPreviews(Sheet& sheet, const PictureLibrary& library) {
    // The ratio is fixed at 1.0 whatever --ratio says: the helpers take their geometry from
    // width() and height() in pixels, while QPainter works in logical units, and the two agree
    // only at 1.0.
    auto load = [&](unsigned n) { return library.Load(n, 1.0); };
    const QColor yellow(255, 255, 150), yellowGlass(255, 255, 50);
    const QColor orange(255, 127, 0), orangeGlass(255, 102, 35);
    const QColor burnt(0, 0, 0), burntGlass(95, 95, 95);

    Tile bulbs{QStringLiteral("Bulb glowing (icon, symbol)"), {}};
    bulbs.items.push_back({Lit(load(1084), true, orange, orangeGlass, false), "dim"});
    bulbs.items.push_back({Lit(load(1084), true, orange, orangeGlass, true), "half"});
    bulbs.items.push_back({Lit(load(1084), true, yellow, yellowGlass, true), "full"});
    bulbs.items.push_back({Lit(load(1084), true, burnt, burntGlass, true), "burnt"});
    bulbs.items.push_back({Lit(load(1328), false, yellow, yellowGlass, true), "full"});
    bulbs.items.push_back({Lit(load(1328), false, burnt, burntGlass, true), "burnt"});
    sheet.Add(std::move(bulbs));

    Tile meters{QStringLiteral("Meter needles"), {}};
    meters.items.push_back({WithNeedle(load(1072), 0.5), "+45°"});
    meters.items.push_back({WithNeedle(load(1072), -1.0), "-90°"});
    meters.items.push_back({WithNeedle(load(1047), 2.0), "over"});
    meters.items.push_back({WithNeedle(load(1047), 0.0), "zero"});
    sheet.Add(std::move(meters));

    Tile bands{QStringLiteral("Colour code"), {}};
    // By the standard colour code, yellow, violet and red read 47 x 100 = 4700 ohms. In the second
    // picture brown, black and gold read 10 x 0.1 = 1 ohm. The fourth band is the tolerance.
    bands.items.push_back({WithBands(load(1068), {QColor(255, 255, 0), QColor(255, 0, 255),
                                                  QColor(255, 0, 0), QColor(255, 204, 102)}),
                           "4.7 K"});
    bands.items.push_back({WithBands(load(1068), {QColor(128, 64, 0), QColor(0, 0, 0),
                                                  QColor(255, 204, 102), QColor(255, 204, 102)}),
                           "1 Ω"});
    sheet.Add(std::move(bands));

    Tile batteries{QStringLiteral("Charge bar"), {}};
    // The charges are picked to show the three colours: 0.9 and 0.6 are green, 0.4 and 0.3 yellow,
    // 0.15 red.
    batteries.items.push_back({WithChargeBar(load(1031), 0.9, false), "90 %"});
    batteries.items.push_back({WithChargeBar(load(1041), 0.4, false), "40 %, 2"});
    batteries.items.push_back({WithChargeBar(load(1043), 0.15, false), "15 %"});
    batteries.items.push_back({WithChargeBar(load(1032), 0.6, true), "60 %, 1"});
    batteries.items.push_back({WithChargeBar(load(1319), 0.3, true), "30 %, 3"});
    sheet.Add(std::move(batteries));

    Tile sliders{QStringLiteral("Slider"), {}};
    sliders.items.push_back(
        {WithSlider(load(1063), load(1027), load(1384), load(1386), 0.0), "low"});
    sliders.items.push_back(
        {WithSlider(load(1063), load(1027), load(1384), load(1386), 0.6), "60 %"});
    sliders.items.push_back(
        {WithSlider(load(1063), load(1027), load(1384), load(1386), 1.0), "high"});
    sliders.items.push_back(
        {WithSlider(load(1308), load(1380), load(1384), load(1386), 0.3), "30 %"});
    sheet.Add(std::move(sliders));

    Tile burnouts{QStringLiteral("Burnt out, fan turning"), {}};
    burnouts.items.push_back({WithCentred(load(1096), load(1120)), "bell"});
    burnouts.items.push_back({WithCentred(load(1112), load(1120)), "fan"});
    burnouts.items.push_back({WithCentred(load(1336), load(1388)), "bell"});
    burnouts.items.push_back({WithCentred(load(1340), load(1388)), "fan"});
    burnouts.items.push_back({WithCentred(load(1112), load(1133)), "frame 3"});
    burnouts.items.push_back({WithCentred(load(1113), load(1147)), "frame 5"});
    sheet.Add(std::move(burnouts));
}

// --- Buttons and the program's pictures -------------------------------------------------

void AddButtons(Sheet& sheet) {
    const int count = MExGetModelsCount();
    // Room for the full model count, as the number of models without the pseudo ones is known only
    // after the call; the list is then cut to what was found.
    std::vector<unsigned> ids(static_cast<size_t>(count));
    int found = 0;
    MExGetNotPseudoModels(ids.data(), count, &found);
    ids.resize(static_cast<size_t>(found));
    Tile tile{QStringLiteral("Component bar buttons"), {}};
    for (unsigned id : ids) {
        // The button functions take an index, not the model id, so the id is converted first.
        const int index = MExGetModelIDX(id);
        const QImage* button = MExGetButtonBmp(index);
        // The button is copied and not freed here. A model without one still gets an entry with
        // its number, so the gap can be seen.
        tile.items.push_back(
            {button ? *button : QImage(), QString::number(MExGetButtonBMP_ID(index))});
    }
    sheet.Add(std::move(tile));
    // This bitmap, unlike the buttons above, is owned by the caller, and the unique_ptr deletes
    // it.
    std::unique_ptr<QImage> strip(MExBuildModelBarBitmap(ids.data(), found, VSize{24, 24}));
    if (strip) {
        sheet.Add(Tile{QStringLiteral("The component bar, as the model library builds it"),
                       {{*strip, QString()}}});
    }
}

// Sorts the pictures into tiles by how their titles begin, so renaming a title can move its
// picture. The title tests come before the width test, which keeps a wide toolbar picture in the
// toolbar tile.
void AddProgramPictures(Sheet& sheet, double ratio) {
    using namespace voltaria::res;
    Tile toolbar{QStringLiteral("Toolbar"), {}};
    Tile arrows{QStringLiteral("Current arrows"), {}};
    Tile shared{QStringLiteral("Run button, stopwatch reset, read-only mark, resolution note"), {}};
    std::vector<Tile> large;
    for (unsigned number : ProgramPictureNumbers()) {
        const QImage image = LoadProgramPicture(number, ratio);
        const QString title = ProgramPictureTitle(number);
        Item item{image, QString::number(number)};
        if (title.startsWith(QStringLiteral("Toolbar"))) {
            toolbar.items.push_back(item);
        } else if (title.startsWith(QStringLiteral("Current arrow"))) {
            // Pictures wider than 64 logical pixels get a tile of their own, held back in large
            // until the small tiles have been added.
            arrows.items.push_back(item);
        } else if (LogicalSize(image).width() > 64) {
            large.push_back(Tile{title, {item}});
        } else {
            shared.items.push_back(item);
        }
    }
    sheet.Add(std::move(toolbar));
    sheet.Add(std::move(arrows));
    sheet.Add(std::move(shared));
    Tile icons{QStringLiteral("Application icon, setup images"), {}};
    for (int size : {16, 32, 48, 64}) {
        // The icon is requested in real pixels and then marked with the ratio, so it keeps its
        // nominal size on the sheet: 16 at ratio 1.5 loads 24 pixels and is laid out as 16.
        QImage icon = LoadApplicationIcon(int(size * ratio));
        icon.setDevicePixelRatio(ratio);
        icons.items.push_back({icon, QString::number(size)});
    }
    for (unsigned number : SetupPictureNumbers()) {
        icons.items.push_back(
            {LoadSetupPicture(number, ratio), QStringLiteral("setup ") + QString::number(number)});
    }
    sheet.Add(std::move(icons));
    for (Tile& tile : large) {
        sheet.Add(std::move(tile));
    }
}

} // namespace

// Returns kExitUnusable for arguments it cannot use, and kExitFailed when the library cannot be
// opened or the sheet cannot be written. Help is checked first, so it works without --band and -o.
int RunArtSheet(const std::vector<std::string>& args) {
    if (WantsHelp(args)) {
        PrintHelp(kArtSheetUsage);
        return kExitOk;
    }
    std::string error;
    const std::optional<Options> options = ParseOptions(args, &error);
    if (!options) {
        std::fprintf(stderr, "odctool: art-sheet: %s\nusage:\n%s", error.c_str(), kArtSheetUsage);
        return kExitUnusable;
    }
    // The output format is settled before the library is loaded, so an unusable file name ends the
    // run before any drawing.
    const std::optional<QByteArray> format = PictureFormatFor("art-sheet", options->output);
    if (!format) {
        return kExitUnusable;
    }
    const std::string name = "ARTLIB_" + options->band;
    PictureLibrary library;
    if (!library.Open(name, &error)) {
        std::fprintf(stderr, "odctool: art-sheet: %s\n", error.c_str());
        return kExitFailed;
    }
    // Faults in the picture list are reported but do not stop the run; the sheet shows the entries
    // that could be read.
    for (const std::string& problem : library.List().Errors()) {
        std::fprintf(stderr, "odctool: art-sheet: %s picture list, %s\n", name.c_str(),
                     problem.c_str());
    }

    // Declared after library and therefore destroyed before it, so the pictures it holds are gone
    // by the time the library is closed.
    Sheet sheet(options->zoom);
    const QString band = QString::fromStdString(name);
    sheet.Heading(
        band + QStringLiteral(": component pictures"),
        QStringLiteral("each number as the library serves it; blocks show orientations 0 to 3"));
    AddComponentPictures(sheet, library, options->ratio);
    sheet.Heading(QStringLiteral("What the models draw over them"),
                  QStringLiteral("glow, needles, colour code, charge, slider, overlays and frames, "
                                 "with the geometry the models compute"));
    AddPreviews(sheet, library);
    sheet.Heading(QStringLiteral("Component bar"),
                  QStringLiteral("the model library's own buttons, 24 x 24"));
    AddButtons(sheet);
    sheet.Heading(QStringLiteral("The program's pictures"),
                  QStringLiteral("toolbar, animation, shared bitmaps, splash and icons"));
    AddProgramPictures(sheet, options->ratio);

    const QImage page = sheet.Render();
    return WritePicture(options->output, page, *format) ? kExitOk : kExitFailed;
}

} // namespace odctool

namespace {
// Constructing this object at program start registers the command, so nothing else has to name it.
// In a static library the linker would drop this object file unless something else in it is
// referenced.
const odctool::CommandRegistration kArtSheetCommand({
    "art-sheet", odctool::kArtSheetUsage,
    [](const std::vector<std::string>& args, const odctool::GlobalOptions&) {
        return odctool::RunArtSheet(args);
    },
    10});
} // namespace
