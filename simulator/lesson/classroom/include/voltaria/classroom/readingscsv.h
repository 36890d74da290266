// The class's readings side by side: every returned lesson's tables, filled
// by running their circuits as the simulator does, one row per student.
#pragma once

#include "voltaria/classroom/classstatus.h"

#include <string>
#include <vector>

namespace voltaria::classroom {

// CSV text (UTF-8, comma-separated, numbers with a point): the columns
// "studente", "nome", "consegnata", then one column per table cell read,
// headed "<table>/<row>/<column>" ("Misure/R1/Corrente(mA)"), in the order
// they are first met; a student whose lesson has no such cell leaves it
// blank. Only returned lessons take part; a lesson that cannot be read or
// whose circuit cannot be analysed has a row with the reason in the last
// column, "nota".
std::string ReadingsCsv(const std::vector<StudentRow>& rows);

} // namespace voltaria::classroom
