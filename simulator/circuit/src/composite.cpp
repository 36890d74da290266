// Composite values of merged cells, the distribution of a solved branch down
// to its components, and the per-component state rules.
#include "voltaria/circuit/compcell.h"

#include "voltaria/circuit/circbranch.h"
#include "voltaria/circuit/compositename.h"
#include "voltaria/circuit/elnnetwork.h"
#include "netutil.h"
#include "voltaria/platform/messages.h"
#include "voltmdls/mex.h"

#include "diode_block.h"
#include "loads_block.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Group results are referred to in the name text by this byte and the
// 1-based position of the temporary cell (in decimal).
constexpr char kReference = 0x18;

constexpr uint32_t kModelLamp = 622;
constexpr uint32_t kModelBell = 624;
constexpr uint32_t kModelFan = 625;
constexpr uint32_t kModelFuse = 626;
constexpr uint32_t kModelVoltmeter = 686;
constexpr double kBurnt = 1e11;
constexpr double kOpenSwitchCurrent = 1e-6;
constexpr int32_t kAlternateState = -1;

CCmplx Inverse(CCmplx z) {
    z.Invert();
    return z;
}

bool IsZero(const CCmplx& z) {
    return z.re == 0.0 && z.im == 0.0;
}

// Splits the text of a group at its operator, leaving nested groups whole.
std::vector<std::string> SplitTopLevel(std::string_view text, char op) {
    std::vector<std::string> items;
    int depth = 0;
    size_t start = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == op && depth == 0) {
            items.emplace_back(text.substr(start, k - start));
            start = k + 1;
        }
    }
    items.emplace_back(text.substr(start));
    return items;
}

template <class Block>
Block* BlockOf(CCompCell& cell) {
    if (!cell.data || cell.DataSize() < sizeof(Block)) {
        return nullptr;
    }
    return reinterpret_cast<Block*>(cell.data);
}

// Scoped normalisation of one cell.
class Normalised {
public:
    explicit Normalised(CCompCell& cell) : cell_(cell) { cell_.MExNormalData(); }
    ~Normalised() { cell_.MExUnNormalData(); }
    Normalised(const Normalised&) = delete;
    Normalised& operator=(const Normalised&) = delete;

private:
    CCompCell& cell_;
};

} // namespace

CCmplx CCompCell::CompositeValue(unsigned valueId, CElnNetwork& network,
                                 std::unique_ptr<CCompCell>* target) {
    std::string text = Name();
    std::vector<std::unique_ptr<CCompCell>> temps;
    auto cellOf = [&](const std::string& item) -> CCompCell* {
        if (!item.empty() && item[0] == kReference) {
            size_t index = 0;
            const char* first = item.data() + 1;
            const char* last = item.data() + item.size();
            const auto [end, error] = std::from_chars(first, last, index);
            if (error == std::errc() && end == last && index >= 1 && index <= temps.size()) {
                return temps[index - 1].get();
            }
        }
        return network.GetCellGlobal(item);
    };
    for (size_t open = text.rfind('('); open != std::string::npos; open = text.rfind('(')) {
        const size_t close = text.find(')', open);
        if (open == 0 || close == std::string::npos) {
            voltaria::circuit::detail::FailAttempt("CCompCell::CompositeValue - bad composite name!");
        }
        const char op = text[open - 1];
        const std::vector<std::string> items =
            SplitTopLevel(std::string_view(text).substr(open + 1, close - open - 1), op);
        CCompCell* accumulated = cellOf(items[0]);
        for (size_t k = 1; k < items.size(); ++k) {
            CCompCell* item = cellOf(items[k]);
            auto temp = std::make_unique<CCompCell>(OnePortType());
            ::MExCalcConnection(temp->modelIdx, op, temp.get(), accumulated, item, &network.anlz);
            accumulated = temp.get();
            temps.push_back(std::move(temp));
        }
        if (items.size() < 2) {
            // A group of one: its member stands for it.
            temps.push_back(std::make_unique<CCompCell>(*accumulated));
        }
        text.replace(open - 1, close - open + 2,
                     std::string(1, kReference) + std::to_string(temps.size()));
    }

    std::unique_ptr<CCompCell> plain;
    CCompCell* result = nullptr;
    if (!temps.empty()) {
        result = temps.back().get();
    } else {
        CCompCell* original = network.CircuitCell(Name());
        plain = std::make_unique<CCompCell>(original ? *original : *this);
        result = plain.get();
    }
    const CCmplx value = result->MExGetCompValue(valueId, &network.anlz);
    if (target) {
        *target = std::make_unique<CCompCell>(*result);
    }
    return value;
}

