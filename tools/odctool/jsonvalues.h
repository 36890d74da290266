// Components in the JSON lesson form: model names, the quantities graphs
// plot, and the named values with units written into a component's data
// block.
#pragma once

#include "lessonjson.h"

#include <cstdint>
#include <string>

class CCompCell;

namespace odctool::form {

// The name the documentation uses for a model id (null for an unknown id),
// and the model of a name ("resistor") or id.
const char* NameOfModel(uint32_t id);
uint32_t ModelOf(const Json& value, const std::string& path);

// A graph variable's quantity by name or id, and its name.
int32_t QuantityOf(const Json& value, const std::string& path);
Json QuantityJson(int32_t id);

// Writes the named values of a component into its data block.
void ApplyValues(CCompCell& cell, const Json& values, const std::string& path);

} // namespace odctool::form
