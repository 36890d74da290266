// Command ids of the menus, the tool bars and the private messages.
#pragma once

#include <cstdint>

namespace voltaria::shell::cmd {

inline constexpr uint32_t kFileNew = 57600;
inline constexpr uint32_t kFileOpen = 57601;
inline constexpr uint32_t kFileSave = 57603;
inline constexpr uint32_t kFileSaveAs = 57604;
inline constexpr uint32_t kFilePrintSetup = 57606;
inline constexpr uint32_t kFilePrint = 57607;
inline constexpr uint32_t kFilePrintPreview = 57609;
// Save page as PDF (follows the restriction of Print).
inline constexpr uint32_t kFileSavePagePdf = 32800;
// The class folder: the open activities, and returning the lesson.
inline constexpr uint32_t kClassActivities = 32820;
inline constexpr uint32_t kClassReturn = 32821;
inline constexpr uint32_t kFileMru = 57616;
inline constexpr uint32_t kAppExit = 57665;
inline constexpr uint32_t kAppAbout = 57664;
inline constexpr uint32_t kHelpFinder = 57666;
inline constexpr uint32_t kHelp = 57670;
inline constexpr uint32_t kContextHelp = 57669;
inline constexpr uint32_t kEditUndo = 57643;
inline constexpr uint32_t kEditCut = 57635;
inline constexpr uint32_t kEditCopy = 57634;
inline constexpr uint32_t kEditPaste = 57637;
inline constexpr uint32_t kEditDelete = 32771;
inline constexpr uint32_t kEditSelectAll = 32772;
inline constexpr uint32_t kComponentProperties = 32773;
inline constexpr uint32_t kModelBar = 32774;
inline constexpr uint32_t kStartStop = 32775;
// The focused component's viewer (the circuit's own command).
inline constexpr uint32_t kComponentViewer = 32782;
inline constexpr uint32_t kCurrentArrows = 32784;
inline constexpr uint32_t kStartStopAll = 32785;
inline constexpr uint32_t kCircuitProperties = 32786;
inline constexpr uint32_t kBackToTeacher = 32788;
inline constexpr uint32_t kBack = 32789;
inline constexpr uint32_t kResetStopwatches = 32791;
// Turns the selected part a quarter turn in place (key R).
inline constexpr uint32_t kEditRotate = 32793;
inline constexpr uint32_t kToolBar = 59392;
inline constexpr uint32_t kStatusBar = 59393;
inline constexpr uint32_t kReportWindow = 59411;
// Only adds its picture to the tool bar's strip.
inline constexpr uint32_t kStripOnly = 799;

// Component tools: the model bar's commands are model type codes.
inline constexpr uint32_t kFirstTool = 600;
inline constexpr uint32_t kLastTool = 700;
inline constexpr uint32_t kDrawingTool = 600;

// Frame timers.
inline constexpr int kArrowsTimer = 900;
inline constexpr int kBellTimer = 901;
inline constexpr int kVentTimer = 902;
inline constexpr int kResolutionTimer = 903;

// Pictures of the Start/stop all button: while it starts, and while it
// stops, the circuits.
inline constexpr unsigned kStartAllPicture = 153;
inline constexpr unsigned kStopAllPicture = 155;

// Cursors.
inline constexpr int kArrowCursor = 148;
inline constexpr int kPasteCursor = 151;

// The editing mode of pasting.
inline constexpr int kPasteMode = 11;

} // namespace voltaria::shell::cmd