namespace {

// The value of a plain member or of a group written out as text.
CCmplx ItemValue(const std::string& item, unsigned valueId, uint32_t pseudoModel,
                 CElnNetwork& network) {
    if (item.find('(') == std::string::npos) {
        return network.GetCellGlobal(item)->MExGetCompValue(valueId, &network.anlz);
    }
    CCompCell group(pseudoModel);
    group.SetName(item);
    return group.CompositeValue(valueId, network);
}

// The EMF of a current source (or group of them) in its Thevenin form: its
// source current times its internal impedance.
CCmplx TheveninEmf(const std::string& item, CElnNetwork& network) {
    return ItemValue(item, 702, 702, network) * ItemValue(item, 700, 702, network);
}

// Passes (v, i) down a name: a plain name to its circuit cell, a group to
// each of its items. Sources of different strength share a group's result
// by their own EMF or source current: in a parallel group of voltage
// sources each member's voltage differs from the group's by the difference
// of their EMFs, in a series group of current sources each member's
// current by the difference of their source currents. In a circuit of one
// loop current sources are Thevenin sources, so a parallel group of them
// shares by the difference of their Thevenin EMFs, as voltage sources do.
int DistributeName(const std::string& name, CCmplx v, CCmplx i, unsigned role,
                   CElnNetwork& network, const CCircBranch& branch) {
    const size_t first = name.find('(');
    if (first == std::string::npos) {
        CCompCell* cell = network.CircuitCell(name);
        if (!cell) {
            voltaria::circuit::detail::FailAttempt("CElnNetwork::GetCellGlobal - Can't find cell!");
        }
        return cell->UpdateFromResult(v, i, '+', network, &branch);
    }
    const size_t last = name.rfind(')');
    if (first == 0 || last == std::string::npos || last < first) {
        voltaria::circuit::detail::FailAttempt("CCompCell::Distribute - bad composite name!");
    }
    const char op = name[first - 1];
    const bool shareByEmf = op == '|' && role == 701;
    const bool shareByThevenin = op == '|' && role == 702 && network.branches.GetSize() < 2;
    const bool shareBySource = op == '+' && role == 702;
    CCmplx groupSource;
    if (shareByEmf || shareBySource) {
        groupSource = ItemValue(name, role, role, network);
    } else if (shareByThevenin) {
        groupSource = TheveninEmf(name, network);
    }
    for (const std::string& item :
         SplitTopLevel(std::string_view(name).substr(first + 1, last - first - 1), op)) {
        CCmplx itemV = v;
        CCmplx itemI = i;
        if (shareByEmf) {
            itemV += ItemValue(item, 701, 701, network) - groupSource;
        } else if (shareByThevenin) {
            itemV += TheveninEmf(item, network) - groupSource;
        } else if (shareBySource) {
            itemI += ItemValue(item, 702, 702, network) - groupSource;
        }
        int r = 1;
        if (item.find('(') != std::string::npos) {
            const CCmplx y = Inverse(ItemValue(item, 700, kModelPseudoImpedance, network));
            if (op == '+') {
                const CCmplx groupV = IsZero(y) ? CCmplx() : itemI / y;
                r = DistributeName(item, groupV, itemI, role, network, branch);
            } else {
                r = DistributeName(item, itemV, itemV * y, role, network, branch);
            }
        } else {
            CCompCell* cell = network.CircuitCell(item);
            if (!cell) {
                voltaria::circuit::detail::FailAttempt(
                    "CElnNetwork::GetCellGlobal - Can't find cell!");
            }
            r = cell->UpdateFromResult(itemV, itemI, op, network, &branch);
        }
        if (r != 1) {
            return r;
        }
    }
    return 1;
}

} // namespace

int CCompCell::Distribute(unsigned role, const CCircBranch& branch, CElnNetwork& network) {
    if (IsZero(branch.Y)) {
        return 0;
    }
    const CCmplx q = branch.I / branch.Y;
    const bool manyBranches = network.branches.GetSize() > 1;
    // The voltage of the cell itself: its own current over its own
    // admittance. For a cell that fills its branch alone this is q.
    const CCmplx z = CompositeValue(700, network);
    const CCmplx y = Inverse(z);
    CCmplx i = branch.I;
    if (!branch.VSources.IsEmpty() || !branch.CSources.IsEmpty()) {
        if (role == 702) {
            i = manyBranches ? q * branch.YJ : branch.I;
        } else if (!branch.CSources.IsEmpty() && manyBranches) {
            i = branch.I - q * branch.YJ;
        }
    }
    // A cell without impedance carries its current without a voltage.
    const CCmplx v = IsZero(y) ? i * z : i / y;
    if (std::isnan(v.re) || std::isnan(v.im) || std::isnan(i.re) || std::isnan(i.im)) {
        return 0;
    }
    return DistributeName(Name(), v, i, role, network, branch);
}

