/*
 * Shows a graph on the lesson page, opens its settings and saves it as CSV or PNG. The data lives
 * in the graph profile: Refresh has it recompute its points and asks for a repaint, and Draw turns
 * the mapping and samples into grid, axes, curves and legend. Picture runs the same Draw on an
 * image, so the saved PNG matches the screen. The settings are reached by double click or context
 * menu, unless the document restricts that command; a locked or running circuit leaves them
 * readable only.
 */
#include "voltaria/lessonwnd/grphctlwin.h"

#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/graphexport.h"
#include "voltaria/lesson/graphscale.h"
#include "voltaria/lesson/graphsettings.h"
#include "voltaria/lesson/grphctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/graphdialog.h"
#include "voltaria/lessonwnd/pagehost.h"
#include "voltaria/platform/atomicfile.h"
#include "voltaria/platform/text1252.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>

#include <cmath>

namespace {

constexpr uint32_t kCmdProperties = 32773;

QColor ColourOf(uint32_t colorref) {
    // Red sits in the lowest byte: 0x00204080 gives red 0x80, green 0x40 and blue 0x20.
    return QColor(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
                  static_cast<int>((colorref >> 16) & 0xFF));
}

QString Label(double v, double step) {
    // As many decimals as the step needs, no more.
    int decimals = 0;
    if (step > 0.0 && step < 1.0) {
        // A step of 0.05 gives 1.30, rounded up to 2 decimals. The small subtraction keeps an
        // exact power such as 0.01 at 2 when the logarithm comes out a hair above it.
        decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    }
    // Very large and very small values switch to three significant digits, so 1500000 becomes
    // 1.5e+06. Zero is excepted and stays in the plain form.
    if (std::fabs(v) >= 1e6 || (v != 0.0 && std::fabs(v) < 1e-4)) {
        return QString::number(v, 'g', 3);
    }
    return QString::number(v, 'f', std::min(decimals, 6));
}

QString Text(const std::string& bytes) {
    return voltaria::platform::DecodeCp1252(bytes);
}

QString FieldText(const char* field, size_t size) {
    // The length is bounded by the field's size, so a field filled to its end without a closing
    // zero is not read beyond it.
    return Text(std::string(field, strnlen(field, size)));
}

} // namespace

COutGrphCtlWin::COutGrphCtlWin(CVL32EDoc& doc, COUT_VW_GrphCtl& profile, CPageHost& host,
                               QWidget* parent)
    : COutControlWin(doc, profile, host, parent) {
    const VRect& r = profile.rect;
    // At least one pixel each way, even if the profile's rectangle is empty or reversed.
    setGeometry(r.left, r.top, std::max(1, r.right - r.left), std::max(1, r.bottom - r.top));
}

COUT_VW_GrphCtl& COutGrphCtlWin::Graph() const {
    // The cast holds because the constructor accepts no other kind of profile.
    return static_cast<COUT_VW_GrphCtl&>(Profile());
}

void COutGrphCtlWin::Refresh() {
    // Without settings there is nothing to map, but the repaint is still needed for the hint text.
    if (Graph().hasSettings) {
        Graph().Remap();
    }
    update();
}

