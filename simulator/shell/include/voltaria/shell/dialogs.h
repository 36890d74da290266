// The application's small windows: the background behind the splash, the
// splash, the resolution note, the About box and its link.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QLabel>
#include <QStringList>
#include <QWidget>

class QCheckBox;

// A captioned window over the whole screen, painted with a horizontal
// gradient from dark to light cyan.
class CBackGr : public QWidget {
    Q_OBJECT
public:
    explicit CBackGr(QWidget* parent = nullptr);

    static QColor LeftColour() { return QColor(0, 0x30, 0x30); }
    static QColor RightColour() { return QColor(0, 0xFF, 0xFF); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Dialog 174: the picture 162 without a border, shown while the program
// starts. It ends once the main window has painted itself, after two
// seconds at the most, or at once on a click or a key.
class CSplashDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTimerId = 32792;
    static constexpr qint64 kLifeMs = 2000;
    // Why it ended; Open while it lives.
    enum class End { Open, Ready, Time, User };

    explicit CSplashDlg(QWidget* parent = nullptr);
    // Starts its clock and its timer; false when the timer cannot run (the
    // splash does not open).
    bool Start();
    // One tick, that long after the start: closes once its life is over.
    void Tick(qint64 elapsedMs);
    qint64 ElapsedMs() const;
    // Closes as soon as `window` has been painted.
    void EndWhenPainted(QWidget* window);
    End Ended() const { return end_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Finish(End why);

    QElapsedTimer clock_;
    int timer_ = 0;
    End end_ = End::Open;
    QPointer<QWidget> awaited_;
};

// Dialog 169: the supported screen sizes. The check box starts as the
// negation of the show-again flag, which it gives back negated.
class CResolutionNoteDlg : public QDialog {
    Q_OBJECT
public:
    CResolutionNoteDlg(bool showAgain, QWidget* parent = nullptr);
    bool ShowAgain() const;
    QCheckBox* CheckBox() const { return check_; }

private:
    QCheckBox* check_ = nullptr;
};

// A static text that opens its link (or its own text) when clicked: blue
// until clicked, purple afterwards, always underlined, with a hand cursor.
class CStaticLink : public QLabel {
    Q_OBJECT
public:
    explicit CStaticLink(const QString& text, const QString& link = {}, QWidget* parent = nullptr);
    QString Link() const { return link_.isEmpty() ? text() : link_; }
    bool Visited() const { return visited_; }
    static QColor UnvisitedColour() { return QColor(0, 0, 0xFF); }
    static QColor VisitedColour() { return QColor(0x80, 0, 0x80); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ApplyColour();
    QString link_;
    bool visited_ = false;
};

// Dialog 100: the picture 162, the product's name, what it is, its version
// and licence, the project's address as a link when it has one, and OK.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    // Null when the project has no address.
    CStaticLink* LinkControl() const { return link_; }
    // The lines under the name: what it is, the version, the licence.
    const QStringList& Texts() const { return texts_; }

private:
    CStaticLink* link_ = nullptr;
    QStringList texts_;
};

namespace voltaria::shell {
// The application's cursors by resource number (148 the arrow, 149 placing a
// component, 150 moving, 151 pasting, 152 drawing a wire; 2001 to 2005, the
// further cursors of the editor, as diagonal and vertical size cursors); the
// arrow for an unknown number.
QCursor AppCursor(int id);
} // namespace voltaria::shell
