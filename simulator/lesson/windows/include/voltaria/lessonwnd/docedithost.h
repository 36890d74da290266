// The document's side of an edit: undo snapshots, the modified mark and the
// beep. The main frame, the headless page and the value dialogs use it.
#pragma once

#include "voltaria/circuit/editstate.h"

class CVL32EDoc;

class CDocEditHost : public voltaria::circuit::CEditHost {
public:
    explicit CDocEditHost(CVL32EDoc& doc) : doc_(doc) {}

    void RecordUndo(int kind, bool keepFocus) override;
    void MarkModified() override;
    void Beep() override;
    uint64_t LessonKey() const override;
    bool HasCircuit(std::string_view name) const override;

    CVL32EDoc& Document() const { return doc_; }

private:
    CVL32EDoc& doc_;
};
