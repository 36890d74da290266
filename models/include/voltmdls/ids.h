// The numbers the model library and its callers share: model ids, one-port
// types, value ids, context ids and the display flags that code outside a
// model's own file looks at. Lesson files store model ids and flags, so none
// of these is ever renumbered.
#pragma once

#include <cstdint>

namespace voltmdls {

// Model ids: 600 to 699 real components, 700 to 705 pseudo models.
inline constexpr uint32_t kModelShort = 600;
inline constexpr uint32_t kModelGround = 601;
inline constexpr uint32_t kModelResistor = 602;
inline constexpr uint32_t kModelVarResistor = 603;
inline constexpr uint32_t kModelCurrentSource = 606;
inline constexpr uint32_t kModelBattery = 607;
inline constexpr uint32_t kModelDiode = 616;
inline constexpr uint32_t kModelSwitch = 621;
inline constexpr uint32_t kModelLamp = 622;
inline constexpr uint32_t kModelPushButton = 623;
inline constexpr uint32_t kModelBell = 624;
inline constexpr uint32_t kModelFan = 625;
inline constexpr uint32_t kModelFuse = 626;
inline constexpr uint32_t kModelSupplier = 627;
inline constexpr uint32_t kModelVoltmeter = 686;
inline constexpr uint32_t kModelAmmeter = 687;
inline constexpr uint32_t kModelPseudoImpedance = 700;
inline constexpr uint32_t kModelPseudoVoltage = 701;
inline constexpr uint32_t kModelPseudoCurrent = 702;
inline constexpr uint32_t kModelPseudoControlled = 703;
inline constexpr uint32_t kModelPseudoMeter = 704;
inline constexpr uint32_t kModelPseudoDiode = 705;

// One-port types (MExGetOnePortType); wires and grounds answer their model id.
inline constexpr unsigned kPortShort = 600;
inline constexpr unsigned kPortGround = 601;
inline constexpr unsigned kPortImpedance = 700;
inline constexpr unsigned kPortVoltageSource = 701;
inline constexpr unsigned kPortCurrentSource = 702;
inline constexpr unsigned kPortControlled = 703;
inline constexpr unsigned kPortMeter = 704;
inline constexpr unsigned kPortDiode = 705;

// Value ids of MExGetCompValue / MExSetCompValue.
inline constexpr unsigned kValImpedance = 700;
inline constexpr unsigned kValVoltage = 701;
inline constexpr unsigned kValCurrent = 702;
inline constexpr unsigned kValSourceRaw = 998;  // the source value itself
inline constexpr unsigned kValSourceDual = 999; // short-circuit current / open-circuit voltage
inline constexpr unsigned kValSliderPosition = 5516; // a rheostat's slider dragged to (x + i y)

// Context ids: the quantities a viewer, a table or a graph shows.
inline constexpr unsigned kCxtData = 5500;
inline constexpr unsigned kCxtCurrent = 5501;
inline constexpr unsigned kCxtVoltage = 5502;
inline constexpr unsigned kCxtPower = 5503;
inline constexpr unsigned kCxtTime = 5504;
inline constexpr unsigned kCxtResistance = 5510;
// Model facts of MExGetModelParam.
inline constexpr unsigned kPrmKnobWidth = 10701;
inline constexpr unsigned kPrmKnobHeight = 10702;
inline constexpr unsigned kCxtConnectionPoints = 10703;
inline constexpr unsigned kPrmSliderRects = 10704;

// Display flags that the simulator reads or sets (the others belong to the
// models). kFlagLabelEditable and kFlagSelected are in records.h.
inline constexpr uint32_t kFlagEditable = 0x2;       // the value dialog may open
inline constexpr uint32_t kFlagMovable = 0x8;        // the editor may move the cell
inline constexpr uint32_t kFlagViewerOpen = 0x40;    // its component viewer is open
inline constexpr uint32_t kFlagEdited = 0x100;       // its values were edited
inline constexpr uint32_t kFlagSlider = 0x10000;     // a rheostat offers its slider
inline constexpr uint32_t kFlagBatteryDischarge = 0x80000; // a battery shows its charge and runs down
// The flags of a new cell, and of a copy taken from a bare circuit whose
// source lacks 0x200.
inline constexpr uint32_t kFlagsFresh = 0x03FF063F;
inline constexpr uint32_t kFlagsFreshNoValueEdit = 0x03FF063D;

} // namespace voltmdls
