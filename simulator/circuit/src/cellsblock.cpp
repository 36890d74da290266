// The cells block of a lesson file: a 272-byte header, one 832-byte record per
// cell, then the cells' model data blocks. Integers are 32-bit little-endian;
// every position stored in the block is an absolute file position.
#include "voltaria/circuit/elnnetwork.h"

#include "voltaria/circuit/drawingwords.h"
#include "voltmdls/mex.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr qint64 kHeaderSize = 272;
constexpr qint64 kRecordSize = 832;
constexpr int kMaxStoredEntries = 5;

// Record layout.
constexpr int kRecModelId = 0;
constexpr int kRecDataPos = 4;
constexpr int kRecName = 8;
constexpr int kRecNameSize = 22;
constexpr int kRecSign = 30;
constexpr int kRecDrawing = 34; // 23 integers: orientation .. model-extra words
constexpr int kRecFlags = 126;
constexpr int kRecFrame1 = 130;
constexpr int kRecFrame2 = 134;
constexpr int kRecPresentation = 138;
constexpr int kRecViewerOpen = 142;
constexpr int kRecViewerX = 146;
constexpr int kRecViewerY = 150;
constexpr int kRecEntryCount = 154;
constexpr int kRecCaption = 158;
constexpr int kRecCaptionSize = 128;
constexpr int kRecEntries = 286;
constexpr int kEntrySize = 58;
constexpr int kEntryIdText = 12;
constexpr int kEntryIdTextSize = 31;
constexpr int kEntryUnit = 43;
constexpr int kEntryUnitSize = 15;

void Put32(QByteArray& buffer, int offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        buffer[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

uint32_t Get32(const char* bytes, int offset) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    }
    return value;
}

int32_t GetInt(const char* bytes, int offset) {
    return static_cast<int32_t>(Get32(bytes, offset));
}

// A zero-terminated text in a field of `size` bytes, cut as the model library
// cuts texts (at most size - 1 characters).
void PutText(QByteArray& buffer, int offset, int size, const std::string& text) {
    std::string source = text;
    std::string field(static_cast<size_t>(size), '\0');
    MExCutCString(source, field.data(), size);
    std::memcpy(buffer.data() + offset, field.data(), static_cast<size_t>(size));
}

std::string GetText(const char* bytes, int offset, int size) {
    const char* start = bytes + offset;
    const size_t length = strnlen(start, static_cast<size_t>(size));
    return std::string(start, length);
}

bool WriteAt(QIODevice& file, qint64 position, const char* bytes, qint64 size) {
    if (!file.seek(position)) {
        return false;
    }
    return size == 0 || file.write(bytes, size) == size;
}

// Reads exactly `size` bytes at `position`; false when the device has fewer.
// Nothing is read, and no position checked, for an empty block.
bool ReadAt(QIODevice& file, qint64 position, char* bytes, qint64 size) {
    if (size == 0) {
        return true;
    }
    if (position < 0 || (!file.isSequential() && position + size > file.size())) {
        return false;
    }
    if (!file.seek(position)) {
        return false;
    }
    return file.read(bytes, size) == size;
}

// The blocks of a cells block, read at their positions. A lesson read from
// memory (a QBuffer) is looked at where it lies, without a copy per record;
// any other device is read into a scratch buffer. Either way a block the
// device does not hold in full is refused, as ReadAt refuses it, and the
// device is left where the last read ended.
class BlockReader {
public:
    explicit BlockReader(QIODevice& file) : file_(file) {
        if (auto* buffer = qobject_cast<QBuffer*>(&file)) {
            memory_ = &buffer->buffer();
        }
    }
    ~BlockReader() {
        if (memory_ && end_ >= 0) {
            file_.seek(end_);
        }
    }
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // The `size` bytes at `position` (null when the device has fewer). The
    // pointer holds until the next call.
    const char* At(qint64 position, qint64 size) {
        if (size == 0) {
            return scratch_.data();
        }
        if (memory_) {
            if (position < 0 || position + size > memory_->size()) {
                return nullptr;
            }
            end_ = position + size;
            return memory_->constData() + position;
        }
        if (static_cast<qint64>(scratch_.size()) < size) {
            scratch_.resize(static_cast<size_t>(size));
        }
        return ReadAt(file_, position, scratch_.data(), size) ? scratch_.data() : nullptr;
    }

private:
    QIODevice& file_;
    const QByteArray* memory_ = nullptr;
    qint64 end_ = -1;
    std::vector<char> scratch_ = std::vector<char>(1);
};

} // namespace

