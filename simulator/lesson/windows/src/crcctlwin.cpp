/*
 * Runs, draws and takes the mouse for one circuit on a lesson page. Start solves the network and
 * begins a one-second tick; each tick moves the time on, lets batteries discharge where a
 * stopwatch is shown, solves again if that changed something and records curve points; Stop resets
 * the cells and keeps the time for the next run. The mouse works the parts while running_ is set
 * and goes to the editor otherwise. Points pass through three systems: widget, client (less the
 * edge) and circuit (client plus scroll_).
 */
#include "voltaria/lessonwnd/crcctlwin.h"

#include "crceditor.h"
#include "loads_block.h"
#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/editstate.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/crcfigures.h"
#include "voltaria/lesson/graphtime.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/pagehost.h"
#include "voltaria/lessonwnd/runbutton.h"
#include "voltaria/lessonwnd/stopwatchwnd.h"
#include "voltaria/lessonwnd/tblctlwin.h"
#include "voltaria/lessonwnd/windowfonts.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/screen.h"
#include "voltaria/platform/text1252.h"
#include "voltaria/res/program_pictures.h"
#include "voltmdls/mex.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <map>

namespace vl = voltaria::lesson;

namespace {

// The ratio the program's own pictures are drawn at: the screen's, or a
// fine one on paper (a printer or a PDF), where a screen picture would show
// its pixels.
double PictureRatio(const QPainter& dc) {
    const QPaintDevice* device = dc.device();
    const QPaintEngine* engine = dc.paintEngine();
    // Both tests are needed: a PDF can be painted through a device that is no printer, and then
    // the engine gives it away.
    const bool paper = (device && device->devType() == QInternal::Printer) ||
                       (engine && engine->type() == QPaintEngine::Pdf);
    return paper ? 4.0 : (device ? device->devicePixelRatioF() : 1.0);
}

constexpr uint32_t kVarResistor = voltmdls::kModelVarResistor;
constexpr uint32_t kPushButton = voltmdls::kModelPushButton;
constexpr uint32_t kBell = voltmdls::kModelBell;
constexpr uint32_t kFan = voltmdls::kModelFan;
// The cell offers the slider of a variable resistor.
constexpr uint32_t kFlagSlider = voltmdls::kFlagSlider;
// Model parameter: the slider, increase and decrease rectangles.
constexpr unsigned kPrmSliderRects = voltmdls::kPrmSliderRects;
// The slider's value: the pointer position as x + i y.
constexpr unsigned kValueSliderPosition = voltmdls::kValSliderPosition;
constexpr unsigned kValueEmf = voltmdls::kValVoltage;
constexpr unsigned kValueSourceCurrent = voltmdls::kValCurrent;
// A current below this shows no direction arrow.
constexpr double kArrowCurrent = 1e-6;

// The system's caption button, whose size the caption bar follows.
constexpr int kCaptionButtonWidth = 16;
constexpr int kCaptionButtonHeight = 14;

const QColor kActiveCaption(0x00, 0x00, 0x80);
const QColor kActiveCaptionText(0xFF, 0xFF, 0xFF);
const QColor kInactiveCaption(0x80, 0x80, 0x80);
const QColor kInactiveCaptionText(0xC0, 0xC0, 0xC0);
const QColor kRunningCaption(0x80, 0x00, 0x80);
// The figures beside the parts: values, and meters' readings.
const QColor kValueColour(0x30, 0x30, 0x30);
const QColor kReadingColour(0x00, 0x00, 0xB0);
const QColor kRunningCaptionText(0xFF, 0xFF, 0x00);
const QColor kPage(0xFF, 0xFF, 0xFF);

// QRect counts its right and bottom pixels as inside, so (10, 20, 50, 60) becomes the pixels 10 to
// 49 and 20 to 59, still 40 by 40.
QRect ToQRect(const VRect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Right and bottom edges excluded, as the window's hit tests count them.
bool Inside(const VRect& r, QPoint p) {
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

VRect Grown(const VRect& r, int by) {
    return VRect{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// The frame the network talks to during one run, and none afterwards: the
// network outlives the window and its host.
class FrameDuringRun {
public:
    // The earlier frame is kept and put back by the destructor, so nested scopes unwind in order
    // and an early return or an exception restores it too.
    FrameDuringRun(CElnNetwork& net, CElnFrame* frame) : net_(net), previous_(net.mainFrame) {
        net_.mainFrame = frame;
    }
    ~FrameDuringRun() { net_.mainFrame = previous_; }
    FrameDuringRun(const FrameDuringRun&) = delete;
    FrameDuringRun& operator=(const FrameDuringRun&) = delete;

private:
    CElnNetwork& net_;
    CElnFrame* previous_;
};

// The font cells are drawn in: the application's, or else one kept for the
// logical screen (its address stays valid for the networks that keep it).
const QFont* CellFont(CLessonApp& app) {
    if (app.drawingFont) {
        return app.drawingFont;
    }
    // A std::map does not move its elements, so a font address handed out earlier stays good when
    // another screen width adds an entry.
    static std::map<int, QFont> fonts;
    const int width = voltaria::platform::LogicalScreenSize().width;
    auto it = fonts.find(width);
    if (it == fonts.end()) {
        it = fonts.emplace(width, voltaria::lessonwnd::DrawingFont()).first;
    }
    return &it->second;
}

// Slack for hits around the focused part, growing with the screen: 4 pixels at a width of 640, 8
// at 1280.
int SmallUnit() {
    return voltaria::platform::LogicalScreenSize().width / 160;
}

} // namespace

COutCrcCtlWin::COutCrcCtlWin(CVL32EDoc& doc, COUT_VW_CrcCtl& profile, CPageHost& host,
                             QWidget* parent)
    : COutControlWin(doc, profile, host, parent), editor_(std::make_unique<CCrcEditor>(*this)) {
    // The cursor follows the pointer over components and connection points.
    setMouseTracking(true);
    // A bare circuit gets neither button nor stopwatch, which is why the methods shared by both
    // kinds test these pointers before use.
    if (!profile.bare) {
        runButton_ = new CRunButton(this);
        if (profile.stopwatchShown) {
            stopwatch_ = new CStopwatchWnd(this);
        }
    }
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &COutCrcCtlWin::NetworkTick);
    // A lesson read without a drawing font has its labels unmeasured: they
    // are laid out again in the font the window draws them in.
    CElnNetwork& net = Network();
    if (!net.display.drawingFont) {
        const QFont* font = CellFont(host.App());
        net.display.drawingFont = font;
        for (int i = 0; i < net.circuit.GetSize(); ++i) {
            if (CCompCell* cell = net.circuit.CellAt(i)) {
                cell->MExSetDrawStruct(nullptr, VSize{0, 0}, font, VPoint{0, 0}, CompSetKeep);
            }
        }
    }
    Layout();
    RecomputeBounds();
}

COutCrcCtlWin::~COutCrcCtlWin() {
    // A window that goes while its circuit runs leaves the frame's count
    // right; the network itself stays with the profile.
    if (running_) {
        timer_->stop();
        running_ = false;
        Host().StopAnimation();
    }
}

COUT_VW_CrcCtl& COutCrcCtlWin::Circuit() const {
    return static_cast<COUT_VW_CrcCtl&>(Profile());
}

CElnNetwork& COutCrcCtlWin::Network() const {
    // Precondition for the whole class: the profile holds a network, as the pointer is followed
    // without a test.
    return *Circuit().network;
}

QRect COutCrcCtlWin::ClientRect() const {
    // A window smaller than its two edges gives an empty area instead of a negative size.
    return QRect(0, 0, std::max(0, width() - 2 * kEdge), std::max(0, height() - 2 * kEdge));
}

QRect COutCrcCtlWin::CellArea() const {
    const QRect client = ClientRect();
    // A bare circuit has a null caption, so its cells start at row 0. Otherwise the caption fills
    // rows 0 to 22 and the cells start at row 23.
    return QRect(QPoint(0, caption_.isNull() ? 0 : caption_.bottom() + 1), client.bottomRight());
}

QPoint COutCrcCtlWin::ToClient(QPoint widgetPoint) const {
    return widgetPoint - QPoint(kEdge, kEdge);
}

QRect COutCrcCtlWin::ToWidget(const QRect& clientRect) const {
    return clientRect.translated(kEdge, kEdge);
}

void COutCrcCtlWin::Layout() {
    if (Circuit().bare) {
        caption_ = runRect_ = watchRect_ = QRect();
        return;
    }
    // With w = 400, a is 24 and b is 21: the run button takes columns 374 to 397, the stopwatch
    // 314 to 372, and the caption is 23 rows high. The button and the stopwatch hang on the right
    // edge, so each change of width has to come through here.
    const int w = ClientRect().width();
    const int a = static_cast<int>(1.5 * kCaptionButtonWidth);
    const int b = static_cast<int>(1.5 * kCaptionButtonHeight);
    // Rectangles as (left, top, right, bottom) with right and bottom outside.
    auto box = [](int l, int t, int r, int bt) {
        return QRect(QPoint(l, t), QPoint(r - 1, bt - 1));
    };
    runRect_ = box(w - a - 2, 1, w - 2, b + 1);
    watchRect_ = box(w - a - static_cast<int>(2.5 * a) - 2, 1, w - a - 3, b + 1);
    caption_ = box(0, 0, w, b + 2);
    // The constructor makes a run button for every circuit that is not bare, so it is used without
    // a test here; the stopwatch is an option of its own.
    runButton_->setGeometry(ToWidget(runRect_));
    if (stopwatch_) {
        stopwatch_->Place(ToWidget(watchRect_));
    }
}

void COutCrcCtlWin::RecomputeBounds() {
    // The rectangle starts inside out, so the first cell sets all four sides. A circuit without
    // cells leaves it that way, with left greater than right, and whoever reads bounds_ has to
    // expect that.
    VRect b{kIntMax, kIntMax, -kIntMax - 1, -kIntMax - 1};
    const CElnArray& cells = Network().circuit;
    for (int i = 0; i < cells.GetSize(); ++i) {
        if (const CCompCell* cell = cells.CellAt(i)) {
            const VRect& r = cell->draw.cellRect;
            b.left = std::min(b.left, r.left);
            b.top = std::min(b.top, r.top);
            b.right = std::max(b.right, r.right);
            b.bottom = std::max(b.bottom, r.bottom);
        }
    }
    bounds_ = b;
}

bool COutCrcCtlWin::IsExcluded() const {
    return Circuit().bare == 1;
}

void COutCrcCtlWin::Focus() {
    Host().FocusControl(this);
}

// ---- Running ----

void COutCrcCtlWin::Start(bool fromAll) {
    // A second start would count the animation twice at the host and move the start time, so a
    // running circuit is left alone.
    if (running_) {
        return;
    }
    CElnNetwork& net = Network();
    Focus();
    // Time goes on from earlier runs: after 12 seconds in a former run, a tick 5 seconds into this
    // one shows 17.
    startTime_ = Host().NowSeconds();
    net.anlz.elapsedTime = net.anlz.accumulatedTime;
    if (runButton_) {
        runButton_->SetRunning(true);
    }
    if (Host().RealTimers()) {
        timer_->start();
    }
    ClearSelection();
    Document().displayFlags &= static_cast<uint16_t>(~kShowNodes);

    {
        // The frame is lent to the network for the solving alone; the block ends before the other
        // controls are refreshed.
        FrameDuringRun during(net, Host().Frame());
        net.RunCircuit(RunInfoOf(Document(), Circuit()));
    }
    running_ = true;
    // Pass 3 marks a refused circuit, which has no solution to draw curves from.
    if (net.anlz.pass != 3) {
        voltaria::lesson::StartTimeCurves(Circuit());
    }
    Host().RefreshRelated(Circuit());
    Host().StartAnimation();
    update();
    // running_ and the animation are already on at this point, even for a refused circuit, because
    // Stop returns at once unless running_ is set and then takes back each step: the button, the
    // timer, the pass and the host's animation count.
    if (net.anlz.pass == 3) {
        // The checks refused the circuit: the report says why.
        Stop(fromAll);
        return;
    }
    // Whoever starts or stops with fromAll set gets no report for each single circuit.
    if (!fromAll) {
        Host().AllRunningChanged(true);
    }
}

void COutCrcCtlWin::Stop(bool fromAll) {
    if (!running_) {
        return;
    }
    CElnNetwork& net = Network();
    Focus();
    // Keeps the time reached, which the next Start takes as its beginning.
    net.anlz.accumulatedTime = net.anlz.elapsedTime;
    timer_->stop();
    if (runButton_) {
        runButton_->SetRunning(false);
    }
    // Has to come while running_ is still set, as letting go of the push button solves the circuit
    // again only during a run.
    ReleasePushButton();
    if (Host().EditMode() == kModeSlider) {
        Host().SetEditMode(kModeFocused);
    }
    // The cells are reset while the pass still says how the run went.
    net.ResetCells();
    net.ResetDiodes();
    net.anlz.pass = 0;
    running_ = false;
    Host().StopAnimation();
    Host().RefreshRelated(Circuit());
    update();
    if (!fromAll) {
        Host().AllRunningChanged(false);
    }
}

void COutCrcCtlWin::StartStop() {
    Focus();
    if (running_) {
        Stop();
    } else {
        Start();
    }
}

void COutCrcCtlWin::Resolve() {
    CElnNetwork& net = Network();
    // Solves again in the middle of a run, after a switch, a slider or a battery has changed.
    // Unlike Start it leaves the clock, the run button and the selection alone, and on a stopped
    // circuit it does nothing.
    if (!running_) {
        return;
    }
    {
        FrameDuringRun during(net, Host().Frame());
        net.RunGraphs(&Document(), Circuit().globalId);
    }
    Host().RefreshRelated(Circuit());
    update();
}

bool COutCrcCtlWin::TickSources() {
    CElnNetwork& net = Network();
    const QFont& font = *CellFont(Host().App());
    // The changed mark serves as the answer of the models: it is set to 0, the batteries may raise
    // it while they are drawn, and the old value is put back so that other users of the mark see
    // no difference. ticking is on during this loop alone, which sets the step apart from ordinary
    // painting.
    const int32_t before = net.anlz.changed;
    net.anlz.changed = 0;
    net.anlz.ticking = 1;
    for (int i = 0; i < net.circuit.GetSize(); ++i) {
        CCompCell* cell = net.circuit.CellAt(i);
        if (!cell || cell->modelId != kModelBattery) {
            continue;
        }
        // The model takes its discharge step while it draws; the picture
        // itself reaches the screen with the repaint below.
        const QRect r = ToQRect(cell->draw.cellRect);
        // At least one pixel each way, because a painter cannot work on an empty image.
        QImage scratch(std::max(1, r.width()), std::max(1, r.height()),
                       QImage::Format_ARGB32_Premultiplied);
        scratch.fill(Qt::white);
        {
            QPainter dc(&scratch);
            // Cells draw themselves at circuit coordinates, so a battery at (120, 80) is shifted
            // to the corner of its scratch picture.
            dc.translate(-r.left(), -r.top());
            cell->MExUpdateOneCell(&dc, &font, &net.anlz);
        }
        RepaintCell(*cell);
    }
    net.anlz.ticking = 0;
    const bool changed = net.anlz.changed != 0;
    net.anlz.changed = before;
    return changed;
}

void COutCrcCtlWin::NetworkTick() {
    if (!running_) {
        return;
    }
    CElnNetwork& net = Network();
    // Taken from the host's clock and not by counting ticks, so a late or lost tick does not make
    // the stopwatch run slow. Fractions are dropped: 5.9 seconds after a start with 12 saved gives
    // 17.
    net.anlz.elapsedTime =
        static_cast<int32_t>(Host().NowSeconds() - startTime_) + net.anlz.accumulatedTime;
    // Batteries run down only in circuits that have a stopwatch; in the others a tick just moves
    // the time and records curve points. The costly solving is left out when no battery reported a
    // change.
    if (stopwatch_) {
        stopwatch_->InvalidateTime();
        if (TickSources()) {
            Resolve();
        }
    }
    // The point of this second is taken once the batteries have run down
    // for it: a curve shows the state the stopwatch shows.
    if (voltaria::lesson::RecordTimePoint(Circuit())) {
        Host().RefreshRelated(Circuit());
    }
    if (stopwatch_) {
        RefreshViewers();
    }
}

void COutCrcCtlWin::AdvanceTick() {
    // The arrows change with the host's blink phase, so the cells are painted again; the caption
    // is spared.
    if (running_ && (Document().displayFlags & kShowCurrentArrows)) {
        update(ToWidget(CellArea()));
    }
    if (runButton_) {
        runButton_->Step();
    }
}

void COutCrcCtlWin::Animate() {
    if (!running_) {
        return;
    }
    const CElnArray& cells = Network().circuit;
    for (int i = 0; i < cells.GetSize(); ++i) {
        if (const CCompCell* cell = cells.CellAt(i); cell && cell->modelId == kFan) {
            RepaintCell(*cell);
        }
    }
}

bool COutCrcCtlWin::HasSoundingBell() const {
    if (!running_) {
        return false;
    }
    const CElnArray& cells = Network().circuit;
    for (int i = 0; i < cells.GetSize(); ++i) {
        const CCompCell* cell = cells.CellAt(i);
        // The size is tested before the cast, so that a shorter data block is not read past its
        // end.
        if (cell && cell->modelId == kBell && cell->data &&
            cell->DataSize() >= sizeof(voltmdls::BellBlock) &&
            reinterpret_cast<const voltmdls::BellBlock*>(cell->data)->ringing == 1) {
            return true;
        }
    }
    return false;
}

void COutCrcCtlWin::ResetSources() {
    CElnArray& cells = Network().circuit;
    for (int i = 0; i < cells.GetSize(); ++i) {
        CCompCell* cell = cells.CellAt(i);
        // The copy below moves bytes 16 to 23 onto bytes 24 to 31, so a block under 32 bytes is
        // passed over.
        if (!cell || cell->modelId != kModelBattery || !cell->data || cell->DataSize() < 32) {
            continue;
        }
        // The residual charge goes back to the nominal capacity.
        cell->MExNormalData();
        std::memmove(cell->data + 24, cell->data + 16, 8);
        cell->MExUnNormalData();
    }
    update();
}

void COutCrcCtlWin::ResetStopwatch() {
    CElnNetwork& net = Network();
    Focus();
    net.anlz.elapsedTime = 0;
    // A reset starts the count again from nothing, also for a later start.
    net.anlz.accumulatedTime = 0;
    startTime_ = Host().NowSeconds();
    ResetSources();
    Refresh();
    if (stopwatch_) {
        stopwatch_->InvalidateTime();
    }
    // Stop saves the elapsed time, which was set to 0 above, so the new run counts from 0. The
    // batteries are refilled before this, and the restart solves the circuit with their full
    // charge.
    if (running_) {
        Stop();
        Start();
    }
}

// ---- Presses on a running circuit ----

CCompCell* COutCrcCtlWin::FocusedCell() const {
    // The stored pointer is compared with the cells in the list and not followed, so a cell that
    // has since been deleted gives null instead of a read through a stale address.
    const CElnArray& cells = Network().circuit;
    for (int i = 0; i < cells.GetSize(); ++i) {
        if (cells.CellAt(i) == focused_) {
            return focused_;
        }
    }
    return nullptr;
}

// With equal names the first cell in the list is taken; null means there is none.
CCompCell* COutCrcCtlWin::CellNamed(const std::string& name) const {
    const CElnArray& cells = Network().circuit;
    for (int i = 0; i < cells.GetSize(); ++i) {
        if (CCompCell* cell = cells.CellAt(i); cell && cell->Name() == name) {
            return cell;
        }
    }
    return nullptr;
}

void COutCrcCtlWin::FocusComponent(CCompCell* cell) {
    CElnArray& cells = Network().circuit;
    // Keeps one selected cell at most: the flag is taken from all the others, and with a null cell
    // from every one. Repainting is limited to the cells whose flag changes.
    for (int i = 0; i < cells.GetSize(); ++i) {
        if (CCompCell* other = cells.CellAt(i);
            other && other != cell && (other->draw.flags & kFlagSelected)) {
            other->draw.flags &= ~kFlagSelected;
            RepaintCell(*other);
        }
    }
    focused_ = cell;
    // With a null cell the edit mode stays as it is, and the caller sets the mode it wants.
    if (cell) {
        cell->draw.flags |= kFlagSelected;
        RepaintCell(*cell);
        Host().SetEditMode(kModeFocused);
    }
    // The tables of this circuit follow; wires and grounds have no row.
    for (COUT_VW_Control* related : Document().controls.RelatedControls(Circuit())) {
        // A related control without a window, or one that is not a table, gives null here and is
        // passed over.
        if (auto* table = qobject_cast<COutTblCtlWin*>(Host().WindowOf(*related))) {
            if (cell && !cell->IsShort() && !cell->IsGround()) {
                table->SelectRowOf(cell->Name());
            } else {
                table->ClearSelection();
            }
        }
    }
}

CCompCell* COutCrcCtlWin::CellAtPoint(QPoint clientPoint) const {
    const QPoint p = clientPoint + scroll_;
    const CElnArray& cells = Network().circuit;
    // The focused part is asked first and with some slack around its picture, so it wins over a
    // neighbour that overlaps it and is still hit by a press just beside it.
    if (Host().EditMode() == kModeFocused) {
        if (CCompCell* current = FocusedCell()) {
            if (Inside(Grown(current->draw.bmpRect, SmallUnit()), p) ||
                Inside(current->draw.labelRect, p)) {
                return current;
            }
        }
    }
    for (int i = 0; i < cells.GetSize(); ++i) {
        CCompCell* cell = cells.CellAt(i);
        if (!cell) {
            continue;
        }
        // A wire is hit anywhere in its cell, the other parts on their picture or their name.
        // Where parts overlap, the first in the list is taken.
        if (cell->IsShort()) {
            if (Inside(cell->draw.cellRect, p)) {
                return cell;
            }
        } else if (Inside(cell->draw.bmpRect, p) || Inside(cell->draw.labelRect, p)) {
            return cell;
        }
    }
    return nullptr;
}

void COutCrcCtlWin::PressRunning(QPoint clientPoint) {
    CCompCell* cell = CellAtPoint(clientPoint);
    if (!cell) {
        // A press on empty ground takes the focus away, which also clears the rows in the related
        // tables.
        FocusComponent(nullptr);
        Host().SetEditMode(1);
        return;
    }
    FocusComponent(cell);
    CElnNetwork& net = Network();
    const QPoint p = clientPoint + scroll_;
    if (cell->modelId == kVarResistor && (cell->draw.flags & kFlagSlider)) {
        // The model writes the three rectangles (its answer carries no
        // meaning here); empty ones contain no point.
        int32_t r[12] = {};
        MExGetModelParam(cell->modelIdx, kPrmSliderRects, cell, r);
        const VRect slider{r[0], r[1], r[2], r[3]};
        const VRect up{r[4], r[5], r[6], r[7]};
        const VRect down{r[8], r[9], r[10], r[11]};
        if (Inside(slider, p)) {
            // The mouse is grabbed so that moves keep coming when the pointer leaves the window;
            // ReleaseRunning gives it back.
            Host().SetEditMode(kModeSlider);
            grabMouse();
        } else if (Inside(up, p) || Inside(down, p)) {
            // Operating a running circuit (a rheostat's arrows or slider, a
            // switch) is using it, not changing the lesson: it is never
            // marked modified.
            MExChangeValue(cell->modelIdx, cell, Inside(up, p) ? 1u : 0u,
                           static_cast<unsigned>(std::max(0, p.x())));
            Resolve();
        }
        return;
    }
    if (cell->modelId == kModelSwitch || cell->modelId == kPushButton) {
        MExRtBtnEditData(cell->modelIdx, cell->draw.cellRect, cell, nullptr, this);
        // Remembered so that the release can act on this very part; a switch keeps its new state
        // and needs no such note.
        if (cell->modelId == kPushButton) {
            pressedButton_ = cell;
        }
        if (net.anlz.pass == 1) {
            Resolve();
        }
        RepaintCell(*cell);
    }
}

void COutCrcCtlWin::ReleasePushButton() {
    // The note is cleared first, so a release followed by a leave event or a stop acts once. The
    // part must still be the focused one in the list; a pointer that fails this is dropped without
    // being followed.
    CCompCell* cell = pressedButton_;
    pressedButton_ = nullptr;
    if (!cell || cell != FocusedCell()) {
        return;
    }
    // This is the same model call as on the press, so press and release have to stay paired.
    MExRtBtnEditData(cell->modelIdx, cell->draw.cellRect, cell, nullptr, this);
    if (running_ && Network().anlz.pass == 1) {
        Resolve();
    }
    RepaintCell(*cell);
}

void COutCrcCtlWin::MoveRunning(QPoint clientPoint) {
    if (Host().EditMode() != kModeSlider) {
        return;
    }
    CCompCell* cell = FocusedCell();
    if (!cell) {
        ReleaseRunning();
        return;
    }
    const QPoint p = clientPoint + scroll_;
    // The pointer may stray 5 pixels beyond the picture on one side, which the orientation
    // chooses: left for 1, right for 3, else the top. Going further ends the drag as if the button
    // had been let go.
    VRect area = cell->draw.bmpRect;
    switch (cell->draw.orientation) {
    case 1:
        area.left -= 5;
        break;
    case 3:
        area.right += 5;
        break;
    default:
        area.top -= 5;
        break;
    }
    if (!Inside(area, p)) {
        ReleaseRunning();
        return;
    }
    // While dragging, the model just takes the new position and is painted; the circuit is solved
    // once, when ReleaseRunning ends the drag.
    cell->MExSetCompValue(kValueSliderPosition, CCmplx(p.x(), p.y()), &Network().anlz);
    RepaintCell(*cell);
}

void COutCrcCtlWin::ReleaseRunning() {
    // Called for each left release during a run and also when a drag goes astray. The mode tells
    // whether a slider was held; the push button is handled in either case, as its method does
    // nothing when none is pressed.
    if (Host().EditMode() == kModeSlider) {
        Host().SetEditMode(kModeFocused);
        releaseMouse();
        Resolve();
    }
    ReleasePushButton();
}

// ---- Mouse ----

void COutCrcCtlWin::mousePressEvent(QMouseEvent* event) {
    const QPoint p = ToClient(event->position().toPoint());
    // Any press gives the circuit the page's focus, also on the caption or when it is locked; the
    // tests that follow hold back just the work on its parts.
    Focus();
    setFocus(Qt::MouseFocusReason);
    editor_->SetModifiers(event->modifiers());
    const bool leftHeld = (event->buttons() & Qt::LeftButton) != 0;
    if (event->button() == Qt::RightButton) {
        if (Circuit().locked) {
            return;
        }
        if (running_) {
            // The viewer of the running component under the point.
            if (!Circuit().bare && CellArea().adjusted(1, 1, -1, -1).contains(p)) {
                RightPressRunning(p);
            }
            return;
        }
        editor_->RightPress(p, leftHeld);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QRect area = CellArea().adjusted(1, 1, -1, -1);
    if (!area.contains(p) || Circuit().locked) {
        return;
    }
    if (running_) {
        PressRunning(p);
    } else {
        editor_->Press(p);
    }
}

void COutCrcCtlWin::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = ToClient(event->position().toPoint());
    const bool leftHeld = (event->buttons() & Qt::LeftButton) != 0;
    if (running_) {
        if (leftHeld) {
            MoveRunning(p);
        }
        return;
    }
    if (!leftHeld && !Circuit().locked) {
        editor_->Resume();
    }
    editor_->SetModifiers(event->modifiers());
    editor_->Move(p, leftHeld);
    // During a gesture the cursor is not worked out from what lies under the pointer.
    if (!editor_->InGesture()) {
        Host().SetEditCursor(editor_->CursorAt(p));
    }
}

void COutCrcCtlWin::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (running_) {
        ReleaseRunning();
    } else {
        editor_->Release(ToClient(event->position().toPoint()));
    }
}

void COutCrcCtlWin::contextMenuEvent(QContextMenuEvent* event) {
    // The right click belongs to the circuit: the page behind it shows no
    // menu of its own (a running part's viewer is all it opens).
    event->accept();
    if (const int menu = editor_->ContextMenuId()) {
        Host().ShowCircuitMenu(menu, event->globalPos());
    }
}

void COutCrcCtlWin::enterEvent(QEnterEvent* event) {
    COutControlWin::enterEvent(event);
    if (!running_ && !Circuit().locked) {
        editor_->Resume();
    }
}

void COutCrcCtlWin::leaveEvent(QEvent* event) {
    // A pressed push button does not stay pressed behind the student's back.
    if (running_ && Host().EditMode() != kModeSlider) {
        ReleasePushButton();
    }
    COutControlWin::leaveEvent(event);
}

bool COutCrcCtlWin::EditCommand(uint32_t id) {
    // Properties opens the focused part's dialog on a running circuit too.
    constexpr uint32_t kProperties = 32773;
    // Other commands, and Properties on a stopped circuit, fall through to the editor. Wires and
    // locked or bare circuits have no values to open here and answer false.
    if (id == kProperties && running_) {
        CCompCell* cell = FocusedCell();
        if (!cell || cell->IsShort() || Circuit().locked || Circuit().bare) {
            return false;
        }
        EditCellValues(*cell);
        return true;
    }
    return editor_->Command(id);
}

bool COutCrcCtlWin::HasSelection() const {
    return editor_->HasSelection();
}

bool COutCrcCtlWin::InGesture() const {
    return editor_->InGesture();
}

void COutCrcCtlWin::SettleGesture() {
    editor_->Settle();
    // Painted at once and not queued, so the screen shows the settled circuit when this returns.
    repaint();
}

void COutCrcCtlWin::resizeEvent(QResizeEvent* event) {
    COutControlWin::resizeEvent(event);
    Layout();
}

void COutCrcCtlWin::moveEvent(QMoveEvent* event) {
    COutControlWin::moveEvent(event);
    Layout();
}

// ---- Drawing ----

const std::vector<QImage>& COutCrcCtlWin::ArrowBitmaps(double devicePixelRatio) {
    // Loaded once for each pixel ratio and kept. The returned reference stays good when a further
    // ratio is added, and the order of the numbers matters, since DrawDirectionArrow picks from
    // the list by position.
    static std::map<double, std::vector<QImage>> cache;
    auto& images = cache[devicePixelRatio];
    if (images.empty()) {
        for (unsigned number : {145u, 146u, 144u, 147u, 7025u, 7026u, 7028u, 7027u}) {
            images.push_back(voltaria::res::LoadProgramPicture(number, devicePixelRatio));
        }
    }
    return images;
}

void COutCrcCtlWin::RepaintCell(const CCompCell& cell) {
    // Two pixels are added all round, the same margin DrawCells uses to decide whether a cell is
    // touched. A cell at x = 100 with a scroll of 30 is repainted from client x = 68, and the cut
    // to the cell area spares the caption.
    const QRect r = ToQRect(Grown(cell.draw.cellRect, 2)).translated(-scroll_);
    update(ToWidget(r).intersected(ToWidget(CellArea())));
}

void COutCrcCtlWin::RepaintPart(const QRect* area, bool) {
    if (area) {
        repaint(ToWidget(*area));
    } else {
        repaint();
    }
}

void COutCrcCtlWin::ClearSelection() {
    if (focused_ || FocusedCell()) {
        FocusComponent(nullptr);
    }
    if (voltaria::circuit::CEditState* edit = Host().EditState()) {
        // The host's edit state may hold the selection of another circuit, which must survive this
        // call.
        if (edit->SelectionNetwork() == &Network()) {
            edit->ClearSelection();
        }
        if (edit->mode == voltaria::circuit::kModeFocus ||
            edit->mode == voltaria::circuit::kModeGroup) {
            edit->mode = voltaria::circuit::kModeSelect;
        }
    }
    update();
}

void COutCrcCtlWin::Refresh() {
    update();
}

void COutCrcCtlWin::DrawCaption(QPainter& dc) {
    if (caption_.isNull()) {
        return;
    }
    const bool focused = Host().FocusedControl() == this;
    // Running wins over focus, so a running circuit keeps its colours whether or not it is the
    // focused control.
    const QColor back = running_ ? kRunningCaption : (focused ? kActiveCaption : kInactiveCaption);
    const QColor text =
        running_ ? kRunningCaptionText : (focused ? kActiveCaptionText : kInactiveCaptionText);
    dc.fillRect(caption_, back);
    // The title ends at the first thing on its right. In a caption 400 wide without a stopwatch it
    // has columns 0 to 373, and longer texts are shortened to 370 pixels.
    const int right = stopwatch_ ? watchRect_.left() : runRect_.left();
    QRect titleRect(QPoint(caption_.left(), caption_.top()), QPoint(right - 1, caption_.bottom()));
    if (Circuit().locked) {
        const QImage lock = voltaria::res::LoadProgramPicture(161, PictureRatio(dc));
        if (!lock.isNull()) {
            const QRect at(caption_.left() + 2, caption_.center().y() - 8, 16, 16);
            dc.drawImage(QRectF(at), lock);
        }
    }
    dc.setFont(voltaria::lessonwnd::CaptionFont());
    dc.setPen(text);
    const QString title = voltaria::platform::DecodeCp1252(Circuit().Caption());
    const QFontMetrics metrics(dc.font());
    dc.drawText(titleRect, Qt::AlignCenter | Qt::TextSingleLine,
                metrics.elidedText(title, Qt::ElideRight, std::max(0, titleRect.width() - 4)));
}

void COutCrcCtlWin::DrawCells(QPainter& dc, const QRect& area) {
    CElnNetwork& net = Network();
    const QFont& font = *CellFont(Host().App());
    dc.save();
    dc.translate(-scroll_);
    // The painter is shifted by -scroll_, so the area to fill moves the other way to compare with
    // the cells' own coordinates.
    const QRect visible = area.translated(scroll_);
    for (int i = 0; i < net.circuit.GetSize(); ++i) {
        CCompCell* cell = net.circuit.CellAt(i);
        if (!cell || !ToQRect(Grown(cell->draw.cellRect, 2)).intersects(visible) ||
            editor_->IsHidden(*cell)) {
            continue;
        }
        // Saved for each cell, so a pen or font that a model leaves set does not carry over to the
        // next one.
        dc.save();
        cell->MExUpdateOneCell(&dc, &font, &net.anlz);
        dc.restore();
    }
    // Arrows, figures and nodes are drawn after the loop over the cells, in this order, so that no
    // neighbouring cell paints over them.
    if (running_ && (Document().displayFlags & kShowCurrentArrows)) {
        const auto& arrows = ArrowBitmaps(PictureRatio(dc));
        const int row = Host().BlinkPhase() ? 1 : 0;
        for (int i = 0; i < net.circuit.GetSize(); ++i) {
            const CCompCell* cell = net.circuit.CellAt(i);
            if (!cell || cell->IsShort() || cell->IsGround()) {
                continue;
            }
            // The current is complex and its magnitude counts: 3e-7 and 4e-7 give 5e-7, which is
            // too small for an arrow.
            if (std::hypot(cell->current.re, cell->current.im) > kArrowCurrent) {
                cell->DrawDirectionArrow(&dc, arrows, row);
            }
        }
    }
    DrawFigures(dc, visible);
    if (running_ && (Document().displayFlags & kShowNodes)) {
        for (int i = 0; i < net.nodes.GetSize(); ++i) {
            if (auto* node = dynamic_cast<CCircNode*>(net.nodes.GetAt(i))) {
                node->Draw(&dc, &font);
            }
        }
    }
    dc.restore();
}

// The values and readings the circuit's properties ask for, beside each
// part's name (or its picture when the name is hidden).
void COutCrcCtlWin::DrawFigures(QPainter& dc, const QRect& visible) {
    const std::vector<vl::CellFigure> figures = vl::CircuitFigures(Circuit(), running_);
    if (figures.empty()) {
        return;
    }
    dc.save();
    dc.setFont(*CellFont(Host().App()));
    const QFontMetrics metrics(dc.font());
    for (const vl::CellFigure& figure : figures) {
        if (editor_->IsHidden(*figure.cell)) {
            continue;
        }
        const _str_DRAWCOMP& d = figure.cell->draw;
        // A hidden name shows as a label rectangle without width, and the picture takes its place.
        const bool named = d.labelRect.right > d.labelRect.left;
        const VRect& beside = named ? d.labelRect : d.bmpRect;
        // Centred on the height of the name: a label ending at 80, from 20 to 34, with a font 16
        // high, puts the figure at x = 82 and y = 27 - 8 = 19.
        const QRect at(QPoint(beside.right + 2, (beside.top + beside.bottom) / 2 - metrics.height() / 2),
                       QSize(metrics.horizontalAdvance(figure.text) + 2, metrics.height()));
        if (!at.intersects(visible)) {
            continue;
        }
        const bool meter = figure.cell->modelId == voltmdls::kModelVoltmeter ||
                           figure.cell->modelId == voltmdls::kModelAmmeter;
        dc.setPen(meter ? kReadingColour : kValueColour);
        dc.drawText(at, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, figure.text);
    }
    dc.restore();
}

QPixmap COutCrcCtlWin::MakeSavedBackground() {
    // A saver_, when set, takes the place of the usual way of making the background.
    return saver_ ? saver_(*this) : SavedBackground();
}

QPixmap COutCrcCtlWin::SavedBackground() {
    const double ratio = devicePixelRatioF();
    const QRect client = ClientRect();
    // The pixmap is made in device pixels and told its ratio afterwards, so painting stays in
    // client units: 300 by 200 at a ratio of 1.5 gives 450 by 300 pixels.
    QPixmap background(client.size() * ratio);
    // A window without any client area ends up here, and the caller receives the null pixmap.
    if (background.isNull()) {
        return background;
    }
    background.setDevicePixelRatio(ratio);
    background.fill(kPage);
    QPainter dc(&background);
    DrawCells(dc, CellArea());
    return background;
}

void COutCrcCtlWin::DrawCellList(QPainter& dc, const std::vector<CCompCell*>& cells) {
    CElnNetwork& net = Network();
    const QFont& font = *CellFont(Host().App());
    // No scrolling or clipping is applied here; the caller's painter must already be in circuit
    // coordinates.
    for (CCompCell* cell : cells) {
        dc.save();
        cell->MExUpdateOneCell(&dc, &font, &net.anlz);
        dc.restore();
    }
}

void COutCrcCtlWin::Draw(QPainter& dc) {
    dc.save();
    dc.fillRect(rect(), kPage);
    // The raised edge of a dialog-like frame.
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    dc.setPen(QColor(0xC0, 0xC0, 0xC0));
    dc.drawLine(outer.topLeft(), outer.topRight());
    dc.drawLine(outer.topLeft(), outer.bottomLeft());
    dc.setPen(QColor(0x40, 0x40, 0x40));
    dc.drawLine(outer.bottomLeft(), outer.bottomRight());
    dc.drawLine(outer.topRight(), outer.bottomRight());
    dc.setPen(Qt::white);
    dc.drawLine(inner.topLeft(), inner.topRight());
    dc.drawLine(inner.topLeft(), inner.bottomLeft());
    dc.setPen(QColor(0x80, 0x80, 0x80));
    dc.drawLine(inner.bottomLeft(), inner.bottomRight());
    dc.drawLine(inner.topRight(), inner.bottomRight());

    // From here to the restore everything is in client coordinates, which CellArea and caption_
    // are given in.
    dc.translate(kEdge, kEdge);
    const QRect cells = CellArea();
    // Within any clip the painter has (a printed page cuts at its frame).
    dc.save();
    dc.setClipRect(cells, Qt::IntersectClip);
    if (editor_->Outline().Active()) {
        // While something is dragged the page under it comes from the
        // background saved when the drag began.
        editor_->Outline().Paint(dc, cells, scroll_, *CellFont(Host().App()), &Network().anlz);
    } else {
        DrawCells(dc, cells);
        editor_->PaintSelection(dc);
    }
    dc.restore();
    // Drawn once the clip is lifted, since the caption lies outside the cell area and would be cut
    // away.
    DrawCaption(dc);
    dc.restore();
    // Each painting of the circuit brings its open viewers up to date, so Start, Stop and Resolve
    // need no more than update() to reach them.
    RefreshViewers();
}
