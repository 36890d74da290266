// Table control profile (kind 2003): the components of one circuit with their
// value, current, voltage and power.
#pragma once

#include "voltaria/lesson/outvwcontrol.h"

#include <vector>

class COUT_VW_CrcCtl;

class COUT_VW_TblCtl : public COUT_VW_Control {
    VOLT_DECLARE_DYNAMIC(COUT_VW_TblCtl)
public:
    static constexpr int kBlockHeader = 418;
    static constexpr int kRowNameSize = 22;
    // Fields of 15 bytes keep at most 14 characters.
    static constexpr int kShortField = 15;

    explicit COUT_VW_TblCtl(CVL32EDoc* doc);
    COUT_VW_TblCtl(const ControlRecord& record, CVL32EDoc* doc);

    // The source circuit by name and the rows by component name; rows whose
    // component is gone are not written.
    qint64 WriteDataBlock(QIODevice& file, qint64& start) const override;
    // The source circuit is looked up among the circuits read before; a name
    // not found leaves the table without source, and row names the circuit
    // does not hold are dropped.
    qint64 ReadDataBlock(const voltaria::lesson::detail::Input& in, QIODevice& file,
                         qint64 offset) override;

    COUT_VW_CrcCtl* source = nullptr; // not owned
    std::string title;
    int32_t columnGap = 1;
    int32_t dataShown = 1;
    int32_t dataMinWidth = 5;
    std::string dataFormat = "5.2";
    int32_t currentShown = 1;
    std::string currentUnit = "A";
    std::string currentFormat = "5.2";
    int32_t voltageShown = 1;
    std::string voltageUnit = "V";
    std::string voltageFormat = "5.2";
    int32_t powerShown = 1;
    std::string powerUnit = "W";
    std::string powerFormat = "5.2";
    // Cell ids of the source circuit's components, in row order.
    std::vector<int32_t> rows;
};
