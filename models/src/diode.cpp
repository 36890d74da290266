/*
 * Answers value queries for a diode modelled in two linear states, and folds two one-ports into
 * one equivalent pseudo cell. The methods keep their state in the cell's data block and none in
 * the model object. The diode's impedance and source follow its conducting flag, while its
 * settings stay the same in both states. Each CalcConnection checks its cells, asks both through
 * their own models, stores the equivalent in the new cell's block and returns the impedance alone.
 * A failed result therefore passes through later combinations as NaN, and the zero-impedance
 * message is shown only where the failure arises.
 */
#include "diode.h"

#include "contexts.h"
#include "registry.h"
#include "valuetext.h"

#include "voltaria/platform/messages.h"

#include <iterator>
#include <string>

namespace voltmdls {
namespace {

namespace platform = voltaria::platform;

// Also used as a value id: GetCompValue and SetCompValue accept it for the threshold.
constexpr unsigned kCxtThreshold = 5505;
constexpr unsigned kCxtDiodeState = 5522;

// ---- diode ----

DiodeBlock* Diode(CCompCellCore* cell) {
    return DataOf<DiodeBlock>(cell);
}

// ---- pseudo models ----

// A one-port's value, asked of the cell's own model: the cells combined may
// be real components or pseudo cells of earlier combinations.
CCmplx ValueOf(CCompCellCore* cell, unsigned valueId, _strAnlZ* anlz) {
    // Both pointers are used unchecked, so CalcConnection runs RequireCells before the first call.
    return Registry::Instance().At(cell->modelIdx).GetCompValue(valueId, cell, anlz);
}

// An impedance counts as zero up to the smallest normal double. A failed
// combination (NaN) is not zero: it has been reported already.
bool IsZero(const CCmplx& z) {
    return z.Abs() <= kSmallestNormal;
}

// Invert works in place; taking z by value leaves the caller's impedance intact for its later zero
// test.
CCmplx Inverse(CCmplx z) {
    z.Invert();
    return z;
}

// The three cells of a combination must exist, and the new cell must have
// its block to receive the result.
void RequireCells(const char* model, CCompCellCore* newCell, CCompCellCore* a, CCompCellCore* b) {
    // The new cell's block is tested here because StoreImpedance and StoreSource write through it
    // without a check of their own.
    if (!newCell || !newCell->data || !a || !b) {
        platform::InternalErrorExit(std::string(model) + "::CalcConnection - missing cell!");
    }
}

void ReportZeroImpedance(const char* model) {
    platform::ShowMessage(std::string(model) + "::CalcConnection - Zero values for impedances!");
}

void StoreImpedance(CCompCellCore* cell, const CCmplx& z) {
    DataOf<PseudoImpedanceBlock>(cell)->impedance = z;
}

// The block must exist: ResetData tests for it first, and CalcConnection relies on RequireCells.
void StoreSource(CCompCellCore* cell, const CCmplx& source, const CCmplx& z) {
    PseudoSourceBlock* block = DataOf<PseudoSourceBlock>(cell);
    block->source = source;
    block->impedance = z;
}

// Reads a pseudo source block; zeros when the cell has none.
PseudoSourceBlock SourceOf(CCompCellCore* cell) {
    const PseudoSourceBlock* block = DataOf<PseudoSourceBlock>(cell);
    return block ? *block : PseudoSourceBlock{};
}

} // namespace

// A fresh diode is ideal and blocking, so until the conducting flag is set it reads as kIdealHigh
// with no source.
void CDiode0::ResetData(CCompCellCore* cell) {
    Cmpmdl::ResetData(cell);
    if (DiodeBlock* d = Diode(cell)) {
        d->forwardResistance = kIdealLow;
        d->threshold = kIdealLow;
        d->conducting = 0;
        d->ideal = 1;
    }
}

// Only the resistance is pinned again; the threshold keeps whatever value it has, even for an
// ideal diode.
void CDiode0::ResetIdeal(CCompCellCore* cell) {
    DiodeBlock* d = Diode(cell);
    if (d && d->ideal == 1) {
        d->forwardResistance = kIdealLow;
    }
}

// Accepts a resistance above zero up to 500 and a threshold from 0 to 50, upper limits included.
// For example, Rf 500 with Vd 0 passes, while Rf 501 or Vd -0.1 gives 0. A NaN threshold fails
// too, since its comparisons are false. The two flags are not examined.
int CDiode0::CheckData(CCompCellCore* cell) {
    const DiodeBlock* d = Diode(cell);
    if (!d) {
        return 0;
    }
    const double rf = d->forwardResistance;
    const double vd = d->threshold;
    return AboveZero(rf) && rf <= 500.0 && vd >= 0.0 && vd <= 50.0 ? 1 : 0;
}

unsigned CDiode0::GetMdlDataSize() {
    return sizeof(DiodeBlock);
}

CCmplx CDiode0::GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ*) {
    const DiodeBlock* d = Diode(cell);
    if (!d) {
        return CCmplx();
    }
    // Any nonzero flag counts as conducting, here and in GetParamStr.
    const bool conducting = d->conducting != 0;
    switch (valueId) {
    case kValImpedance:
        // Blocking, the diode is an open circuit.
        return CCmplx(conducting ? d->forwardResistance : kIdealHigh, 0.0);
    case kValVoltage:
    // The cell's sign turns the stored threshold into a directed source: with a threshold of 0.7,
    // sign 1 reads as -0.7 and sign -1 as 0.7. Blocking, the source is zero and only the high
    // impedance remains.
    case kCxtThreshold:
        // Conducting, the threshold acts as a source against the current.
        return conducting ? CCmplx(-cell->sign * d->threshold, 0.0) : CCmplx();
    default:
        return CCmplx();
    }
}