qint64 CElnNetwork::WriteCells(QIODevice& file) const {
    std::vector<CCompCell*> cells;
    for (int i = 0; i < circuit.GetSize(); ++i) {
        if (CCompCell* cell = circuit.CellAt(i)) {
            cells.push_back(cell);
        }
    }
    const qint64 start = file.pos();
    const auto count = static_cast<uint32_t>(cells.size());
    qint64 recordPos = start + kHeaderSize;
    qint64 dataPos = recordPos + static_cast<qint64>(count) * kRecordSize;

    QByteArray header(static_cast<int>(kHeaderSize), '\0');
    Put32(header, 0, count);
    Put32(header, 4, static_cast<uint32_t>(recordPos));
    Put32(header, 8, static_cast<uint32_t>(count * kRecordSize));
    Put32(header, 12, static_cast<uint32_t>(dataPos));
    if (!WriteAt(file, start, header.constData(), kHeaderSize)) {
        return -1;
    }
    qint64 total = kHeaderSize;

    for (CCompCell* cell : cells) {
        const qint64 size = MExGetMdlDataSize(cell->modelIdx);
        QByteArray record(static_cast<int>(kRecordSize), '\0');
        Put32(record, kRecModelId, cell->modelId);
        Put32(record, kRecDataPos, static_cast<uint32_t>(dataPos));
        PutText(record, kRecName, kRecNameSize, cell->Name());
        Put32(record, kRecSign, static_cast<uint32_t>(cell->sign));
        const auto words = voltaria::circuit::DrawingWords(cell->draw);
        for (size_t w = 0; w < words.size(); ++w) {
            Put32(record, kRecDrawing + static_cast<int>(4 * w), static_cast<uint32_t>(*words[w]));
        }
        Put32(record, kRecFlags, cell->draw.flags & ~kFlagSelected);
        Put32(record, kRecFrame1, static_cast<uint32_t>(cell->draw.frame1));
        Put32(record, kRecFrame2, static_cast<uint32_t>(cell->draw.frame2));
        Put32(record, kRecPresentation, static_cast<uint32_t>(cell->draw.presentation));
        Put32(record, kRecViewerOpen, static_cast<uint32_t>(cell->viewerOpen));
        Put32(record, kRecViewerX, static_cast<uint32_t>(cell->viewerX));
        Put32(record, kRecViewerY, static_cast<uint32_t>(cell->viewerY));
        Put32(record, kRecEntryCount, static_cast<uint32_t>(cell->contextEntries.size()));
        PutText(record, kRecCaption, kRecCaptionSize, cell->viewerCaption);
        const size_t stored = std::min<size_t>(cell->contextEntries.size(), kMaxStoredEntries);
        for (size_t e = 0; e < stored; ++e) {
            const CContextEntry& entry = cell->contextEntries[e];
            const int at = kRecEntries + static_cast<int>(e) * kEntrySize;
            Put32(record, at, entry.contextId);
            Put32(record, at + 4, static_cast<uint32_t>(entry.width));
            Put32(record, at + 8, static_cast<uint32_t>(entry.decimals));
            PutText(record, at + kEntryIdText, kEntryIdTextSize, entry.idText);
            PutText(record, at + kEntryUnit, kEntryUnitSize, entry.unit);
        }
        if (!WriteAt(file, recordPos, record.constData(), kRecordSize)) {
            return -1;
        }
        QByteArray block(static_cast<int>(size), '\0');
        if (cell->data) {
            std::memcpy(block.data(), cell->data,
                        static_cast<size_t>(std::min<qint64>(size, cell->DataSize())));
        }
        if (!WriteAt(file, dataPos, block.constData(), size)) {
            return -1;
        }
        recordPos += kRecordSize;
        dataPos += size;
        total += kRecordSize + size;
    }
    return total;
}

