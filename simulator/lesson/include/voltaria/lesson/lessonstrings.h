// Texts of the lesson documents (Windows-1252 bytes).
#pragma once

#include <array>
#include <string_view>

namespace voltaria::lesson::strings {

// 123, with caption 125.
inline constexpr std::string_view kOldVersion =
    "Impossibile leggere il documento creato con una precedente versione di Ampwise. Usare il "
    "Convertitore per la traduzione dei documenti.";
inline constexpr std::string_view kOldVersionCaption = "Versione non valida";
// 9019 (with the path for %s), caption 9020.
inline constexpr std::string_view kReadOnlyFile =
    "L'archivio \n%s\n  - \xE8 di sola lettura! Cambia il nome a questo.";
inline constexpr std::string_view kReadOnlyCaption = "Nome errato in Salva con Nome.";
// 9021.
inline constexpr std::string_view kTemplateMissing =
    "L'archivio NEW_CIRC.ODC non esiste o \xE8 danneggiato!";
// 9000 to 9008: the undo texts of kinds 20 to 27, then the item with no entry.
inline constexpr std::array<std::string_view, 9> kUndoTexts{
    "&Annulla Muovi\tCtrl+Z",     "&Annulla Taglia\tCtrl+Z",
    "&Annulla Elimina\tCtrl+Z",   "&Annulla Incolla\tCtrl+Z",
    "&Annulla Ridimensiona\tCtrl+Z", "&Annulla Propriet\xE0\tCtrl+Z",
    "&Annulla Crea\tCtrl+Z",      "&Annulla Crea visualizzazione\tCtrl+Z",
    "&Annulla\tCtrl+Z"};

inline constexpr std::string_view kCantCreateTemp = "Can't Create temporary file!";
inline constexpr std::string_view kCantOpenTemp = "Can't open temporary file!";
inline constexpr std::string_view kTempNameError = "TempDocLoad: tempfile name errror!";
inline constexpr std::string_view kFixResolutionLeak = "Allocation problems during FixResolution!";

// Our own texts for files that cannot be read or written. %s is the path,
// %r the reason.
inline constexpr std::string_view kDamagedFile =
    "L'archivio \n%s\n  - \xE8 danneggiato e non pu\xF2 essere letto.\n(%r)";
inline constexpr std::string_view kCantOpenFile = "Impossibile aprire l'archivio \n%s\n(%r)";
inline constexpr std::string_view kCantSaveFile =
    "Impossibile salvare l'archivio \n%s\n(%r)\nL'archivio precedente non \xE8 stato modificato.";
inline constexpr std::string_view kErrorCaption = "Errore nell'archivio";

} // namespace voltaria::lesson::strings