// Only the real part is kept, and no range is checked here; CheckData does that. The threshold is
// stored as given, without the cell's sign, which GetCompValue applies on reading. The ideal flag
// stays as it was, so while it is 1 the next ResetIdeal replaces a resistance set here.
void CDiode0::SetCompValue(unsigned valueId, CCmplx value, CCompCellCore* cell, _strAnlZ*) {
    DiodeBlock* d = Diode(cell);
    if (!d) {
        return;
    }
    if (valueId == kValImpedance) {
        d->forwardResistance = value.re;
    } else if (valueId == kCxtThreshold) {
        d->threshold = value.re;
    }
}

void CDiode0::GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) {
    const DiodeBlock* d = Diode(cell);
    if (!buffer || !d) {
        return;
    }
    if (d->ideal == 1) {
        CopyText(buffer, "Rf->0, Vd ->0");
        return;
    }
    CopyText(buffer, "Rf=" + FormatValue(d->forwardResistance, width, precision) + "," +
                         FormatValue(d->threshold, width, precision));
}

int CDiode0::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1501, 1502};
    return Listed(kProperties, property);
}

// Appends to the list without clearing it, so entries already in ids stay. With dataOnly set, the
// measured quantities and the diode state are left out.
void CDiode0::CxtGetArray(CCompCellCore*, std::vector<unsigned>& ids, bool dataOnly) {
    ids.push_back(kCxtData);
    if (!dataOnly) {
        ids.push_back(kCxtCurrent);
        ids.push_back(kCxtVoltage);
        ids.push_back(kCxtDiodeState);
    }
}

void CDiode0::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10500};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

void CDiode0::GetParamStr(unsigned contextId, int width, int precision, const char* unit,
                          char* buffer, CCompCellCore* cell) {
    const DiodeBlock* d = Diode(cell);
    // Without a block or a buffer even the state id goes on to the base model, like the ids not
    // handled here.
    if (contextId == kCxtDiodeState && d && buffer) {
        CopyText(buffer, d->conducting != 0 ? "On" : "Off");
        return;
    }
    Cmpmdl::GetParamStr(contextId, width, precision, unit, buffer, cell);
}

// ---- CPseudoIMPD ----

void CPseudoIMPD::ResetData(CCompCellCore* cell) {
    Cmpmdl::ResetData(cell);
    if (PseudoImpedanceBlock* block = DataOf<PseudoImpedanceBlock>(cell)) {
        block->impedance = CCmplx();
    }
}

unsigned CPseudoIMPD::GetMdlDataSize() {
    return sizeof(PseudoImpedanceBlock);
}

