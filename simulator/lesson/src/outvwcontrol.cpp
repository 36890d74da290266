/*
 * Implements the base of the page's controls and the container that owns them. The container keeps
 * two lists: controls_ owns the controls in page order, and solver_ points at the circuits, tables
 * and graphs among them in the order they were added. Adding, removing and clearing must keep both
 * in step. Rescaling runs through the container, which scales the controls against the old design
 * width before it stores the new one.
 */
#include "voltaria/lesson/outvwcontrol.h"

#include "binio.h"
#include "voltaria/circuit/globalids.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/grphctl.h"
#include "voltaria/lesson/tblctl.h"
#include "voltaria/lesson/vl32edoc.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <limits>

VOLT_IMPLEMENT_DYNAMIC(COUT_VW_Control, CObject)

namespace voltaria::lesson {

// Equal or zero widths leave the value alone. From 800 to 640 the divisor is 1.25, so 17 gives
// 13.6 and becomes 14. The half-up step acts on positive fractions; -17 gives -13.6 and is cut to
// -13.
int32_t ScaleCoordinate(int32_t v, int fromWidth, int toWidth) {
    if (fromWidth == toWidth || fromWidth == 0 || toWidth == 0) {
        return v;
    }
    const double quotient = static_cast<double>(v) / (static_cast<double>(fromWidth) / toWidth);
    double whole = std::trunc(quotient);
    if (quotient - whole >= 0.5) {
        whole += 1.0;
    }
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // The clamp must come before the cast, since converting a double outside the int32_t range is
    // undefined.
    return static_cast<int32_t>(std::clamp(whole, lo, hi));
}

} // namespace voltaria::lesson

COUT_VW_Control::COUT_VW_Control(int32_t kind_, CVL32EDoc* doc_)
    : kind(kind_),
      globalId(static_cast<int32_t>(voltaria::circuit::AppGlobalIds().GetGlobalID())),
      doc(doc_) {}

// Delegates to the other constructor, so a control made from a record gets a new global id.
// Buttons take their own pair of style fields, other kinds the shared one.
COUT_VW_Control::COUT_VW_Control(const ControlRecord& record, CVL32EDoc* doc_)
    : COUT_VW_Control(record.kind, doc_) {
    SetName(record.name);
    rect = record.rect;
    if (kind == kKindButton) {
        buttonStyle = record.buttonStyle;
        buttonExStyle = record.buttonExStyle;
    } else {
        style = record.style;
    }
}

COUT_VW_Control::~COUT_VW_Control() {
    ++voltaria::circuit::AppGlobalIds().destroyedCount;
}

void COUT_VW_Control::SetName(std::string_view name) {
    // Longer names are cut without notice, so two names that differ only past the limit become
    // equal, and a lookup by the uncut name does not match.
    name_.assign(name.substr(0, kControlNameMax));
}

// A control without data of its own reports the current position and a length of 0. Overrides must
// set start before writing and return the number of bytes, or -1 when a write fails, as the table
// does.
qint64 COUT_VW_Control::WriteDataBlock(QIODevice& file, qint64& start) const {
    start = file.pos();
    return 0;
}

qint64 COUT_VW_Control::ReadDataBlock(const voltaria::lesson::detail::Input&, QIODevice&,
                                      qint64) {
    return 0;
}

void COUT_VW_Control::Rescale(int newWidth, int) {
    if (!doc) {
        return;
    }
    // Reads the document's width at the time of the call, so it must still be the old one.
    // Vertical coordinates use the width ratio too, which keeps the control's proportions.
    const int from = doc->design.width;
    using voltaria::lesson::ScaleCoordinate;
    rect.left = ScaleCoordinate(rect.left, from, newWidth);
    rect.top = ScaleCoordinate(rect.top, from, newWidth);
    rect.right = ScaleCoordinate(rect.right, from, newWidth);
    rect.bottom = ScaleCoordinate(rect.bottom, from, newWidth);
}

ControlRecord COUT_VW_Control::MakeRecord() const {
    ControlRecord record;
    record.kind = kind;
    record.name = name_;
    record.rect = rect;
    record.style = style;
    if (kind == kKindButton) {
        record.buttonStyle = buttonStyle;
        record.buttonExStyle = buttonExStyle;
    }
    return record;
}

// Container

const std::array<COutVwProfile::KindName, 6> COutVwProfile::kKindNames{{
    {kKindText, "Text"},
    {kKindCircuit, "Circuit"},
    {kKindTable, "Table"},
    {kKindButton, "Button"},
    {kKindGraph, "Graph"},
    {kKindPicture, "Picture"},
}};

const char* COutVwProfile::NameOfKind(int32_t kind) {
    for (const KindName& entry : kKindNames) {
        if (entry.kind == kind) {
            return entry.name;
        }
    }
    return nullptr;
}

COutVwProfile::COutVwProfile(CVL32EDoc* doc) : doc_(doc) {}

COutVwProfile::~COutVwProfile() {
    Clear();
}

void COutVwProfile::Clear() {
    // These are plain pointers into controls_, so they go before the controls they point at are
    // destroyed.
    solver_.clear();
    // Tables point at circuits: drop the page's profiles from the back.
    while (!controls_.empty()) {
        controls_.pop_back();
    }
}

namespace {
bool ReadsSolver(int32_t kind) {
    return kind == kKindCircuit || kind == kKindTable || kind == kKindGraph;
}
} // namespace

