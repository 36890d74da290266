/*
 * Holds one circuit component: its model binding, raw model data block, drawing record, name,
 * solved values and viewer entries. A model id is resolved to a library index first; that index
 * sizes the data block and is passed to the model library by the thin wrappers at the end. The
 * cell owns its block and takes a fresh cell id on construction, copies included. Because the
 * drawing record's label refers to the cell's own name, code that replaces either one ends with
 * SyncLabel.
 */
#include "voltaria/circuit/compcell.h"

#include "voltaria/circuit/circuitstrings.h"
#include "voltaria/circuit/compositename.h"
#include "voltaria/circuit/elnarray.h"
#include "voltaria/circuit/globalids.h"
#include "voltaria/platform/messages.h"
#include "voltmdls/mex.h"

#include <algorithm>
#include <cstring>
#include <new>

VOLT_IMPLEMENT_DYNCREATE(CCompCell, CObject)

namespace {

// The most context ids a viewer lists.
constexpr int kMaxContextIds = 30;

} // namespace

void CCompCell::InitFields() {
    sign = 1;
    normDepth = 0;
    voltage = CCmplx();
    current = CCmplx();
    admittance = CCmplx();
    draw = _str_DRAWCOMP{};
    // A first x of kIntMax marks a cell with no connection points yet; IsSelfShorted stops
    // counting at that value.
    draw.points[0].x = kIntMax;
    SyncLabel();
}

CCompCell::CCompCell() : CCompCell(kModelShort) {}

CCompCell::CCompCell(uint32_t id) {
    InitFields();
    // The id is taken before anything is allocated, so that running out of
    // ids leaves nothing behind.
    draw.cellId = static_cast<int32_t>(voltaria::circuit::AppGlobalIds().GetGlobalID());
    BindModel(id);
}

// Leaves the block zeroed and the context list empty, for a caller such as ReadCells that fills
// both itself. Such a caller must test data for null, since a failed allocation is reported only
// by a message.
CCompCell::CCompCell(uint32_t id, Unfilled) {
    InitFields();
    draw.cellId = static_cast<int32_t>(voltaria::circuit::AppGlobalIds().GetGlobalID());
    if (!AllocateModelData(id)) {
        return;
    }
    viewerOpen = 0;
    viewerX = -999;
    viewerY = -999;
}

CCompCell::CCompCell(const CCompCell& other) : CCompCellCore(), CObject(other) {
    InitFields();
    const int32_t id = static_cast<int32_t>(voltaria::circuit::AppGlobalIds().GetGlobalID());
    // The model as BindModel binds it, without the work a copy overwrites at
    // once (the model's default data and the context list): the analysis
    // copies every cell several times a run.
    int index = MExGetModelIDX(other.modelId);
    if (index == -1) {
        index = MExGetModelIDX(kModelShort);
        modelId = kModelShort;
    } else {
        modelId = other.modelId;
    }
    modelIdx = index;
    // The data block bytes; a merged cell may carry a block larger than its
    // pseudo model's, which the copy keeps whole. Where the other block does
    // not reach, the model's defaults stand.
    const unsigned modelSize = MExGetMdlDataSize(index);
    const bool copied = other.data && other.dataSize_ > 0;
    // The larger size wins. With a model size of 80, a source block of 120 gives 120 bytes, all
    // copied; a source block of 40 gives 80, where bytes 40 to 79 keep the model's defaults.
    const unsigned size = copied ? std::max(other.dataSize_, modelSize) : modelSize;
    data = new (std::nothrow) unsigned char[size]();
    if (!data) {
        voltaria::platform::ShowMessage("Can't allocate data for Cell !");
    } else {
        dataSize_ = size;
        // Defaults go in before the memcpy; the other way round they would overwrite the copied
        // values.
        if (!copied || other.dataSize_ < modelSize) {
            MExResetData(index, this);
        }
        if (copied) {
            std::memcpy(data, other.data, other.dataSize_);
        }
    }
    voltage = other.voltage;
    current = other.current;
    admittance = other.admittance;
    sign = other.sign;
    // Everything of the drawing record from the orientation on; the cell id
    // is the copy's own and the label points at the copy's own name.
    draw = other.draw;
    draw.cellId = id;
    name_ = other.name_;
    SyncLabel();
    if (HasNoViewer(modelId)) {
        viewerOpen = 0;
        viewerX = -999;
        viewerY = -999;
        contextEntries.clear();
    } else {
        viewerOpen = other.viewerOpen;
        viewerX = other.viewerX;
        viewerY = other.viewerY;
        viewerCaption = other.viewerCaption;
        contextEntries = other.contextEntries;
    }
}

