// The numbered texts of the simulator's string table that the circuit core
// writes into reports and names (Windows-1252 bytes).
#pragma once

namespace voltaria::circuit {

inline constexpr int kStrNotConnected = 126;    // " -L'elemento non è collegato."
inline constexpr int kStrDataError = 127;       // "- Errore nei dati"
inline constexpr int kStrShortedSources = 135;  // " - Shorted sources."
inline constexpr int kStrCannotProcess = 9032; // "Non si può elaborare questo circuito!"
inline constexpr int kStrIn = 10002;            // "in"
inline constexpr int kStrSingleCircuit = 10003; // "Collegare tutti i componenti ..."
// Our own texts, numbered beyond the designed table.
inline constexpr int kStrNoSource = 10100; // "Manca un generatore ..."

// The text of one of the numbers above; an empty text for any other number.
const char* CircuitString(int id);

} // namespace voltaria::circuit
