#include "voltaria/lessonwnd/docedithost.h"

#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/compviewer.h"

#include <QApplication>

namespace voltaria::lessonwnd {

void DocumentEditHost::RecordUndo(int kind, bool keepFocus) {
    doc_.PushUndo(kind, keepFocus);
}

void DocumentEditHost::MarkModified() {
    doc_.modified = true;
}

void DocumentEditHost::Beep() {
    QApplication::beep();
}

void DocumentEditHost::CircuitChanged(CElnNetwork& network) {
    if (onCircuitChanged) {
        onCircuitChanged(network);
    }
}

void DocumentEditHost::CloseViewer(CCompCell& cell) {
    CloseViewerOf(doc_, cell);
}

uint64_t DocumentEditHost::LessonKey() const {
    return reinterpret_cast<uintptr_t>(&doc_);
}

bool DocumentEditHost::HasCircuit(std::string_view name) const {
    return doc_.FindCircuit(name) != nullptr;
}

} // namespace voltaria::lessonwnd