CCompCell::~CCompCell() {
    FreeData();
    ++voltaria::circuit::AppGlobalIds().destroyedCount;
}

// Leaves null and size 0 behind, so it can be called again and a failed allocation afterwards
// leaves a consistent empty cell.
void CCompCell::FreeData() {
    delete[] data;
    data = nullptr;
    dataSize_ = 0;
}

bool CCompCell::HasNoViewer(uint32_t id) {
    return id == kModelShort || id == kModelGround || id == kModelPseudoImpedance;
}

// An unknown id is bound as kModelShort, so modelId may differ from the id asked for. On failure
// the model fields are already set, but data is null and the size 0.
bool CCompCell::AllocateModelData(uint32_t id) {
    int index = MExGetModelIDX(id);
    if (index == -1) {
        id = kModelShort;
        index = MExGetModelIDX(kModelShort);
    }
    modelId = id;
    modelIdx = index;

    FreeData();
    const unsigned size = MExGetMdlDataSize(index);
    data = new (std::nothrow) unsigned char[size]();
    if (!data) {
        voltaria::platform::ShowMessage("Can't allocate data for Cell !");
        return false;
    }
    dataSize_ = size;
    return true;
}

int CCompCell::BindModel(uint32_t id, int width, int decimals) {
    if (!AllocateModelData(id)) {
        return 0;
    }
    // The model may have fallen back to kModelShort, and the viewer test below must see the model
    // really bound.
    id = modelId;
    MExResetData(modelIdx, this);

    viewerOpen = 0;
    viewerX = -999;
    viewerY = -999;
    contextEntries.clear();
    if (HasNoViewer(id)) {
        return 1;
    }

    unsigned ids[kMaxContextIds] = {};
    // Passed by address with the array's capacity and then clamped, so that the loop cannot index
    // outside ids whatever count comes back.
    int count = kMaxContextIds;
    MExCxtGetArray(this, ids, &count, 1);
    count = std::clamp(count, 0, kMaxContextIds);
    for (int i = 0; i < count; ++i) {
        CContextEntry entry;
        entry.contextId = ids[i];
        entry.width = width;
        entry.decimals = decimals;
        char text[256] = {};
        MExCxtGetIDStr(ids[i], text);
        text[sizeof text - 1] = '\0';
        entry.idText = text;
        char units[256] = {};
        MExCxtGetUnits(-1, ids[i], units);
        units[sizeof units - 1] = '\0';
        const std::string_view list(units);
        // Keeps the first unit of a comma-separated list: "V,mV" gives "V". Without a comma, find
        // returns npos and the whole text is taken.
        entry.unit = std::string(list.substr(0, list.find(',')));
        contextEntries.push_back(std::move(entry));
    }
    return 1;
}

// Switches the model without applying its defaults. The block never shrinks: going from 40 bytes
// to a model of 64 keeps the 40 and adds 24 zero bytes, while a model of 16 leaves the block as it
// is. An unknown id changes nothing.
void CCompCell::ChangeModelKeepData(uint32_t id) {
    const int index = MExGetModelIDX(id);
    if (index < 0) {
        return;
    }
    modelId = id;
    modelIdx = index;
    const unsigned size = MExGetMdlDataSize(index);
    if (size > dataSize_ || !data) {
        auto* block = new (std::nothrow) unsigned char[std::max(size, dataSize_)]();
        if (!block) {
            voltaria::platform::ShowMessage("Can't allocate data for Cell !");
            return;
        }
        if (data) {
            std::memcpy(block, data, dataSize_);
        }
        delete[] data;
        data = block;
        dataSize_ = std::max(size, dataSize_);
    }
}

void CCompCell::SetName(std::string_view name) {
    name_.assign(name);
    SyncLabel();
}

