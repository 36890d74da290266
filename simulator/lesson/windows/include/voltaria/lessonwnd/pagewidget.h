// A lesson page without the program around it: a plain widget of the page's
// size hosting the control windows, with a host that keeps its own clock and
// ticks only when told. The lesson tool renders pages with it and the tests
// drive circuits through it.
#pragma once

#include "voltaria/lessonwnd/pagehost.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class CElnFrame;

class CPageWidget : public QWidget, public CPageHost {
    Q_OBJECT
public:
    // Builds the windows of the document's controls; the page is as large as
    // the controls reach (at least `minimum`), not the whole lesson page, and
    // never larger than the lesson page (or `minimum`).
    CPageWidget(CVL32EDoc& doc, CLessonApp& app, QSize minimum = QSize(),
                QWidget* parent = nullptr);
    ~CPageWidget() override;

    const CPageOps::Windows& Windows() const { return windows_; }
    // The first window of a kind with that profile name, or null.
    COutControlWin* FindWindow(const std::string& name) const;
    std::vector<COutCrcCtlWin*> CircuitWindows() const;

    // Starts every circuit that is not excluded (Start/stop all from a
    // stopped page).
    void StartAll();
    void StopAll();
    // Advances the page's clock by whole seconds, with a network tick of
    // every running circuit for each second.
    void AdvanceSeconds(int seconds);
    // One tick of the frame's arrows timer (run buttons, arrows, blink phase).
    void ArrowsTick();
    // One tick of the fan timer.
    void FanTick();
    // How often the bells have beeped.
    int Beeps() const { return beeps_; }
    // One tick of the bell timer: a beep when a running bell rings.
    void BellTick();
    int RunningCircuits() const { return running_; }

    // The page drawn into an image at a device pixel ratio (sharp: the
    // windows paint at that ratio).
    QImage Render(double devicePixelRatio = 1.0);

    // CPageHost.
    CLessonApp& App() override { return app_; }
    CElnFrame* Frame() override;
    void StartAnimation() override;
    void StopAnimation() override;
    int BlinkPhase() const override { return blink_; }
    void RefreshRelated(const COUT_VW_CrcCtl& circuit) override;
    void FocusControl(COutControlWin* window) override;
    COutControlWin* FocusedControl() const override { return focused_; }
    void AllRunningChanged(bool started) override;
    void PostPendingCommand() override { ++pendingPosts_; }
    int EditMode() const override { return editMode_; }
    void SetEditMode(int mode) override { editMode_ = mode; }
    COutControlWin* WindowOf(const COUT_VW_Control& profile) const override {
        return CPageOps::WindowOf(windows_, profile);
    }
    qint64 NowSeconds() const override { return now_; }
    bool RealTimers() const override { return false; }
    void Beep() override { ++beeps_; }

    int PendingPosts() const { return pendingPosts_; }

private:
    CVL32EDoc& doc_;
    CLessonApp& app_;
    std::unique_ptr<CElnFrame> frame_;
    CPageOps::Windows windows_;
    COutControlWin* focused_ = nullptr;
    int running_ = 0;
    int blink_ = 0;
    int editMode_ = 1;
    int beeps_ = 0;
    int pendingPosts_ = 0;
    qint64 now_ = 1'000'000;
};
