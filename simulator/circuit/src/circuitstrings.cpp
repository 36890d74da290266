/*
 * Maps message ids to fixed texts; an unknown id gives an empty string, not null. Accented letters
 * are single Latin-1 bytes (\xE8, \xF2), so the texts must not be decoded as UTF-8.
 */
#include "voltaria/circuit/circuitstrings.h"

namespace voltaria::circuit {

const char* CircuitString(int id) {
    switch (id) {
    case kStrNotConnected:
        return " -L'elemento non \xE8 collegato.";
    case kStrDataError:
        return "- Errore nei dati";
    case kStrShortedSources:
        return " - Shorted sources.";
    case kStrCannotProcess:
        return "Non si pu\xF2 elaborare questo circuito!";
    case kStrIn:
        return "in";
    case kStrSingleCircuit:
        return "Collegare tutti i componenti per formare UN SOLO circuito.";
    case kStrNoSource:
        return "Manca un generatore (una pila, per esempio).";
    default:
        return "";
    }
}

} // namespace voltaria::circuit