void COutGrphCtlWin::Draw(QPainter& dc) {
    const COUT_VW_GrphCtl& g = Graph();
    const QRect all(0, 0, width(), height());
    dc.fillRect(all, ColourOf(static_cast<uint32_t>(g.display[0])));
    dc.setPen(QColor(0x80, 0x80, 0x80));
    dc.drawRect(all.adjusted(0, 0, -1, -1));

    QFont font("DejaVu Sans");
    font.setPixelSize(10);
    QFont bold = font;
    bold.setBold(true);
    bold.setPixelSize(11);
    const QFontMetrics fm(font);
    // The profile's rectangle, plot area and mapped points are page coordinates. Taking off the
    // graph's corner makes them window coordinates: a plot at 140 in a graph at 100 is drawn at
    // 40.
    const int ox = g.rect.left;
    const int oy = g.rect.top;

    const auto& m = g.mapping;
    const QRect plot(m.plot.left - ox, m.plot.top - oy, m.plot.right - m.plot.left,
                     m.plot.bottom - m.plot.top);

    if (!g.title.empty()) {
        dc.setFont(bold);
        dc.setPen(Qt::black);
        dc.drawText(QRect(2, 1, width() - 4, std::max(12, plot.top() - 2)),
                    Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, Text(g.title));
    }
    const std::string problem = voltaria::lesson::GraphSettingsProblem(g);
    // Leaves before any tick is computed, so the scale code below works only on settings that
    // passed the check. The text tells a graph never set up from one with a problem.
    if (!g.hasSettings || !problem.empty()) {
        dc.setFont(font);
        dc.setPen(QColor(0x60, 0x60, 0x60));
        dc.drawText(all.adjusted(4, 14, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                    g.hasSettings
                        ? QStringLiteral("Grafico non valido: ") + QString::fromStdString(problem)
                        : QStringLiteral("Grafico non impostato\n(doppio clic per le "
                                         "proprietà)"));
        return;
    }

    // Grid and ticks.
    dc.setFont(font);
    const double xStep =
        voltaria::lesson::NiceStep(m.xMax - m.xMin, std::max(2, plot.width() / 45));
    const double yStep =
        voltaria::lesson::NiceStep(m.yMax - m.yMin, std::max(2, plot.height() / 22));
    const auto xTicks = voltaria::lesson::Ticks(m.xMin, m.xMax, xStep);
    const auto yTicks = voltaria::lesson::Ticks(m.yMin, m.yMax, yStep);
    const QColor grid(0xE0, 0xE0, 0xE0);
    for (double t : xTicks) {
        // Only the x of the mapped point is used; the y value just has to lie in the range.
        const auto p = m.Map(t, m.yMin);
        const int x = p.x - ox;
        dc.setPen(grid);
        dc.drawLine(x, plot.top(), x, plot.bottom());
        dc.setPen(Qt::black);
        dc.drawLine(x, plot.bottom(), x, plot.bottom() + 3);
        const QString label = Label(t, xStep);
        const int w = fm.horizontalAdvance(label);
        // Half the text width is taken off to centre the label under its tick.
        dc.drawText(x - w / 2, plot.bottom() + 4 + fm.ascent(), label);
    }
    for (double t : yTicks) {
        const auto p = m.Map(m.xMin, t);
        const int y = p.y - oy;
        dc.setPen(grid);
        dc.drawLine(plot.left(), y, plot.right(), y);
        dc.setPen(Qt::black);
        dc.drawLine(plot.left() - 3, y, plot.left(), y);
        const QString label = Label(t, yStep);
        const int w = fm.horizontalAdvance(label);
        dc.drawText(plot.left() - 5 - w, y + fm.ascent() / 2 - 1, label);
    }
    // Axes.
    dc.setPen(Qt::black);
    dc.drawLine(plot.bottomLeft(), plot.bottomRight());
    dc.drawLine(plot.bottomLeft(), plot.topLeft());
    // The X quantity and its unit under the axis, at its end; the Y unit
    // above the axis.
    const QString xUnit =
        FieldText(g.x.fields.symbol, sizeof g.x.fields.symbol) + " (" +
        QString::fromLatin1(voltaria::lesson::QuantityBaseUnit(g.x.fields.quantityId)) + ")";
    dc.drawText(QRect(plot.left(), plot.bottom() + 4 + fm.height(), plot.width(), fm.height()),
                Qt::AlignRight | Qt::TextSingleLine, xUnit);
    for (int c = 0; c < 3; ++c) {
        // The first slot in use names the unit of the Y axis, then the loop ends.
        if (g.y[c].fields.circuitId != -1) {
            const QString unit =
                QString::fromLatin1(voltaria::lesson::QuantityBaseUnit(g.y[c].fields.quantityId));
            dc.drawText(QRect(0, plot.top() - fm.height() - 1, plot.left() - 2, fm.height()),
                        Qt::AlignRight | Qt::TextSingleLine, unit);
            break;
        }
    }

    // The curves and their points.
    dc.setRenderHint(QPainter::Antialiasing, true);
    // Counts drawn curves, not slots, so with only Y1 and Y3 in use the legend has rows 0 and 1
    // and no gap.
    int legendRow = 0;
    for (int c = 0; c < 3; ++c) {
        const auto& v = g.y[c];
        if (v.fields.circuitId == -1) {
            continue;
        }
        const QColor colour = ColourOf(v.fields.defaults.colour);
        QPolygon line;
        // Point k belongs to sample k; the shorter of the two lists ends the loop.
        for (size_t k = 0; k < v.points.size() && k < g.samples.size(); ++k) {
            // A sample without a finite value is left out, and the line then joins its neighbours
            // directly.
            if (!std::isfinite(g.samples[k].y[c])) {
                continue;
            }
            line << QPoint(v.points[k].x - ox, v.points[k].y - oy);
        }
        dc.setPen(QPen(colour, 1.5));
        dc.drawPolyline(line);
        // Beyond 60 points the dots would run together, so only the line is drawn.
        if (line.size() <= 60) {
            dc.setBrush(colour);
            for (const QPoint& p : line) {
                dc.drawEllipse(p, 2, 2);
            }
            dc.setBrush(Qt::NoBrush);
        }
        // Legend, top right inside the plot.
        const QString name = QString::fromStdString(voltaria::lesson::GraphHeading(g, c + 1));
        const int w = fm.horizontalAdvance(name);
        const int y = plot.top() + 2 + legendRow * (fm.height() + 1);
        // The entry needs the text width plus 18 for the line sample and its gap, and 4 for
        // margins. With a text of 60 and the plot's right edge at 300, x is 218 and the pale box
        // runs from 216 up to 300.
        const int x = plot.right() - w - 22;
        dc.fillRect(QRect(x - 2, y, w + 24, fm.height()), QColor(255, 255, 255, 220));
        dc.setPen(QPen(colour, 2));
        dc.drawLine(x, y + fm.height() / 2, x + 14, y + fm.height() / 2);
        dc.setPen(Qt::black);
        dc.drawText(x + 18, y + fm.ascent(), name);
        ++legendRow;
    }
    dc.setRenderHint(QPainter::Antialiasing, false);
}

// Checks three things in turn: the document's restriction, the lock of the circuit, and whether
// that circuit is running. The circuit is found through the X variable; if there is none, nothing
// stands in the way.
bool COutGrphCtlWin::SettingsChangeable() const {
    if (Document().restrictions.IsRestricted(kCmdProperties)) {
        return false;
    }
    const auto* circuit = dynamic_cast<const COUT_VW_CrcCtl*>(
        Document().controls.FindById(Graph().x.fields.circuitId));
    if (circuit) {
        if (circuit->locked == 1) {
            return false;
        }
        if (auto* window = qobject_cast<COutCrcCtlWin*>(Host().WindowOf(*circuit));
            window && window->IsRunning()) {
            return false;
        }
    }
    return true;
}

bool COutGrphCtlWin::EditSettings() {
    CGraphDialog dialog(Document(), Graph(), SettingsChangeable(), this);
    // The dialog has already written the new settings into the graph when it returns accepted, so
    // what is left is the modified mark and the redraw.
    if (dialog.exec() != QDialog::Accepted || !dialog.Changed()) {
        return false;
    }
    Document().modified = true;
    Refresh();
    return true;
}

QImage COutGrphCtlWin::Picture() const {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter dc(&image);
    const_cast<COutGrphCtlWin*>(this)->Draw(dc);
    return image;
}

// Like SavePng, returns an empty string on success and the error text otherwise, which the context
// menu shows in its warning.
QString COutGrphCtlWin::SaveCsv(const QString& file) const {
    const std::string text = voltaria::lesson::GraphCsv(Graph());
    std::string error;
    if (!voltaria::platform::WriteFileAtomically(file.toStdString(), text, &error)) {
        return QString::fromStdString(error);
    }
    return {};
}

QString COutGrphCtlWin::SavePng(const QString& file) const {
    // The image is encoded in memory first, so a failed encoding never touches an existing file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!Picture().save(&buffer, "PNG")) {
        return QStringLiteral("the picture could not be made");
    }
    std::string error;
    if (!voltaria::platform::WriteFileAtomically(
            file.toStdString(),
            std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &error)) {
        return QString::fromStdString(error);
    }
    return {};
}

