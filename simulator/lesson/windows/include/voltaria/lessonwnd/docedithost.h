// The document's side of an edit for hosts without a frame (the headless
// page, the value dialogs, the tests): undo snapshots, the modified mark,
// the beep, closing the viewer of a component about to be deleted, and what
// a change to a running circuit asks of its window.
#pragma once

#include "voltaria/circuit/editstate.h"

#include <functional>

class CVL32EDoc;

class CDocEditHost : public voltaria::circuit::CEditHost {
public:
    explicit CDocEditHost(CVL32EDoc& doc) : doc_(doc) {}

    void RecordUndo(int kind, bool keepFocus) override;
    void MarkModified() override;
    void Beep() override;
    // Runs `onCircuitChanged` when set.
    void CircuitChanged(CElnNetwork& network) override;
    // Closes the viewer window of the cell, wherever the page shows it.
    void CloseViewer(CCompCell& cell) override;
    uint64_t LessonKey() const override;
    bool HasCircuit(std::string_view name) const override;

    CVL32EDoc& Document() const { return doc_; }

    std::function<void(CElnNetwork&)> onCircuitChanged;

private:
    CVL32EDoc& doc_;
};
