// The analysis report's text view: the current lesson's report lines in a
// fixed-pitch font, coloured by their kind, scrolling over as much as the
// lines measure.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CElnArray;

namespace voltaria::shell {

// One report line as it is shown: the kind whose colours it takes (0, 1 or
// 2) and its text (Windows-1252 bytes).
struct ShownReportLine {
    int colourKind;
    std::string text;
};

// The lines of a message list with the colours they are drawn in: kinds 0, 1
// and 2 take their own, any other kind keeps the colours of the line before
// (the plain ones at the start). A null list shows nothing.
std::vector<ShownReportLine> ShownReportLines(const CElnArray* messages);

} // namespace voltaria::shell

class CAnRptVw : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Text and background colours of kinds 0, 1 and 2.
    using Colours = std::array<std::pair<QColor, QColor>, 3>;
    // Where the lines come from: the current lesson's message list, or null.
    using Source = std::function<const CElnArray*()>;

    // Where the first line starts, and the blank edge kept past the widest
    // and the last line.
    static constexpr int kMargin = 10;

    CAnRptVw(Source source, const Colours& colours, QWidget* parent = nullptr);

    // The first showing, and every change of the list: the lines are taken
    // again, measured, and the whole view repainted.
    void OnInitialUpdate();
    void OnUpdate();

    const std::vector<voltaria::shell::ShownReportLine>& Lines() const { return lines_; }
    // The size the lines need, margins included.
    QSize ContentSize() const { return content_; }
    // The top of a line in content coordinates.
    int LineTop(int index) const;
    const QFont& TextFont() const { return font_; }

signals:
    // The pointer moved over the view.
    void PointerOver();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollRange();

    Source source_;
    Colours colours_;
    QFont font_;
    int lineHeight_ = 0;
    std::vector<voltaria::shell::ShownReportLine> lines_;
    std::vector<QString> decoded_;
    QSize content_;
};
