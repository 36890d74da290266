// Controls of a page in the JSON lesson form.
#pragma once

#include "lessonjson.h"

#include <cstdint>
#include <string>

class COUT_VW_BtnCtl;
class COUT_VW_Control;
class COUT_VW_CrcCtl;
class COUT_VW_GrphCtl;
class COUT_VW_TblCtl;
class COUT_VW_TxtCtl;
class CVL32EDoc;

namespace odctool::form {

// A control kind's name ("text", "circuit" ...) and the kind of a name.
const char* KindName(int32_t kind);
int32_t KindOf(const Json& value, const std::string& path);

// A control in the JSON form; `rawCells`, when given, are its circuit's cells
// as the file stores them.
Json ControlJson(const COUT_VW_Control& control, const CVL32EDoc& doc, const Json* rawCells);

// Building: each control's own fields first; tables, buttons and graphs name
// circuits and components, so they are resolved once every control exists.
void BuildText(COUT_VW_TxtCtl& text, const Json& j, const std::string& path);
void BuildCircuit(COUT_VW_CrcCtl& circuit, const Json& j, const std::string& path);
void BuildTable(COUT_VW_TblCtl& table, const Json& j, const std::string& path);

struct PendingTable {
    COUT_VW_TblCtl* table;
    const Json* json;
    std::string path;
};

struct PendingButton {
    COUT_VW_BtnCtl* button;
    const Json* circuitSlots;
    std::string path;
};

struct PendingGraph {
    COUT_VW_GrphCtl* graph;
    const Json* json;
    std::string path;
};

void ResolveTable(const PendingTable& p, const CVL32EDoc& doc);
void ResolveButton(const PendingButton& p, const CVL32EDoc& doc);
void ResolveGraph(const PendingGraph& p, const CVL32EDoc& doc);

} // namespace odctool::form