int CCompCell::UpdateFromResult(CCmplx v, CCmplx i, char op, CElnNetwork& network,
                                const CCircBranch* branch) {
    const unsigned type = OnePortType();
    _strAnlZ& anlz = network.anlz;
    if (type == kPortDiode) {
        auto* d = BlockOf<voltmdls::DiodeBlock>(*this);
        if (!d) {
            return 1;
        }
        Normalised scope(*this);
        if (d->conducting == 0) {
            if (v.re > d->threshold && sign > 0 && anlz.pass >= 1 && anlz.pass <= 3) {
                d->conducting = 1;
                anlz.changed = 1;
                return 1;
            }
        } else if ((v.re < 0.0 || sign < 0) && anlz.pass == 2) {
            d->conducting = 0;
            return 4;
        }
        voltage = v;
        admittance = Inverse(MExGetCompValue(700, &anlz));
        current = v * admittance;
        return 1;
    }
    if (type != kPortImpedance && type != kPortMeter && type != kPortVoltageSource &&
        type != kPortCurrentSource) {
        voltage = v;
        current = i;
        return 1;
    }

    const CCmplx z = MExGetCompValue(700, &anlz);
    const CCmplx y = Inverse(z);
    admittance = y;
    if (op == '+') {
        // i / y; an admittance of 0 (an impedance of 0) carries no voltage.
        voltage = IsZero(y) ? i * z : i / y;
        current = i;
    } else if (op == '|') {
        voltage = v;
        current = v * y;
    } else {
        voltage = v;
        current = i;
    }
    if (type != kPortImpedance && type != kPortMeter) {
        return 1;
    }

    const double I = current.re;
    switch (modelId) {
    case kModelSwitch: {
        const auto* s = BlockOf<voltmdls::SwitchBlock>(*this);
        return s && s->closed == 0 && I >= kOpenSwitchCurrent ? 2 : 1;
    }
    case kModelLamp: {
        auto* b = BlockOf<voltmdls::LampBlock>(*this);
        if (!b) {
            return 1;
        }
        Normalised scope(*this);
        if (I > 1.1 * b->voltage / b->resistance && b->resistance < kBurnt) {
            b->resistance = kBurnt;
            return 4;
        }
        return 1;
    }
    case kModelBell: {
        auto* b = BlockOf<voltmdls::BellBlock>(*this);
        if (!b) {
            return 1;
        }
        Normalised scope(*this);
        const double rated = b->lamp.ratedCurrent;
        if (I > rated) {
            b->lamp.resistance = kBurnt;
            b->ringing = 0;
            draw.StateWord() = kNormalStateMarker;
            return 4;
        }
        if (I < 0.25 * rated) {
            b->ringing = 0;
            draw.StateWord() = kNormalStateMarker;
        } else {
            b->ringing = 1;
            draw.StateWord() = kAlternateState;
        }
        return 1;
    }
    case kModelFan: {
        auto* f = BlockOf<voltmdls::FanBlock>(*this);
        if (!f) {
            return 1;
        }
        Normalised scope(*this);
        const double rated = f->lamp.ratedCurrent;
        if (I > rated) {
            f->running = 0;
            f->lamp.resistance = kBurnt;
            return 4;
        }
        if (I < 0.25 * rated) {
            f->running = 0;
        } else {
            f->running = 1;
            // The weaker the current, the more animation ticks pass between
            // two frames.
            const double skip = std::trunc(0.75 * rated / I) * 20.0;
            const auto ticks = static_cast<int32_t>(std::min(skip, 2147483647.0));
            f->framesToSkip = ticks;
            f->skipCounter = ticks;
        }
        return 1;
    }
    case kModelFuse: {
        auto* f = BlockOf<voltmdls::FuseBlock>(*this);
        if (!f) {
            return 1;
        }
        Normalised scope(*this);
        if (I > f->ratedCurrent && f->resistance < kBurnt) {
            f->resistance = kBurnt;
            draw.StateWord() = kAlternateState;
            return 4;
        }
        return 1;
    }
    case kModelVoltmeter:
        // A voltmeter left in an open circuit reads nothing.
        if (branch && network.BranchIsOpen(*branch) && I == branch->I.re) {
            voltage = CCmplx(1e-11, 0.0);
        }
        return 1;
    default:
        return 1;
    }
}