// Takes ownership; the control must not be null, as its kind is read. The returned pointer stays
// valid until Remove or Clear, because growing the list moves the owning pointers and not the
// controls.
COUT_VW_Control* COutVwProfile::Add(std::unique_ptr<COUT_VW_Control> control) {
    COUT_VW_Control* raw = control.get();
    controls_.push_back(std::move(control));
    if (ReadsSolver(raw->kind)) {
        solver_.push_back(raw);
    }
    return raw;
}

// Hands ownership back to the caller, or returns null if the control is not on the page. The
// control is still alive while the tables that read it are detached.
std::unique_ptr<COUT_VW_Control> COutVwProfile::Remove(const COUT_VW_Control* control) {
    std::erase(solver_, control);
    for (auto it = controls_.begin(); it != controls_.end(); ++it) {
        if (it->get() == control) {
            std::unique_ptr<COUT_VW_Control> taken = std::move(*it);
            controls_.erase(it);
            // A table reading a circuit that leaves the page loses its source.
            for (const auto& other : controls_) {
                if (auto* table = dynamic_cast<COUT_VW_TblCtl*>(other.get());
                    table && table->source == taken.get()) {
                    table->source = nullptr;
                    table->rows.clear();
                }
            }
            return taken;
        }
    }
    return nullptr;
}

void COutVwProfile::MoveKindToFront(int32_t kind) {
    // Stable, so the order inside both groups is kept. solver_ is not reordered, so FindByName
    // still prefers the same control among equal names.
    std::stable_partition(controls_.begin(), controls_.end(),
                          [kind](const auto& c) { return c->kind == kind; });
}

int COutVwProfile::IndexOf(const COUT_VW_Control* control) const {
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i].get() == control) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<COUT_VW_Control*> COutVwProfile::Controls() const {
    std::vector<COUT_VW_Control*> list;
    for (const auto& c : controls_) {
        list.push_back(c.get());
    }
    return list;
}

// Searches circuits, tables and graphs, so the name of a text, button or picture is not found.
// With duplicate names the control added first wins.
COUT_VW_Control* COutVwProfile::FindByName(std::string_view name) const {
    for (COUT_VW_Control* control : solver_) {
        if (control->Name() == name) {
            return control;
        }
    }
    return nullptr;
}

COUT_VW_Control* COutVwProfile::FindById(int32_t globalId) const {
    for (const auto& c : controls_) {
        if (c->globalId == globalId) {
            return c.get();
        }
    }
    return nullptr;
}

// Tables are matched by their source pointer, graphs by the circuit id in their variables. The
// result follows the order of adding, whereas GraphsTimedBy follows page order.
std::vector<COUT_VW_Control*> COutVwProfile::RelatedControls(const COUT_VW_CrcCtl& circuit) const {
    std::vector<COUT_VW_Control*> related;
    for (COUT_VW_Control* control : solver_) {
        if (auto* table = dynamic_cast<COUT_VW_TblCtl*>(control)) {
            if (table->source == &circuit) {
                related.push_back(control);
            }
        } else if (auto* graph = dynamic_cast<COUT_VW_GrphCtl*>(control)) {
            if (graph->RelatesTo(circuit.globalId)) {
                related.push_back(control);
            }
        }
    }
    return related;
}

std::vector<COUT_VW_GrphCtl*> COutVwProfile::GraphsTimedBy(int32_t circuitId) const {
    std::vector<COUT_VW_GrphCtl*> graphs;
    for (const auto& c : controls_) {
        if (auto* graph = dynamic_cast<COUT_VW_GrphCtl*>(c.get()); graph && graph->SweptBy(circuitId)) {
            graphs.push_back(graph);
        }
    }
    return graphs;
}

void COutVwProfile::RescaleAll(int newWidth, int newHeight) {
    // Kept aside for the scroll position. The controls read the old width from the document
    // themselves, so the new design size may be stored only after the loop.
    const int from = doc_->design.width;
    for (const auto& c : controls_) {
        c->Rescale(newWidth, newHeight);
    }
    // "No scroll position" stays what it is.
    if (!(doc_->scroll.x == -1 && doc_->scroll.y == 0)) {
        doc_->scroll.x = voltaria::lesson::ScaleCoordinate(doc_->scroll.x, from, newWidth);
        doc_->scroll.y = voltaria::lesson::ScaleCoordinate(doc_->scroll.y, from, newWidth);
    }
    doc_->design = voltaria::platform::ScreenSize{newWidth, newHeight};
    KeepInsidePage();
}

// Returns true when the controls were moved; resetting the scroll position alone still returns
// false.
bool COutVwProfile::KeepInsidePage() {
    const int pageW = doc_->PageWidth();
    const int pageH = doc_->PageHeight();
    VPoint& s = doc_->scroll;
    if (s.x < 0 || s.x >= pageW || s.y < 0 || s.y >= pageH) {
        s = VPoint{-1, 0};
    }
    if (controls_.empty()) {
        return false;
    }
    // 64 bits keep the sums below from overflowing at extreme coordinates.
    int64_t right = std::numeric_limits<int32_t>::min();
    for (const auto& c : controls_) {
        right = std::max<int64_t>(right, c->rect.right);
    }
    // Aims for a gap of 15 to the right edge. On a page 800 wide, a rightmost edge at 850 gives a
    // shift of 65 and lands at 785; an edge already at 785 gives 0 and nothing moves.
    const int64_t shift = right - pageW + 15;
    if (shift <= 0) {
        return false;
    }
    // The whole page shifts together, so distances between controls are kept, though those near
    // the left may end up at negative coordinates.
    for (const auto& c : controls_) {
        c->rect.left = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, c->rect.left - shift));
        c->rect.right = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, c->rect.right - shift));
    }
    doc_->modified = true;
    return true;
}
