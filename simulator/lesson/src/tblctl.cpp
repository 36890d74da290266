/*
 * Saves and loads a table's data block: a header with fixed offsets, then row names of fixed size,
 * then the title. In memory the rows are component ids of the source circuit, while the file holds
 * component names, so saving and loading translate between the two through the circuit's network.
 * The circuit must therefore be in the document, with its network, before the table is read.
 */
#include "voltaria/lesson/tblctl.h"

#include "binio.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/lessonlimits.h"
#include "voltaria/lesson/vl32edoc.h"

VOLT_IMPLEMENT_DYNAMIC(COUT_VW_TblCtl, COUT_VW_Control)

using voltaria::lesson::detail::FormatError;
using voltaria::lesson::detail::Input;
using voltaria::lesson::detail::Record;

COUT_VW_TblCtl::COUT_VW_TblCtl(CVL32EDoc* doc) : COUT_VW_Control(kKindTable, doc) {}

COUT_VW_TblCtl::COUT_VW_TblCtl(const ControlRecord& record, CVL32EDoc* doc)
    : COUT_VW_Control(record, doc) {}

qint64 COUT_VW_TblCtl::WriteDataBlock(QIODevice& file, qint64& start) const {
    start = file.pos();
    std::vector<std::string> names;
    if (source && source->network) {
        // Ids whose component is no longer in the circuit are left out, so the file may hold fewer
        // rows than the table does.
        for (int32_t id : rows) {
            if (const CCompCell* cell = source->network->circuit.FindById(id)) {
                names.push_back(cell->Name());
            }
        }
    }
    Record header(kBlockHeader);
    if (source) {
        header.Text(0, 25, source->Name());
    }
    // Offsets here and in ReadDataBlock must change together. A short text has to fit the gap to
    // the next field, such as the 15 bytes from 41 to 56.
    header.U32(25, voltaria::lesson::detail::FreeTextLength(title));
    header.I32(29, columnGap);
    header.I32(33, dataShown);
    header.I32(37, dataMinWidth);
    header.Text(41, kShortField, dataFormat);
    header.I32(56, currentShown);
    header.Text(60, kShortField, currentUnit);
    header.Text(75, kShortField, currentFormat);
    header.I32(90, voltageShown);
    header.Text(94, kShortField, voltageUnit);
    header.Text(109, kShortField, voltageFormat);
    header.I32(124, powerShown);
    header.Text(128, kShortField, powerUnit);
    header.Text(143, kShortField, powerFormat);
    // Counts the names found, not the row ids, because the reader uses this number to locate the
    // title behind the rows.
    header.I32(158, static_cast<int32_t>(names.size()));
    if (!voltaria::lesson::detail::Put(file, header.Bytes())) {
        return -1;
    }
    Record rowBlock(static_cast<int>(names.size()) * kRowNameSize);
    for (size_t i = 0; i < names.size(); ++i) {
        rowBlock.Text(static_cast<int>(i) * kRowNameSize, kRowNameSize, names[i]);
    }
    const QByteArray body = voltaria::lesson::detail::FreeTextBytes(title);
    if (!voltaria::lesson::detail::Put(file, rowBlock.Bytes()) ||
        !voltaria::lesson::detail::Put(file, body)) {
        // The header is already in the file at this point, so a failure can leave a partial block
        // behind.
        return -1;
    }
    return kBlockHeader + rowBlock.Bytes().size() + body.size();
}

// Returns the number of bytes the block takes up, the same sum that WriteDataBlock returns.
qint64 COUT_VW_TblCtl::ReadDataBlock(const Input& in, QIODevice&, qint64 offset) {
    in.Need(offset, kBlockHeader, "table block");
    const std::string sourceName = in.Text(offset, 25, "table circuit name");
    const uint32_t titleLength = in.U32(offset + 25, "table title length");
    columnGap = in.I32(offset + 29, "table column gap");
    dataShown = in.I32(offset + 33, "table data column");
    dataMinWidth = in.I32(offset + 37, "table data width");
    dataFormat = in.Text(offset + 41, kShortField, "table data format");
    currentShown = in.I32(offset + 56, "table current column");
    currentUnit = in.Text(offset + 60, kShortField, "table current unit");
    currentFormat = in.Text(offset + 75, kShortField, "table current format");
    voltageShown = in.I32(offset + 90, "table voltage column");
    voltageUnit = in.Text(offset + 94, kShortField, "table voltage unit");
    voltageFormat = in.Text(offset + 109, kShortField, "table voltage format");
    powerShown = in.I32(offset + 124, "table power column");
    powerUnit = in.Text(offset + 128, kShortField, "table power unit");
    powerFormat = in.Text(offset + 143, kShortField, "table power format");
    const int32_t rowCount = in.I32(offset + 158, "table row count");
    for (const std::string& problem :
         {voltaria::lesson::TableWidthProblem("the column gap", columnGap),
          voltaria::lesson::TableWidthProblem("the data column width", dataMinWidth)}) {
        if (!problem.empty()) {
            // The header fields are already overwritten when this throws, while source and rows
            // still hold their former values.
            throw FormatError("table \"" + Name() + "\": " + problem);
        }
    }

    source = nullptr;
    rows.clear();
    qint64 rowBytes = 0;
    // Without a circuit name the row count is ignored and the title is read directly behind the
    // header.
    if (!sourceName.empty()) {
        if (rowCount < 0) {
            throw FormatError("table row count is negative");
        }
        // Multiplied in 64 bits, as a large 32-bit count times the row size could overflow.
        rowBytes = static_cast<qint64>(rowCount) * kRowNameSize;
        in.Need(offset + kBlockHeader, rowBytes, "table rows");
        if (doc) {
            // The cast gives null when the name is not found or belongs to a table or graph; the
            // table then loads without rows.
            source = dynamic_cast<COUT_VW_CrcCtl*>(doc->controls.FindByName(sourceName));
        }
        for (int32_t i = 0; i < rowCount; ++i) {
            const std::string name =
                in.Text(offset + kBlockHeader + static_cast<qint64>(i) * kRowNameSize,
                        kRowNameSize, "table row name");
            // The name has been read by now, so row text is still checked by the input even when
            // there is no circuit to look it up in.
            if (!source || !source->network) {
                continue;
            }
            // Names the circuit does not know are dropped, so rows can be shorter than rowCount.
            // The title's position is not affected, as it depends on rowBytes.
            if (const CCompCell* cell = source->network->circuit.GetCell(name)) {
                rows.push_back(cell->CellId());
            }
        }
    }
    title = in.FreeText(offset + kBlockHeader + rowBytes, titleLength, "table title");
    return kBlockHeader + rowBytes + static_cast<qint64>(titleLength);
}