CCmplx CPseudoIMPD::GetCompValue(unsigned, CCompCellCore* cell, _strAnlZ*) {
    const PseudoImpedanceBlock* block = DataOf<PseudoImpedanceBlock>(cell);
    return block ? block->impedance : CCmplx();
}

// In series 6 and 3 ohms give 9; in parallel the admittances 1/6 and 1/3 add to 0.5, which gives 2
// ohms. A zero impedance is valid in series but refused in parallel, where its inverse does not
// exist. Any connection character other than '+' means parallel.
CCmplx CPseudoIMPD::CalcConnection(char connection, CCompCellCore* newCell, CCompCellCore* cellA,
                                   CCompCellCore* cellB, _strAnlZ* anlz) {
    RequireCells("CPseudoIMPD", newCell, cellA, cellB);
    const CCmplx za = ValueOf(cellA, kValImpedance, anlz);
    const CCmplx zb = ValueOf(cellB, kValImpedance, anlz);
    CCmplx z;
    // Tested before the zero check, so an operand that failed earlier is passed on without a
    // second message.
    if (IsFailedCombination(za) || IsFailedCombination(zb)) {
        z = FailedCombination();
    } else if (connection == '+') {
        z = za + zb;
    } else if (IsZero(za) || IsZero(zb)) {
        ReportZeroImpedance("CPseudoIMPD");
        z = FailedCombination();
    } else {
        z = Inverse(Inverse(za) + Inverse(zb));
    }
    // A failed result is stored as well, so a later combination that reads this cell sees the NaN.
    StoreImpedance(newCell, z);
    return z;
}

// ---- CPseudoVLTG ----

void CPseudoVLTG::ResetData(CCompCellCore* cell) {
    Cmpmdl::ResetData(cell);
    // StoreSource writes through the block unchecked, so a cell without one must be skipped here.
    if (DataOf<PseudoSourceBlock>(cell)) {
        StoreSource(cell, CCmplx(), CCmplx());
    }
}

unsigned CPseudoVLTG::GetMdlDataSize() {
    return sizeof(PseudoSourceBlock);
}

CCmplx CPseudoVLTG::GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ*) {
    const PseudoSourceBlock b = SourceOf(cell);
    switch (valueId) {
    case kValImpedance:
        return b.impedance;
    case kValVoltage:
    case kValSourceRaw:
        return b.source;
    case kValSourceDual:
        // The short-circuit current; none through a zero impedance.
        return IsZero(b.impedance) ? CCmplx() : b.source / b.impedance;
    default:
        return CCmplx();
    }
}

// Take 12 V and 6 V, each behind 2 ohms. In series they become 18 V behind 4 ohms. In parallel
// each admittance is 0.5, so the EMF is (6 + 3) / 1 = 9 V behind 1 ohm. The return value is only
// the impedance; the EMF has to be read from the new cell.
CCmplx CPseudoVLTG::CalcConnection(char connection, CCompCellCore* newCell, CCompCellCore* cellA,
                                   CCompCellCore* cellB, _strAnlZ* anlz) {
    RequireCells("CPseudoVLTG", newCell, cellA, cellB);
    const CCmplx za = ValueOf(cellA, kValImpedance, anlz);
    const CCmplx zb = ValueOf(cellB, kValImpedance, anlz);
    // Source voltages already carry each cell's polarity, so the series sum
    // adds the EMFs with their directions.
    const CCmplx ea = ValueOf(cellA, kValVoltage, anlz);
    const CCmplx eb = ValueOf(cellB, kValVoltage, anlz);
    CCmplx e;
    CCmplx z;
    // The sources are tested too, since a NaN in either would otherwise reach the stored EMF.
    if (IsFailedCombination(za) || IsFailedCombination(zb) || IsFailedCombination(ea) ||
        IsFailedCombination(eb)) {
        e = z = FailedCombination();
    } else if (connection == '+') {
        e = ea + eb;
        z = za + zb;
    } else {
        const CCmplx ya = Inverse(za);
        const CCmplx yb = Inverse(zb);
        const CCmplx y = ya + yb;
        // The sum can vanish although neither impedance is zero: reactances of +5 and -5 ohms have
        // opposite admittances. The EMF formula divides by y, so this case must fail as well.
        if (IsZero(za) || IsZero(zb) || IsZero(y)) {
            ReportZeroImpedance("CPseudoVLTG");
            e = z = FailedCombination();
        } else {
            e = (ea * ya + eb * yb) / y;
            z = Inverse(y);
        }
    }
    StoreSource(newCell, e, z);
    return z;
}

