// A lesson with one circuit control, edited through the editing operations
// as the circuit window and the lesson tool drive them: real model layouts,
// the window's drawing font, the document's undo snapshots.
#pragma once

#include "testsupport/testenv.h"
#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/editactions.h"
#include "voltaria/circuit/editrules.h"
#include "voltaria/circuit/editstate.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/circuit/globalids.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/lessonapp.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/windowfonts.h"
#include "voltaria/platform/screen.h"

#include <gtest/gtest.h>

#include <QFont>

#include <memory>
#include <string>
#include <vector>

namespace edittest {

using namespace voltaria::circuit;

// Builds a lesson document with one circuit control named Ohm and lets tests edit its network
// without a window. The constructor adds the control and Attach points control, net and view at
// it. Place goes through the placement rules, while Put and PutWire lay cells out directly.
// Requests made by the operations reach DocHost, which logs them and pushes undo snapshots into
// the document. A document undo replaces the circuits, so Attach must run before net or control is
// used again.
inline constexpr uint32_t kResistor = 602;
inline constexpr uint32_t kBattery = 607;
inline constexpr uint32_t kAmmeter = 687;

inline VPoint P(int x, int y) {
    return VPoint{x, y};
}

// Reports a fixed screen, so layouts don't depend on the machine that runs the tests.
class TestApp : public CLessonApp {
public:
    voltaria::platform::ScreenSize CurrentScreen() const override {
        return voltaria::platform::kScreen640;
    }
};

// The document side: undo snapshots of a real document, and a record of
// what the operations asked for.
class DocHost : public CEditHost, public CElnFrame {
public:
    DocHost(CVL32EDoc& doc, CEditState& edit) : doc(doc), edit(edit) {}
    void RecordUndo(int kind, bool keepFocus) override {
        // The kind is logged besides the real snapshot, so a test can check which undo points an
        // operation asked for and still call doc.Undo().
        undoKinds.push_back(kind);
        doc.PushUndo(kind, keepFocus);
    }
    void MarkModified() override { doc.modified = true; }
    void Beep() override { ++beeps; }
    uint64_t LessonKey() const override { return lessonKey; }
    bool HasCircuit(std::string_view name) const override {
        return doc.FindCircuit(name) != nullptr;
    }
    // There is no window here: the answer is null and the size argument is left unwritten.
    QWidget* CurrentCircuitWindow(VSize*) override { return nullptr; }
    // Passes the news on to the edit state, which must not keep a selection of cells from a
    // network that is gone.
    void NetworkDestroyed(const CElnNetwork* network) override { edit.NetworkDestroyed(network); }

    CVL32EDoc& doc;
    CEditState& edit;
    std::vector<int> undoKinds;
    int beeps = 0;
    // A clipboard stamped with another key counts as coming from another lesson.
    uint64_t lessonKey = 7;
};

class EditTest : public testsupport::RecordingTest {
protected:
    EditTest() {
        SetGlobalIds(&ids);
        voltaria::platform::SetLogicalScreenSize(voltaria::platform::kScreen640);
        app.drawingFont = &font;
        auto circuit = std::make_unique<COUT_VW_CrcCtl>(&doc);
        circuit->SetName("Ohm");
        circuit->rect = VRect{10, 52, 380, 330};
        circuit->network->display = app.Display();
        // The document takes ownership here, so Attach looks the control up in the list instead of
        // keeping this pointer.
        doc.controls.Add(std::move(circuit));
        Attach();
    }
    ~EditTest() override {
        if (net) {
            // Members die in reverse order, host before doc. The network lives in the document and
            // would otherwise still point at a destroyed host.
            net->mainFrame = nullptr;
        }
        doc.ClearUndo();
        // The ids are a member of this fixture, so the global pointer must not outlive it.
        SetGlobalIds(nullptr);
    }

    // The circuit control and its network, found again after an undo.
    void Attach() {
        for (int i = 0; i < doc.controls.GetCount(); ++i) {
            if (auto* c = dynamic_cast<COUT_VW_CrcCtl*>(doc.controls.At(i))) {
                control = c;
            }
        }
        net = control->network.get();
        // A network read back by an undo is a new object, so the host and the focus have to be set
        // on it again.
        net->mainFrame = &host;
        edit.focusedNetwork = net;
        // The control's rectangle measures 370 x 278; the client area is 4 less each way. Cells
        // start at y = 23, below the top strip.
        view.client = VRect{0, 0, 366, 274};
        view.cellArea = VRect{0, 23, 366, 274};
        view.circuitName = control->Name();
        view.stopwatchShown = control->stopwatchShown != 0;
        view.presentation = control->presentation;
    }

    // Places a component through the placement rules; null when refused.
    CCompCell* Place(uint32_t model, VPoint firstTerminal, int orientation = 0) {
        edit.SetTool(model);
        // Set before the layout, which places the terminals for the orientation it finds.
        edit.TemplateCell()->draw.orientation = orientation;
        LayOutTemplateAt(*net, edit, view, firstTerminal);
        CCompCell* placed = nullptr;
        return PlaceFromTemplate(*net, edit, view, host, &placed) == EditOutcome::Done ? placed
                                                                                       : nullptr;
    }

    // A cell laid out at a point without any rule (to set up a scene).
    CCompCell* Put(uint32_t model, VPoint firstTerminal, int orientation = 0) {
        CCompCell* cell = net->NewCellOfModel(model);
        cell->draw.orientation = orientation;
        cell->draw.presentation = view.presentation;
        // Comes last, because the layout needs the orientation and presentation set above.
        cell->MExSetDrawStruct(nullptr, VSize{0, 0}, &font, firstTerminal, CompSetFirstTerminal);
        return cell;
    }
    CCompCell* PutWire(VPoint a, VPoint b) {
        CCompCell* w = net->NewCellOfModel(kModelShort);
        // One layout call for each end: the first sets the end at a, the second the end at b.
        w->MExSetDrawStruct(nullptr, VSize{0, 0}, &font, a, CompSetCentre1);
        w->MExSetDrawStruct(nullptr, VSize{0, 0}, &font, b, CompSetCentre2);
        return w;
    }

    std::vector<CCompCell*> Wires() const {
        std::vector<CCompCell*> wires;
        for (int i = 0; i < net->circuit.GetSize(); ++i) {
            CCompCell* c = net->circuit.CellAt(i);
            if (c && c->IsShort()) {
                wires.push_back(c);
            }
        }
        return wires;
    }
    // How many wire ends lie on the point.
    int WireEndsAt(VPoint p) const {
        int n = 0;
        for (const CCompCell* w : Wires()) {
            for (int e = 0; e < 2; ++e) {
                // Each match adds 1, so two wires meeting on the point give 2, and so does a
                // single wire with both ends there.
                n += w->draw.points[e].x == p.x && w->draw.points[e].y == p.y;
            }
        }
        return n;
    }

    // The order of these members matters: app points at font, doc refers to app, and host refers
    // to doc and edit, so each is built after what it uses.
    GlobalIds ids;
    QFont font = voltaria::lessonwnd::DrawingFont();
    TestApp app;
    CVL32EDoc doc{app};
    CEditState edit{4}; // 640 x 480: t = 3, u = 5
    DocHost host{doc, edit};
    // Not owned: both point into the document and go stale when an undo replaces its circuits.
    COUT_VW_CrcCtl* control = nullptr;
    CElnNetwork* net = nullptr;
    EditView view;
};

} // namespace edittest