qint64 CElnNetwork::ReadCells(QIODevice& file, voltaria::platform::ScreenSize designClass) {
    const int firstNew = circuit.GetSize();
    auto fail = [&]() -> qint64 {
        while (circuit.GetSize() > firstNew) {
            CObject* object = circuit.GetAt(circuit.GetSize() - 1);
            circuit.RemoveAt(circuit.GetSize() - 1);
            delete object;
        }
        return -1;
    };

    // Names of every cell of the circuit and of the cells read here (marked
    // true), so that a wire's clash and its new name are found without
    // scanning the list again for every wire. A name, once present, stays
    // present while the block is read, so the first free suffix of a base
    // only moves forward. A name read twice is remembered: only then do the
    // clashing components need renaming.
    std::unordered_map<std::string, bool> names;
    std::unordered_map<std::string, int> nextSuffix;
    bool clash = false;
    BlockReader reader(file);

    const char* header = reader.At(file.pos(), kHeaderSize);
    if (!header) {
        return -1;
    }
    const int32_t count = GetInt(header, 0);
    const qint64 firstRecord = Get32(header, 4);
    if (count < 0) {
        return -1;
    }
    names.reserve(static_cast<size_t>(firstNew) +
                  std::min<size_t>(static_cast<size_t>(count), 1u << 20));
    for (int k = 0; k < firstNew; ++k) {
        if (const CCompCell* cell = circuit.CellAt(k)) {
            names.emplace(cell->Name(), false);
        }
    }
    const bool relayout = designClass == display.screenClass;
    const VPoint layoutPoint{display.screenClass.width, display.screenClass.height};
    qint64 total = kHeaderSize;

    for (int32_t i = 0; i < count; ++i) {
        const char* record = reader.At(firstRecord + i * kRecordSize, kRecordSize);
        if (!record) {
            return fail();
        }
        // Every field the model would reset is read from the record.
        auto* cell = new CCompCell(Get32(record, kRecModelId), CCompCell::Unfilled{});
        if (!cell->data) {
            delete cell;
            return fail();
        }
        cell->sign = 1;
        const auto words = voltaria::circuit::DrawingWords(cell->draw);
        for (size_t w = 0; w < words.size(); ++w) {
            *words[w] = GetInt(record, kRecDrawing + static_cast<int>(4 * w));
        }
        cell->draw.flags = Get32(record, kRecFlags) & ~kFlagSelected;
        cell->draw.frame1 = GetInt(record, kRecFrame1);
        cell->draw.frame2 = GetInt(record, kRecFrame2);
        cell->draw.presentation = GetInt(record, kRecPresentation);
        cell->SetName(GetText(record, kRecName, kRecNameSize));
        cell->viewerOpen = GetInt(record, kRecViewerOpen);
        cell->viewerX = GetInt(record, kRecViewerX);
        cell->viewerY = GetInt(record, kRecViewerY);
        cell->viewerCaption = GetText(record, kRecCaption, kRecCaptionSize);
        const int stored = std::clamp(GetInt(record, kRecEntryCount), 0, kMaxStoredEntries);
        cell->contextEntries.clear();
        for (int e = 0; e < stored; ++e) {
            const int at = kRecEntries + e * kEntrySize;
            CContextEntry entry;
            entry.contextId = Get32(record, at);
            entry.width = GetInt(record, at + 4);
            entry.decimals = GetInt(record, at + 8);
            entry.idText = GetText(record, at + kEntryIdText, kEntryIdTextSize);
            entry.unit = GetText(record, at + kEntryUnit, kEntryUnitSize);
            cell->contextEntries.push_back(std::move(entry));
        }
        const qint64 dataPos = Get32(record, kRecDataPos);
        const qint64 size = MExGetMdlDataSize(cell->modelIdx);
        const char* block = reader.At(dataPos, size);
        if (!block) {
            delete cell;
            return fail();
        }
        if (size > 0) {
            std::memcpy(cell->data, block, static_cast<size_t>(size));
        }
        total += kRecordSize + size;
        MExResetIdeal(cell->modelIdx, cell);

        if (cell->IsShort()) {
            if (cell->IsSelfShorted()) {
                delete cell;
                continue;
            }
            const auto read = names.find(cell->Name());
            if (cell->Name().empty() || (read != names.end() && read->second)) {
                // As MakeUniqueName does: the model's label, then the label
                // with 1, 2, ... until no cell of the circuit has the name.
                const std::string base = MExGetLabel(cell->modelIdx);
                int& n = nextSuffix[base];
                std::string candidate = n == 0 ? base : base + std::to_string(n);
                while (names.count(candidate) != 0) {
                    candidate = base + std::to_string(++n);
                }
                cell->SetName(candidate);
                cell->viewerCaption.clear();
            }
        }
        if (relayout) {
            cell->MExSetDrawStruct(nullptr, VSize{0, 0}, display.drawingFont, layoutPoint,
                                   CompSetKeep);
        }
        const auto [entry, added] = names.try_emplace(cell->Name(), true);
        if (!added) {
            clash = true;
            entry->second = true;
        }
        circuit.Add(cell);
    }
    if (clash) {
        std::unordered_set<std::string> taken;
        taken.reserve(names.size());
        for (const auto& [name, fromBlock] : names) {
            taken.insert(name);
        }
        RenameClashingComponents(firstNew, taken);
    }
    return total;
}

void CElnNetwork::RenameClashingComponents(int firstNew, std::unordered_set<std::string>& taken) {
    // The analysis finds components by name, so a second component of a
    // name would take the first one's readings (and walking the members of
    // merged cells of one name costs the cube of their number). The first
    // of a name keeps it; each later one becomes the name followed by 1, 2,
    // ... as pasting names a copy, the first free once every name read is
    // known, cut so that the number survives the 21 bytes a name is stored
    // in.
    constexpr size_t kStoredName = kRecNameSize - 1;
    std::unordered_set<std::string> seen;
    std::unordered_map<std::string, int> nextSuffix;
    for (int k = 0; k < circuit.GetSize(); ++k) {
        CCompCell* cell = circuit.CellAt(k);
        if (!cell || seen.insert(cell->Name()).second || k < firstNew) {
            continue;
        }
        const std::string base = cell->Name().empty() ? MExGetLabel(cell->modelIdx) : cell->Name();
        int& n = nextSuffix[base];
        std::string candidate;
        do {
            const std::string number = std::to_string(++n);
            candidate = base.substr(0, kStoredName - std::min(kStoredName, number.size())) + number;
        } while (taken.count(candidate) != 0);
        cell->SetName(candidate);
        cell->viewerCaption.clear();
        taken.insert(candidate);
        seen.insert(candidate);
    }
}
