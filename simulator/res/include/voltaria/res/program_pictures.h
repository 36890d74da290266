// The pictures of the simulator program and of its setup program, by their
// resource numbers: toolbar images, the current-direction arrows, the run
// button, the shared bitmaps, the splash and the icons.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace voltaria::res {

// The program's picture of that number (140 to 160 toolbar, 144 to 147 and
// 7025 to 7028 current arrows, 132, 7029 and 7031 run button, 134 stopwatch
// reset, 161 read-only mark, 162 splash and about picture, 170 resolution
// note), drawn for a screen whose device pixels are `devicePixelRatio` times
// finer than its logical pixels (0.25 to 8). The image is ARGB32
// premultiplied on a transparent background, carries the ratio, and has
// round(logical size x ratio) pixels. Null for an unknown number or a ratio
// out of range.
QImage LoadProgramPicture(unsigned number, double devicePixelRatio = 1.0);

// The setup program's pictures: 131 the restart button image, 134 the browse
// button image. Their numbers are the setup program's own.
QImage LoadSetupPicture(unsigned number, double devicePixelRatio = 1.0);

// The application icon, `size` x `size` pixels (1 to 1024); null otherwise.
QImage LoadApplicationIcon(int size);

// The numbers there are pictures of, ascending.
std::vector<unsigned> ProgramPictureNumbers();
std::vector<unsigned> SetupPictureNumbers();

// What a picture shows, in a few words ("Toolbar: Save."), for people.
QString ProgramPictureTitle(unsigned number);
QString SetupPictureTitle(unsigned number);

} // namespace voltaria::res
