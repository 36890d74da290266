// Writes an N x N resistor grid as a lesson (with the lesson library's own
// writing code) and as an operating-point netlist, for peer_compare.sh.
//   gridgen N LESSON.odc NETLIST.cir
#include "benchcircuits.h"

#include "voltaria/lesson/lessonapp.h"
#include "voltaria/platform/messages.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

int main(int argc, char** argv) {
    const char* shape = argc == 5 ? argv[4] : "grid";
    const bool known = std::strcmp(shape, "grid") == 0 || std::strcmp(shape, "parallel") == 0 ||
                       std::strcmp(shape, "parallel-same") == 0;
    if ((argc != 4 && argc != 5) || !known || std::atoi(argv[1]) < 2) {
        std::fprintf(stderr, "usage: gridgen N LESSON.odc NETLIST.cir "
                             "[grid|parallel|parallel-same] (N >= 2)\n");
        return 2;
    }
    // Headless: nothing is shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication qt(argc, argv);
    voltaria::platform::StderrSink sink;
    voltaria::platform::ScopedMessageSink scoped(sink);
    CLessonApp app;
    const int n = std::atoi(argv[1]);
    const circuitgen::Circuit grid =
        std::strcmp(shape, "grid") == 0
            ? bench::Grid(n)
            : bench::Parallel(n, std::strcmp(shape, "parallel-same") == 0);
    std::string error;
    if (!circuitgen::WriteLesson(grid, app, argv[2], &error)) {
        std::fprintf(stderr, "gridgen: cannot write %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    std::ofstream netlist(argv[3]);
    netlist << bench::OpNetlist(grid);
    return netlist ? 0 : 1;
}
