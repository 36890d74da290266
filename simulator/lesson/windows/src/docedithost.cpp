#include "voltaria/lessonwnd/docedithost.h"

#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/compviewer.h"

#include <QApplication>

void CDocEditHost::RecordUndo(int kind, bool keepFocus) {
    doc_.PushUndo(kind, keepFocus);
}

void CDocEditHost::MarkModified() {
    doc_.modified = true;
}

void CDocEditHost::Beep() {
    QApplication::beep();
}

void CDocEditHost::CircuitChanged(CElnNetwork& network) {
    if (onCircuitChanged) {
        onCircuitChanged(network);
    }
}

void CDocEditHost::CloseViewer(CCompCell& cell) {
    voltaria::lessonwnd::CloseViewerOf(doc_, cell);
}

uint64_t CDocEditHost::LessonKey() const {
    // An undo reads the lesson back into the same document object: the key
    // stays, as the clipboard's source needs.
    return reinterpret_cast<uintptr_t>(&doc_);
}

bool CDocEditHost::HasCircuit(std::string_view name) const {
    return doc_.FindCircuit(name) != nullptr;
}
