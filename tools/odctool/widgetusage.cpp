// The help texts of the commands in the widgets module, kept in the tool
// itself so that its help text needs no widget library.
#include "toolmodule.h"

namespace odctool {

// A const at namespace scope has internal linkage in C++. Only the earlier extern declaration in
// toolmodule.h makes this definition visible to other source files, so without that include their
// references would stay unresolved at link time.
const char* const kRenderUsage =
    "  render LESSON.odc -o PAGE.png [--run] [--screen WxH] [--scale K]\n"
    "            draw the lesson page off screen as the student sees it: circuits\n"
    "            with their components, texts, tables and buttons (also a JSON\n"
    "            lesson); --run starts every circuit first and lets two seconds\n"
    "            and a few animation steps pass, so lamps glow, needles and\n"
    "            tables show the readings; --scale draws at that device pixel\n"
    "            ratio (0.25 to 8, default 1), sharp rather than enlarged; the\n"
    "            picture is as large as the controls reach, within the lesson\n"
    "            page; its format follows the extension of PAGE (.png, .jpg,\n"
    "            .bmp, ...); exit status 0 written, 1 not written or a circuit\n"
    "            could not be analysed, 2 the lesson cannot be read\n";

// Adjacent literals are joined with nothing between them, so each piece carries its own newline;
// without it, two lines of help would run together. The command is indented by two spaces and its
// description by twelve, a layout the three texts share.
const char* const kCheckUsage =
    "  check LESSON\n"
    "            look at a lesson as the program shows it at 640x480, 800x600 and\n"
    "            1024x768 and list what a student would find broken, each finding\n"
    "            with the control's name: errors for controls beyond the page or\n"
    "            over each other (tables at the size their rows give them), texts\n"
    "            and captions that do not fit their box, table rows of meters that\n"
    "            no shown column gives a reading, buttons leading to lessons that\n"
    "            do not exist, circuits that cannot be analysed; warnings for\n"
    "            graphs without settings; exit status 0 no errors (warnings\n"
    "            allowed), 1 errors found, 2 the lesson cannot be read\n";

// The numbers quoted here (zoom 1 to 4, default 2, ratio default 1) are plain text tied to no
// constant, so a change to what the option accepts has to be repeated here by hand.
const char* const kArtSheetUsage =
    "  art-sheet --band 46|68|71 -o FILE.png [--zoom N] [--ratio R]\n"
    "            draw every picture of a screen band on one sheet: the component\n"
    "            pictures by number in all orientations, previews of what the\n"
    "            models draw over them, the component bar buttons and the\n"
    "            program's pictures. --zoom magnifies the sheet (1 to 4, default\n"
    "            2, pixels stay square); --ratio draws the pictures for that\n"
    "            device pixel ratio (default 1); the picture format follows the\n"
    "            extension of FILE (.png, .jpg, .bmp, ...)\n";

} // namespace odctool
