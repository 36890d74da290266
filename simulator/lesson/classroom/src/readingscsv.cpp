/*
 * Builds one CSV table from the lessons that students have returned, one line per student and one
 * column per table cell. Each lesson is opened, the circuits behind its tables are run, and the
 * filled tables are stored under headings made of table, row and column name. The headings gather
 * across lessons, so the text is put together after the last lesson has been read. A lesson that
 * cannot be read or analysed keeps its line, with the reason in the last column.
 */
#include "voltaria/classroom/readingscsv.h"

#include "voltaria/classroom/filetimes.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/graphexport.h"
#include "voltaria/lesson/lessonapp.h"
#include "voltaria/lesson/tblctl.h"
#include "voltaria/lesson/tblfill.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/screen.h"
#include "voltaria/platform/text1252.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace voltaria::classroom {

namespace {

using lesson::CsvField;
using lesson::TableFill;

struct StudentReadings {
    // Points into the vector given to ReadingsCsv, which must outlive this object.
    const StudentRow* row = nullptr;
    std::map<std::string, std::string> values; // by column heading
    std::string note;
};

std::string Utf8(const std::string& cp1252) {
    return platform::DecodeForComponentFont(cp1252).trimmed().toStdString();
}

std::string Number(double value) {
    char buffer[64];
    // Nine significant digits, with numerical dust flattened: -3e-15 becomes "0" and one third
    // becomes "0.333333333".
    std::snprintf(buffer, sizeof buffer, "%.9g", std::fabs(value) < 1e-12 ? 0.0 : value);
    return buffer;
}

bool RunCircuit(CVL32EDoc& doc, COUT_VW_CrcCtl& circuit) {
    if (!circuit.network) {
        return false;
    }
    circuit.network->RunCircuit(RunInfoOf(doc, circuit));
    // A pass value of 3 after the run is taken as a failed analysis.
    return circuit.network->anlz.pass != 3;
}

// Reads one lesson and runs the circuits its tables read.
StudentReadings ReadLesson(const StudentRow& row, std::vector<std::string>& columns,
                           std::set<std::string>& known) {
    StudentReadings readings;
    readings.row = &row;
    const QString path = QString::fromStdString(row.lesson.string());
    // Changes a global setting to suit this file before it is read; ReadingsCsv puts the earlier
    // size back after the last lesson.
    platform::SetLogicalScreenSize(CVL32EDoc::DesignOfFile(path));
    CLessonApp app;
    CVL32EDoc doc(app);
    if (doc.ReadFile(row.lesson) != ReadStatus::Ok) {
        // With no values stored, every reading column of this student's line stays empty and the
        // note explains why.
        readings.note = "la lezione non si può leggere: " + doc.LastReadError();
        return readings;
    }
    std::set<COUT_VW_CrcCtl*> ran;
    for (int i = 0; i < doc.controls.GetCount(); ++i) {
        auto* table = dynamic_cast<COUT_VW_TblCtl*>(doc.controls.At(i));
        if (!table || !table->source) {
            continue;
        }
        // Tables may share a circuit: insert succeeds just the first time, so the circuit runs
        // once and its results serve the later tables too. After a failed run the table is still
        // filled, and a later failure replaces an earlier note.
        if (ran.insert(table->source).second && !RunCircuit(doc, *table->source)) {
            readings.note = "il circuito \"" + Utf8(table->source->Name()) + "\" non si può analizzare";
        }
        const TableFill fill = lesson::FillTable(*table, true);
        for (const lesson::TableRow& cells : fill.rows) {
            const auto put = [&](int column, const std::string& value) {
                if (!fill.kept[column]) {
                    return;
                }
                const std::string heading =
                    Utf8(table->Name()) + "/" + Utf8(cells.name) + "/" + Utf8(fill.headers[column]);
                // The set spans the lessons, while the vector keeps the order of first appearance,
                // which becomes the column order.
                if (known.insert(heading).second) {
                    columns.push_back(heading);
                }
                // Two cells with the same heading in one lesson share a column, and the later
                // value stays.
                readings.values[heading] = value;
            };
            put(lesson::kColumnData, Utf8(cells.texts[lesson::kColumnData]));
            // A missing reading gives an empty text, which differs from a measured "0".
            put(lesson::kColumnCurrent, cells.current ? Number(*cells.current) : std::string());
            put(lesson::kColumnVoltage, cells.voltage ? Number(*cells.voltage) : std::string());
            std::string power;
            for (double p : cells.power) {
                // Several powers share one cell: 1.5 and 2 give "1.5;2".
                power += (power.empty() ? "" : ";") + Number(p);
            }
            put(lesson::kColumnPower, power);
        }
    }
    return readings;
}

} // namespace

std::string ReadingsCsv(const std::vector<StudentRow>& rows) {
    // The runs' own messages (a sweep's complaints) are not for the teacher.
    platform::RecordingSink quiet;
    platform::ScopedMessageSink scope(quiet);
    const platform::ScreenSize screen = platform::LogicalScreenSize();
    std::vector<std::string> columns;
    std::set<std::string> known;
    std::vector<StudentReadings> all;
    for (const StudentRow& row : rows) {
        if (row.state == StudentState::Returned) {
            all.push_back(ReadLesson(row, columns, known));
        }
    }
    platform::SetLogicalScreenSize(screen);
    std::string csv = "studente,nome,consegnata";
    for (const std::string& column : columns) {
        csv += "," + CsvField(column);
    }
    csv += ",nota\n";
    for (const StudentReadings& readings : all) {
        const StudentRow& row = *readings.row;
        csv += CsvField(row.fileName.toStdString()) + "," +
               CsvField(row.displayName.toStdString()) + "," +
               (row.returned ? TimeText(*row.returned).toStdString() : std::string());
        // Walks the common column list, not the student's own values, so that each line has the
        // same number of fields as the heading line.
        for (const std::string& column : columns) {
            const auto it = readings.values.find(column);
            csv += "," + (it == readings.values.end() ? std::string() : CsvField(it->second));
        }
        csv += "," + CsvField(readings.note) + "\n";
    }
    return csv;
}

} // namespace voltaria::classroom
