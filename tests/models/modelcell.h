// Test helpers of the model tests: a cell with its own data block, made as
// the simulator makes one, and expected block bytes packed field by field.
#pragma once

#include "valuetext.h"

#include "voltmdls/mex.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace modeltest {

class ModelCell {
public:
    // The block starts as garbage, so that the reset must write every byte;
    // the state word may be given a value the reset has to replace.
    explicit ModelCell(unsigned modelId, int32_t stateWordBeforeReset = 0)
        : index(MExGetModelIDX(modelId)) {
        cell.modelId = modelId;
        cell.modelIdx = index;
        block.assign(MExGetMdlDataSize(index), 0xA5);
        cell.data = block.empty() ? nullptr : block.data();
        cell.draw.StateWord() = stateWordBeforeReset;
        MExResetData(index, &cell);
    }
    ModelCell(const ModelCell&) = delete;
    ModelCell& operator=(const ModelCell&) = delete;

    int Index() const { return index; }
    template <class Block> Block& Data() { return *reinterpret_cast<Block*>(block.data()); }
    template <class Block> Block& As() { return Data<Block>(); }
    int StateWord() const { return cell.draw.StateWord(); }

    CCmplx Value(unsigned valueId) { return MExGetCompValue(index, valueId, &cell, &anlz); }
    void Set(unsigned valueId, double value) {
        MExSetCompValue(index, valueId, CCmplx(value, 0.0), &cell, &anlz);
    }
    std::string ValStr(int width = 8, int precision = 3) {
        char buffer[voltmdls::kValueTextMax] = "untouched";
        MExGetValStr(index, width, precision, buffer, &cell);
        return buffer;
    }
    std::string ParamStr(unsigned contextId, int width = 8, int precision = 3,
                         const char* unit = "V") {
        char buffer[voltmdls::kValueTextMax] = "untouched";
        MExGetParamStr(index, contextId, width, precision, unit, buffer, &cell);
        return buffer;
    }
    std::vector<unsigned> Quantities(int dataOnly) {
        unsigned ids[30] = {};
        int count = 30;
        MExCxtGetArray(&cell, ids, &count, dataOnly);
        return std::vector<unsigned>(ids, ids + count);
    }

    int index;
    CCompCellCore cell;
    std::vector<unsigned char> block;
    _strAnlZ anlz;
};

// Packs the expected bytes of a block field by field.
class Bytes {
public:
    Bytes& Double(double v) { return Raw(&v, sizeof v); }
    Bytes& Int(int32_t v) { return Raw(&v, sizeof v); }
    Bytes& Text(const char* text) {
        char field[6] = {};
        std::strncpy(field, text, 5);
        return Raw(field, sizeof field);
    }
    const std::vector<unsigned char>& Get() const { return bytes_; }

private:
    Bytes& Raw(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
        return *this;
    }
    std::vector<unsigned char> bytes_;
};

} // namespace modeltest
