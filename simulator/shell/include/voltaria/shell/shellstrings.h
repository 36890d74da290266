// Texts of the application, its main frame and its views (Windows-1252
// bytes where they go through the message interface; the few dialog texts
// that hold characters outside that code page are UTF-8 for Qt).
#pragma once

#include <string_view>

namespace voltaria::shell::strings {

// The program's title (136) and the settings program name (57344).
inline constexpr std::string_view kAppTitle = "Voltaria";
inline constexpr std::string_view kProgramName = "VOLTSTU";

// Names of the single-instance lock and of the message a second instance
// sends to the first.
inline constexpr std::string_view kInstanceMutex = "VLS_Mutex";
inline constexpr std::string_view kActivateMessage = "VLS_ACTIVATE";
// A second start with a lesson: this name, a space and the lesson's file URL.
inline constexpr std::string_view kOpenFileMessage = "VLS_OPENFILE";
// The lock cannot be taken (%s: why), or the running program does not answer.
inline constexpr std::string_view kCantStart = "Voltaria non pu\xF2 partire:\n%s";
inline constexpr std::string_view kNoAnswer =
    "Voltaria \xE8 gi\xE0 aperto, ma non risponde. Chiudere l'altra copia e riprovare.";

// The name of a lesson that has not been saved yet (a new lesson, made from
// the template): in the title bar, the save question, the report and on paper.
inline constexpr std::string_view kUntitled = "Senza titolo";

// The status bar after a lesson or a page was saved (%1: the file's name);
// UTF-8.
inline constexpr const char* kSavedNote = "Salvato: %1";

// Start-up.
inline constexpr std::string_view kCantCreateFont = "Can't create ELNCN font.";
inline constexpr std::string_view kFontInstallFailure = "ELNCN font installation failure.";
inline constexpr std::string_view kCantFindReadOnlyBmp = "Can't find m_ReadOnlyCrcBmp";
inline constexpr std::string_view kCantStartSplashTimer = "Can't start splash timer!";
inline constexpr std::string_view kOutOfResources =
    "CVL32EApp::GetGlobalID - Out of system resources !";

// Dialog 169, the resolution note (UTF-8: the caption is not Windows-1252).
inline constexpr const char* kNoteCaption = "\xD7\x94\xD7\xA2\xD7\xA8\xD7\x94 "
                                            "\xD7\x97\xD7\xA9\xD7\x95\xD7\x91\xD7\x94!";
inline constexpr const char* kNoteSupported = "The following screen resolutions are supported:";
inline constexpr const char* kNoteSizes = "640x480, 800x600, 1024x768";
inline constexpr const char* kNotePreferred =
    "The preferred screen resolution is 800 by 600 pixels.";
inline constexpr const char* kNoteExit =
    "This program will exit if unsupported screen resolution selected!";
inline constexpr const char* kNoteCheckBox = "Don't display this message again.";
inline constexpr const char* kNoteClose = "Chiude";

// The About box (dialog 100), in UTF-8: what the product is, its version
// and licence (%1).
inline constexpr const char* kAboutCaption = "Informazioni su Voltaria";
inline constexpr const char* kAboutWhat =
    "Simulatore di circuiti in corrente continua per la scuola";
inline constexpr const char* kAboutVersion = "Versione %1";
inline constexpr const char* kAboutLicence = "Licenza: %1";

// Main frame.
inline constexpr std::string_view kCantSetResolutionTimer = "Can't set resolution timer!";
inline constexpr std::string_view kCantSetArrowsTimer = "Can't set arrows timer!";
inline constexpr std::string_view kCantSetBellTimer = "Can't set bell timer!";
inline constexpr std::string_view kCantSetVentTimer = "Can't set vent timer!";
inline constexpr std::string_view kScreenChanged =
    "Screen dimensions were changed. Exit application.";
inline constexpr std::string_view kScreenChangedCaption = "Warning!";
// 32783 and 32782.
inline constexpr const char* kToolBarTitle = "Barra Strumenti";
inline constexpr const char* kModelBarTitle = "Barra Componenti";
// 10505 and 10506: the Start/stop all item while the circuits are stopped
// or running.
inline constexpr const char* kStartStopAll = "Avvia/Interrompi &Tutto";
inline constexpr const char* kStopAll = "Ferma &Tutto";
// The status bar when a start leaves nothing running.
inline constexpr const char* kEmptyCircuit =
    "Il circuito \"%1\" \u00E8 vuoto: aggiungi dei componenti prima di avviarlo.";
inline constexpr const char* kNothingStarted = "Nessun circuito \u00E8 partito.";
// The status bar's idle text and its three indicator panes.
inline constexpr const char* kReady = "Pronto";
inline constexpr const char* kCapsPane = "MA";
inline constexpr const char* kNumPane = "NUM";
inline constexpr const char* kScrollPane = "BS";

// Go to file.
inline constexpr std::string_view kGotoCaption = "Comando VaiAlFile";
inline constexpr std::string_view kGotoIllegalName = "Nome dell'archivio illegale -";
inline constexpr std::string_view kGotoNotFound = "Non trovo - ";

// Our own texts for what the original left to its class library.
// The close question (%s: the lesson's title), and the line put before it
// when a save answered with Yes did not happen.
inline constexpr std::string_view kSaveQuestion = "Salvare le modifiche a %s?";
inline constexpr std::string_view kNotSaved = "La lezione non \xE8 stata salvata.";
// The save dialog's question for a name the lesson extension was added to.
inline constexpr std::string_view kReplaceQuestion =
    "L'archivio \n%s\n esiste gi\xE0. Sostituirlo?";
// A name in the save dialog that is no plain file.
inline constexpr std::string_view kNotAFile = "L'archivio \n%s\n non \xE8 un file normale.";
inline constexpr std::string_view kCantSave = "Impossibile salvare la lezione.";
inline constexpr const char* kOpenFilter = "VL32 Files (*.odc *.ODC)";
inline constexpr std::string_view kHelpMissing =
    "La guida di Voltaria non \xE8 disponibile in questa installazione.";

} // namespace voltaria::shell::strings