void COutGrphCtlWin::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* properties = menu.addAction(QStringLiteral("Proprietà del grafico..."));
    // Only the document's restriction greys this out. With a locked or running circuit it stays
    // available and opens the dialog for reading.
    properties->setEnabled(!Document().restrictions.IsRestricted(kCmdProperties));
    menu.addSeparator();
    QAction* csv = menu.addAction(QStringLiteral("Salva i punti come CSV..."));
    QAction* png = menu.addAction(QStringLiteral("Salva il grafico come PNG..."));
    // Without samples there are no points to write, while the picture can be saved at any time.
    csv->setEnabled(!Graph().samples.empty());
    QAction* chosen = menu.exec(event->globalPos());
    // A menu closed without a choice gives null, which matches none of the actions, so nothing
    // happens.
    if (chosen == properties) {
        EditSettings();
    } else if (chosen == csv || chosen == png) {
        const bool isCsv = chosen == csv;
        const QString name = QFileDialog::getSaveFileName(
            this, chosen->text().remove(QStringLiteral("...")),
            Text(Graph().Name()) + (isCsv ? ".csv" : ".png"),
            isCsv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("PNG (*.png)"));
        // An empty name means the file dialog was cancelled.
        if (name.isEmpty()) {
            return;
        }
        const QString error = isCsv ? SaveCsv(name) : SavePng(name);
        if (!error.isEmpty()) {
            QMessageBox::warning(this, QStringLiteral("Voltaria"),
                                 QStringLiteral("Impossibile salvare %1: %2").arg(name, error));
        }
    }
}

void COutGrphCtlWin::mouseDoubleClickEvent(QMouseEvent*) {
    if (!Document().restrictions.IsRestricted(kCmdProperties)) {
        EditSettings();
    }
}
