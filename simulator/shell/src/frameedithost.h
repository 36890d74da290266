// The document and frame side of the edits the circuit windows make: undo
// snapshots of the shown lesson, its modified mark, the beep and the
// floating bars.
#pragma once

#include "voltaria/circuit/editstate.h"

class CMainFrame;

class CFrameEditHost : public voltaria::circuit::CEditHost {
public:
    explicit CFrameEditHost(CMainFrame& frame) : frame_(frame) {}

    void RecordUndo(int kind, bool keepFocus) override;
    void MarkModified() override;
    void Beep() override;
    void ShowFloatingBars(bool show) override;
    uint64_t LessonKey() const override;
    bool HasCircuit(std::string_view name) const override;

private:
    CMainFrame& frame_;
};