int CPseudoVLTG::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1501, 1502, 1503};
    return Listed(kProperties, property);
}

// ---- CPseudoCURR ----

void CPseudoCURR::ResetData(CCompCellCore* cell) {
    Cmpmdl::ResetData(cell);
    if (DataOf<PseudoSourceBlock>(cell)) {
        StoreSource(cell, CCmplx(), CCmplx());
    }
}

unsigned CPseudoCURR::GetMdlDataSize() {
    return sizeof(PseudoSourceBlock);
}

// The roles are swapped against CPseudoVLTG: the raw source is a current and its dual a voltage,
// so 2 A across 3 ohms gives 6 V. No zero test is needed, as the dual is a product.
CCmplx CPseudoCURR::GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ*) {
    const PseudoSourceBlock b = SourceOf(cell);
    switch (valueId) {
    case kValImpedance:
        return b.impedance;
    case kValCurrent:
    case kValSourceRaw:
        return b.source;
    case kValSourceDual:
        return b.source * b.impedance; // the open-circuit voltage
    default:
        return CCmplx();
    }
}

// Current sources are combined as Norton one-ports, the form in which the
// network takes them into a branch (source current J across the internal
// impedance Z): in parallel the currents and the admittances add; in series
// the two are taken as their Thevenin equivalents (J * Z behind Z), summed,
// and turned back, J = (JA * ZA + JB * ZB) / (ZA + ZB).
CCmplx CPseudoCURR::CalcConnection(char connection, CCompCellCore* newCell, CCompCellCore* cellA,
                                   CCompCellCore* cellB, _strAnlZ* anlz) {
    RequireCells("CPseudoCURR", newCell, cellA, cellB);
    const CCmplx za = ValueOf(cellA, kValImpedance, anlz);
    const CCmplx zb = ValueOf(cellB, kValImpedance, anlz);
    // Source currents already carry each cell's polarity.
    const CCmplx ja = ValueOf(cellA, kValCurrent, anlz);
    const CCmplx jb = ValueOf(cellB, kValCurrent, anlz);
    CCmplx j;
    CCmplx z;
    if (IsFailedCombination(za) || IsFailedCombination(zb) || IsFailedCombination(ja) ||
        IsFailedCombination(jb)) {
        j = z = FailedCombination();
    } else if (connection == '+') {
        z = za + zb;
        // Unlike the other two models, the series case can fail here, because turning the sum back
        // into a current divides by z. One zero impedance is accepted as long as the sum is not
        // zero.
        if (IsZero(z)) {
            ReportZeroImpedance("CPseudoCURR");
            j = z = FailedCombination();
        } else {
            j = (ja * za + jb * zb) / z;
        }
    } else {
        const CCmplx y = Inverse(za) + Inverse(zb);
        // The inverses above are formed before this test; when it finds a zero, y is dropped and
        // the failure marker is stored instead.
        if (IsZero(za) || IsZero(zb) || IsZero(y)) {
            ReportZeroImpedance("CPseudoCURR");
            j = z = FailedCombination();
        } else {
            j = ja + jb;
            z = Inverse(y);
        }
    }
    StoreSource(newCell, j, z);
    return z;
}

int CPseudoCURR::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1501, 1502, 1503};
    return Listed(kProperties, property);
}

// ---- pseudo models without behaviour of their own ----

unsigned CPseudoVCC::GetMdlDataSize() {
    // This model asks for no data block, so it has nowhere to keep a source or an impedance.
    return 0;
}

unsigned CPseudoMeter::GetMdlDataSize() {
    return 0;
}

int CPseudoMeter::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502, 1503};
    return Listed(kProperties, property);
}

unsigned CPseudoDiode::GetMdlDataSize() {
    return 0;
}

int CPseudoDiode::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1501, 1502, 1503};
    return Listed(kProperties, property);
}

} // namespace voltmdls