// Each clash restarts the scan, because the new candidate may equal a name already passed. With
// "R" and "R1" in the circuit, base "R" becomes "R1", then "R2". If this cell is itself in the
// list, its present name counts as taken too.
std::string CCompCell::MakeUniqueName(const CElnArray& circuit, bool fromCurrentName) {
    const std::string base = fromCurrentName ? name_ : std::string(MExGetLabel(modelIdx));
    std::string candidate = base;
    int n = 1;
    for (int i = 0; i < circuit.GetSize(); ++i) {
        const CCompCell* cell = circuit.CellAt(i);
        if (cell && cell->name_ == candidate) {
            candidate = base + std::to_string(n++);
            i = -1; // compare again from the first cell
        }
    }
    SetName(candidate);
    viewerCaption.clear();
    return candidate;
}

std::string CCompCell::DisplayName(int visibleCircuitControls, std::string_view controlCaption,
                                   std::string_view controlName) const {
    std::string text = name_;
    // The control is named only when several are visible; its caption is preferred, and its name
    // stands in for an empty one.
    if (visibleCircuitControls > 1) {
        text += voltaria::circuit::CircuitString(voltaria::circuit::kStrIn);
        text += controlCaption.empty() ? controlName : controlCaption;
    }
    return text;
}

unsigned CCompCell::OnePortType() const {
    return MExGetOnePortType(modelIdx);
}

int CCompCell::ConnectionPointCount() const {
    // The const_cast is needed because the library call takes a non-const cell. The clamp keeps
    // the result within the five points that IsSelfShorted also assumes at most.
    const int count = MExGetModelParam(modelIdx, 10703, const_cast<CCompCell*>(this), nullptr);
    return std::clamp(count, 0, 5);
}

// True when two used points coincide, as the first and third of (10,20), (30,20), (10,20). A short
// has two ends, so later points are ignored for it. Fewer than two used points give false.
// ReadCells drops shorts for which this holds.
bool CCompCell::IsSelfShorted() const {
    const int k = IsShort() ? 2 : 5;
    int used = 0;
    while (used < k && draw.points[used].x != kIntMax) {
        ++used;
    }
    for (int i = 0; i < used; ++i) {
        for (int j = i + 1; j < used; ++j) {
            if (draw.points[i].x == draw.points[j].x && draw.points[i].y == draw.points[j].y) {
                return true;
            }
        }
    }
    return false;
}

bool CCompCell::IsComposite() const {
    return voltaria::circuit::IsCompositeName(name_);
}

// The leading :: in these wrappers selects the library function; without it, lookup would stop at
// the member of the same name.
void CCompCell::MExNormalData() {
    ::MExNormalData(modelIdx, this);
}

void CCompCell::MExUnNormalData() {
    ::MExUnNormalData(modelIdx, this);
}

int CCompCell::MExCheckData() {
    return ::MExCheckData(modelIdx, this);
}

int CCompCell::MExHaveProperty(unsigned property) {
    return ::MExHaveProperty(modelIdx, property);
}

CCmplx CCompCell::MExGetCompValue(unsigned valueId, _strAnlZ* anlz) {
    return ::MExGetCompValue(modelIdx, valueId, this, anlz);
}

void CCompCell::MExSetCompValue(unsigned valueId, CCmplx value, _strAnlZ* anlz) {
    ::MExSetCompValue(modelIdx, valueId, value, this, anlz);
}

void CCompCell::MExSetDrawStruct(QWidget* window, VSize size, const QFont* font, VPoint p,
                                 CompSet mode) {
    ::MExSetDrawStruct(modelIdx, window, font, &draw, size, p, mode);
    // The library has just been given the drawing record to write to, so the label is tied to this
    // cell's name again.
    SyncLabel();
}

void CCompCell::MExUpdateOneCell(QPainter* dc, const QFont* font, _strAnlZ* anlz) {
    ::MExUpdateOneCell(modelIdx, &draw, dc, font, anlz, this);
}

void CCompCell::MExSetResistorView(int stateWord, QWidget* window, VSize size, const QFont* font,
                                   VPoint p, CompSet mode) {
    ::MExSetResistorView(stateWord, this, window, font, size, p, mode);
    SyncLabel();
}
