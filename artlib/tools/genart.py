#!/usr/bin/env python3
"""Draws every picture of Voltaria as SVG and writes the picture list.

    python3 artlib/tools/genart.py           write the drawings
    python3 artlib/tools/genart.py --check   write nothing; exit 1 when a file
                                             on disk differs from the drawing

It writes, relative to the repository:
    artlib/art/<band>/...        component pictures, one drawing per screen
                                 band (46, 68, 71) on that band's pixel grid
    artlib/art/manifest.txt      the picture list of the picture libraries
    models/res/buttons/NNN.svg   component bar buttons, 24 x 24
    models/res/buttons.qrc
    simulator/res/art/...        the program's own pictures
    simulator/res/art.qrc
The drawings are kept in the repository; this script is how they are made.
"""

import os
import sys

sys.dont_write_bytecode = True  # keep the tree clean of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import components as comp  # noqa: E402
import program as prog  # noqa: E402
from artkit import Canvas  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
MARK = "Drawn by artlib/tools/genart.py"

BANDS = (("46", 1, 1), ("68", 5, 4), ("71", 8, 5))


def along(n, num, den):
    """Length along the terminals: nearest pixel, halves up (ScaledLength)."""
    return (2 * n * num + den) // (2 * den)


def thickness(n, num, den):
    """Thickness across the terminals: nearest even pixel count."""
    return 2 * ((n * num + den) // (2 * den))


# Orientation transforms of the picture list. Upright pictures keep their
# top up when lying and to the left when standing, where the model library
# draws over their free side (charge bar, slider arrows) and where the label
# is not.
TURNS = None
UPRIGHT = "0 1 m0 m1"
METER_SIGNS = ["0", "sm1", "0", "s3"]
# With letters or signs: standing orientations use the drawing's standing
# variant ("s"), whose signs are turned to read upright once it stands.
UPRIGHT_SIGNS = ["0", "s1", "m0", "sm1"]
ROUND_SIGNS = ["0", "s1", "m0", "sm3"]
# The ground: lying, the lead turns down to the plates (mirrored for a
# terminal on the right); standing, the straight variant hangs from a
# terminal above (or stands on one below).
GROUND = ["0", "s1", "m0", "s3"]


class Drawing:
    def __init__(self, file, size, draw, note, sizing=("along", "thick"), standing=False):
        self.file, self.size, self.draw, self.note, self.sizing = file, size, draw, note, sizing
        self.standing = standing

    def canvas(self, num, den):
        w0, h0 = self.size
        f = {"along": along, "thick": thickness}
        W = f[self.sizing[0]](w0, num, den)
        H = f[self.sizing[1]](h0, num, den)
        c = Canvas(W, H, (0, 0, w0, h0), (0, 0, W, H), num / den)
        c.standing = self.standing
        return c


def standing_file(file):
    return file[:-len(".svg")] + "_standing.svg"


def standing_variant(d, turn):
    return Drawing(standing_file(d.file), d.size, d.draw,
                   d.note + " Standing variant: its signs read upright once turned to stand.",
                   d.sizing, turn)


T2 = (32, 16)
DRAWINGS = [
    Drawing("icons/short.svg", T2, comp.short_icon, "Short: a jumper wire."),
    Drawing("symbols/short.svg", T2, comp.short_symbol, "Short: a wire."),
    Drawing("icons/ground.svg", (16, 16), comp.ground_icon,
            "Ground: an earthing wire turning down to copper plates; its terminal is the middle "
            "of the left side."),
    Drawing("symbols/ground.svg", (16, 16), comp.ground_symbol,
            "Ground: a lead turning down to three bars; its terminal is the middle of the left side."),
    Drawing("icons/resistor.svg", T2, comp.resistor_icon,
            "Resistor: the model paints the colour bands over the body."),
    Drawing("symbols/resistor.svg", T2, comp.resistor_symbol, "Resistor: a rectangle."),
    Drawing("icons/rheostat.svg", comp.RHEOSTAT_SIZE, comp.rheostat_icon,
            "Variable resistor: a wound tube; the slider and its arrows are drawn over it."),
    Drawing("symbols/rheostat.svg", comp.RHEOSTAT_SIZE, comp.rheostat_symbol,
            "Variable resistor: a rectangle; the wiper is drawn over it."),
    Drawing("icons/knob.svg", comp.KNOB_SIZE, comp.knob_icon,
            "Variable resistor, slider knob: a grip as tall as the picture.", ("thick", "thick")),
    Drawing("symbols/knob.svg", comp.KNOB_SIZE, comp.knob_symbol,
            "Variable resistor, slider knob: the wiper arrow.", ("thick", "thick")),
    Drawing("controls/arrow.svg", comp.ARROW_SIZE, comp.arrow_control,
            "Step arrow of the slider, pointing the way the value grows.", ("thick", "thick")),
    Drawing("icons/current_source.svg", comp.SOURCE_SIZE, comp.current_source_icon,
            "Current source: drives current out of its second terminal."),
    Drawing("symbols/current_source.svg", comp.SOURCE_SIZE, comp.current_source_symbol,
            "Current source: a circle with the arrow of the current."),
    Drawing("icons/battery_cell.svg", comp.SOURCE_SIZE, comp.battery_aa_icon,
            "Battery, a round cell: positive on the right; the bottom eighth is the charge bar's."),
    Drawing("icons/battery_block.svg", comp.SOURCE_SIZE, comp.battery_9v_icon,
            "Battery, a block with snaps: positive on the right; the bottom eighth is the charge bar's."),
    Drawing("icons/battery_flat.svg", comp.SOURCE_SIZE, comp.battery_flat_icon,
            "Battery, a flat pack: positive on the right; the bottom eighth is the charge bar's."),
    Drawing("symbols/battery.svg", comp.SOURCE_SIZE, comp.battery_symbol,
            "Battery: the long plate is the positive one, on the right."),
    Drawing("icons/supply.svg", comp.SOURCE_SIZE, comp.supply_icon,
            "Power supply: positive terminal (red) on the right."),
    Drawing("symbols/supply.svg", comp.SOURCE_SIZE, comp.supply_symbol,
            "Power supply: a circle with its polarity."),
    Drawing("icons/diode.svg", T2, comp.diode_icon, "Diode: the band marks the cathode, on the right."),
    Drawing("symbols/diode.svg", T2, comp.diode_symbol, "Diode: conducts from left to right."),
    Drawing("icons/switch_open.svg", comp.SWITCH_SIZE, lambda c: comp.switch_icon(c, False),
            "Switch, open: a knife switch."),
    Drawing("icons/switch_closed.svg", comp.SWITCH_SIZE, lambda c: comp.switch_icon(c, True),
            "Switch, closed."),
    Drawing("symbols/switch_open.svg", comp.SWITCH_SIZE, lambda c: comp.switch_symbol(c, False),
            "Switch, open."),
    Drawing("symbols/switch_closed.svg", comp.SWITCH_SIZE, lambda c: comp.switch_symbol(c, True),
            "Switch, closed."),
    Drawing("icons/push.svg", comp.SWITCH_SIZE, lambda c: comp.push_icon(c, False),
            "Push button, released."),
    Drawing("icons/push_pressed.svg", comp.SWITCH_SIZE, lambda c: comp.push_icon(c, True),
            "Push button, pressed."),
    Drawing("symbols/push.svg", comp.SWITCH_SIZE, lambda c: comp.push_symbol(c, False),
            "Push button, released."),
    Drawing("symbols/push_pressed.svg", comp.SWITCH_SIZE, lambda c: comp.push_symbol(c, True),
            "Push button, pressed."),
    Drawing("icons/bulb.svg", comp.BULB_SIZE, comp.bulb_icon,
            "Bulb: glass and glow are regions of RGB(192,192,192) that the model fills."),
    Drawing("symbols/bulb.svg", comp.BULB_SIZE, comp.bulb_symbol,
            "Bulb: a white disc with a cross, filled by the model when lit."),
    Drawing("icons/bell.svg", comp.BELL_SIZE, lambda c: comp.bell_icon(c, False), "Bell, silent."),
    Drawing("icons/bell_ringing.svg", comp.BELL_SIZE, lambda c: comp.bell_icon(c, True),
            "Bell, ringing."),
    Drawing("symbols/bell.svg", comp.BELL_SIZE, lambda c: comp.bell_symbol(c, False), "Bell, silent."),
    Drawing("symbols/bell_ringing.svg", comp.BELL_SIZE, lambda c: comp.bell_symbol(c, True),
            "Bell, ringing."),
    Drawing("icons/fan.svg", comp.FAN_SIZE, comp.fan_icon,
            "Fan: the rotor turns behind the opening; frames replace the middle."),
    Drawing("symbols/fan.svg", comp.FAN_SIZE, comp.fan_symbol, "Fan: a circle with a propeller."),
    Drawing("icons/fuse.svg", T2, lambda c: comp.fuse_icon(c, False), "Fuse: a glass cartridge."),
    Drawing("icons/fuse_blown.svg", T2, lambda c: comp.fuse_icon(c, True),
            "Fuse, blown: the wire broken, the glass sooted."),
    Drawing("symbols/fuse.svg", T2, lambda c: comp.fuse_symbol(c, False), "Fuse."),
    Drawing("symbols/fuse_blown.svg", T2, lambda c: comp.fuse_symbol(c, True),
            "Fuse, blown: the wire broken."),
    Drawing("icons/voltmeter.svg", comp.METER_SIZE, lambda c: comp.meter_icon(c, "V", "blue"),
            "Voltmeter: the model draws the needle; the rest needle stands where it wipes it."),
    Drawing("icons/ammeter.svg", comp.METER_SIZE, lambda c: comp.meter_icon(c, "A", "red"),
            "Ammeter: the model draws the needle; the rest needle stands where it wipes it."),
    Drawing("symbols/voltmeter.svg", comp.METER_SIZE, lambda c: comp.meter_symbol(c, "V"),
            "Voltmeter."),
    Drawing("symbols/ammeter.svg", comp.METER_SIZE, lambda c: comp.meter_symbol(c, "A"),
            "Ammeter."),
    Drawing("icons/burnt.svg", comp.OVERLAY_SIZE, comp.burnt_icon,
            "Burnt-out overlay, drawn over the middle of a burnt bell or fan.", ("thick", "thick")),
    Drawing("symbols/burnt.svg", comp.OVERLAY_SIZE, comp.burnt_symbol,
            "Burnt-out overlay of the symbols.", ("thick", "thick")),
]


# Drawings with signs, and which way their standing variant turns them: a
# quarter clockwise for the standing pictures turned counter-clockwise, and
# the other way for the meter icons, whose dial goes right turned clockwise.
WITH_SIGNS = {"icons/ground.svg": True, "symbols/ground.svg": True,
              "icons/battery_cell.svg": True, "icons/battery_block.svg": True,
              "icons/battery_flat.svg": True, "symbols/battery.svg": True,
              "symbols/supply.svg": True, "symbols/voltmeter.svg": True,
              "symbols/ammeter.svg": True, "icons/voltmeter.svg": "ccw",
              "icons/ammeter.svg": "ccw"}
DRAWINGS += [standing_variant(d, WITH_SIGNS[d.file]) for d in DRAWINGS if d.file in WITH_SIGNS]


def fan_frames(num, den):
    """The rotor windows of the fan, one per frame: (file, canvas)."""
    base = next(d for d in DRAWINGS if d.file == "icons/fan.svg").canvas(num, den)
    x, y, w, h = comp.fan_frame_window(base)
    frames = []
    for k in range(comp.FAN_FRAMES):
        c = base.window(x, y, w, h)
        comp.fan_drawing(c, k * comp.FAN_STEP)
        frames.append((f"icons/fan_frame_{k:02d}.svg", c,
                       f"Fan, animation frame {k}: the middle of the fan with the rotor turned "
                       f"{k * comp.FAN_STEP:g} degrees."))
    return frames


# The picture list: (first number, drawing, transforms, title). Transforms
# None is a block turned 0, 1, 2, 3; four words a block; one word a single.
MANIFEST = [
    ("Short", [(1059, "icons/short.svg", TURNS, "Short, icon"),
               (1356, "symbols/short.svg", TURNS, "Short, symbol")]),
    ("Ground: one terminal, at the middle of the left side; the plates always lie under\n"
     "# the lead, as school books draw them, except when the terminal is below", [
        (1051, "icons/ground.svg", GROUND, "Ground, icon"),
        (1300, "symbols/ground.svg", GROUND, "Ground, symbol")]),
    ("Resistor", [(1068, "icons/resistor.svg", TURNS, "Resistor, icon"),
                  (1304, "symbols/resistor.svg", TURNS, "Resistor, symbol")]),
    ("Variable resistor, its slider knobs and the step arrows (up-step and down-step of a\n"
     "# horizontal component, then of a vertical one)", [
        (1063, "icons/rheostat.svg", UPRIGHT, "Variable resistor, icon"),
        (1308, "symbols/rheostat.svg", UPRIGHT, "Variable resistor, symbol"),
        (1027, "icons/knob.svg", UPRIGHT, "Slider knob, icon"),
        (1380, "symbols/knob.svg", UPRIGHT, "Slider knob, symbol"),
        (1384, "controls/arrow.svg", "0", "Slider arrow, step up, lying"),
        (1385, "controls/arrow.svg", "1", "Slider arrow, step up, standing"),
        (1386, "controls/arrow.svg", "2", "Slider arrow, step down, lying"),
        (1387, "controls/arrow.svg", "3", "Slider arrow, step down, standing")]),
    ("Current source", [(1116, "icons/current_source.svg", UPRIGHT, "Current source, icon"),
                        (1312, "symbols/current_source.svg", UPRIGHT, "Current source, symbol")]),
    ("Battery: three pictures to choose from, and the symbol", [
        (1031, "icons/battery_cell.svg", UPRIGHT_SIGNS, "Battery, round cell"),
        (1039, "icons/battery_block.svg", UPRIGHT_SIGNS, "Battery, block"),
        (1043, "icons/battery_flat.svg", UPRIGHT_SIGNS, "Battery, flat pack"),
        (1316, "symbols/battery.svg", UPRIGHT_SIGNS, "Battery, symbol")]),
    ("Power supply", [(1035, "icons/supply.svg", UPRIGHT, "Power supply, icon"),
                      (1389, "symbols/supply.svg", UPRIGHT_SIGNS, "Power supply, symbol")]),
    ("Diode", [(1055, "icons/diode.svg", TURNS, "Diode, icon"),
               (1320, "symbols/diode.svg", TURNS, "Diode, symbol")]),
    ("Switch", [(1076, "icons/switch_open.svg", UPRIGHT, "Switch, icon"),
                (1080, "icons/switch_closed.svg", UPRIGHT, "Switch closed, icon"),
                (1324, "symbols/switch_open.svg", UPRIGHT, "Switch, symbol"),
                (1360, "symbols/switch_closed.svg", UPRIGHT, "Switch closed, symbol")]),
    ("Bulb", [(1084, "icons/bulb.svg", UPRIGHT, "Bulb, icon"),
              (1328, "symbols/bulb.svg", UPRIGHT, "Bulb, symbol")]),
    ("Push button", [(1088, "icons/push.svg", UPRIGHT, "Push button, icon"),
                     (1092, "icons/push_pressed.svg", UPRIGHT, "Push button pressed, icon"),
                     (1332, "symbols/push.svg", UPRIGHT, "Push button, symbol"),
                     (1364, "symbols/push_pressed.svg", UPRIGHT, "Push button pressed, symbol")]),
    ("Bell, and the burnt-out overlays of bell and fan", [
        (1096, "icons/bell.svg", UPRIGHT, "Bell, icon"),
        (1100, "icons/bell_ringing.svg", UPRIGHT, "Bell ringing, icon"),
        (1336, "symbols/bell.svg", UPRIGHT, "Bell, symbol"),
        (1368, "symbols/bell_ringing.svg", UPRIGHT, "Bell ringing, symbol"),
        (1120, "icons/burnt.svg", "0", "Burnt out, icon overlay"),
        (1388, "symbols/burnt.svg", "0", "Burnt out, symbol overlay")]),
    ("Fan", [(1112, "icons/fan.svg", UPRIGHT, "Fan, icon"),
             (1340, "symbols/fan.svg", UPRIGHT, "Fan, symbol")]),
    ("Fuse", [(1104, "icons/fuse.svg", TURNS, "Fuse, icon"),
              (1108, "icons/fuse_blown.svg", TURNS, "Fuse blown, icon"),
              (1344, "symbols/fuse.svg", TURNS, "Fuse, symbol"),
              (1376, "symbols/fuse_blown.svg", TURNS, "Fuse blown, symbol")]),
    ("Meters: orientation 2 stands upright like 0, the dial of 1 to the left and of 3 to the\n"
     "# right, where the model library puts the needle", [
        (1072, "icons/voltmeter.svg", METER_SIGNS, "Voltmeter, icon"),
        (1348, "symbols/voltmeter.svg", ROUND_SIGNS, "Voltmeter, symbol"),
        (1047, "icons/ammeter.svg", METER_SIGNS, "Ammeter, icon"),
        (1352, "symbols/ammeter.svg", ROUND_SIGNS, "Ammeter, symbol")]),
]

# Fan frames: 12 per orientation, orientation by orientation as the model asks
# for them, each turned like the fan's own picture.
FAN_FRAME_FIRST = ((1130, "0"), (1142, "1"), (1166, "m0"), (1154, "m1"))
FAN_ORIENTATION_NAMES = {"0": "orientation 0", "1": "orientation 1", "m0": "orientation 2",
                         "m1": "orientation 3"}

HEADER = """\
# Pictures of the picture libraries, by number. Written by
# artlib/tools/genart.py together with the drawings; change the script.
#
# One entry a line. Blank lines and everything from a '#' to the end of the
# line are ignored; fields are separated by spaces or tabs; a title in double
# quotes may close the line (for people: messages, the contact sheet).
#
#   n file                   A picture block: numbers n, n+1, n+2 and n+3 are
#                            the drawing in orientations 0, 1, 2 and 3, turned
#                            0, 1, 2 and 3 quarter turns.
#   n file t0 t1 t2 t3       A picture block whose orientations are made by the
#                            transforms given.
#   n file t                 A single picture: number n is the drawing made by
#                            transform t. For animation frames, knobs, arrows
#                            and overlays, which are not asked for as blocks.
#
# A transform is 0, 1, 2 or 3 quarter turns counter-clockwise, or m0, m1, m2,
# m3: the drawing mirrored left to right first, then turned. Orientation 0 is
# the drawing as it stands, with the first terminal on the left; 1 has the
# first terminal at the bottom, 2 on the right, 3 at the top.
#
# `file` is an SVG drawing under art/<band>/ (46, 68 and 71, one per screen
# band); each band's drawing has that band's size. Numbers are decimal; each
# number may be served by one entry only.
"""


def manifest_text():
    lines = [HEADER]
    for heading, rows in MANIFEST:
        lines.append(f"\n# {heading}.")
        for first, file, transforms, title in rows:
            if isinstance(transforms, list):
                # Four single pictures, the standing ones from the variant.
                for k, t in enumerate(transforms):
                    f = file
                    if t.startswith("s"):
                        f, t = standing_file(file), t[1:]
                    lines.append(f"{first + k:<5d} {f:<32s} {t:<11s} \"{title}\"")
                continue
            t = "" if transforms is None else transforms
            lines.append(f"{first:<5d} {file:<32s} {t:<11s} \"{title}\"")
    lines.append("\n# Fan, animation frames: the middle of the fan with the rotor turned "
                 f"{comp.FAN_STEP:g} degrees\n# a frame, pasted over the picture's middle.")
    for first, transform in FAN_FRAME_FIRST:
        for k in range(comp.FAN_FRAMES):
            file = f"icons/fan_frame_{k:02d}.svg"
            title = f"Fan frame {k}, {FAN_ORIENTATION_NAMES[transform]}"
            lines.append(f"{first + k:<5d} {file:<32s} {transform:<11s} \"{title}\"")
    return "\n".join(lines) + "\n"


# --- Component bar buttons ------------------------------------------------------------
# 24 x 24, the icons of the components, horizontal.

LIT = ("#fff38a", "#fffde0")


def button(box, lead_y, draw):
    """A button: the icon's design `box` (square) fills the 24 x 24 button;
    the leads stay on the icon's middle line, `lead_y` in design units."""
    def make():
        c = Canvas(24, 24, box, (0, 0, 24, 24), None)
        c.lead_y = lead_y
        draw(c)
        return c
    return make


LONG = ((5, -3, 22, 22), 8)         # 32 x 16 icons: the body fills the button
WIRE = ((4, -4, 24, 24), 8)         # the short's wire
MIDDLE = ((4, 0, 24, 24), 12)       # 32 x 24 icons
WIDE = ((1, -3, 30, 30), 12)        # 32 x 24 icons that fill their width
TALL = ((2, 0, 28, 28), 16)         # 32 x 32 icons standing on their lead line
SQUARE = ((1, 1, 30, 30), 16)       # 32 x 32 icons that fill their picture


def rheostat_button(c):
    comp.rheostat_icon(c)
    knob = c.sub((0, 0, 6, 24), (c.ex(13), c.ey(0), 6 * c.kx, 24 * c.ky))
    comp.knob_icon(knob)


BUTTONS = {
    801: ("Short", button(*WIRE, comp.short_icon)),
    802: ("Ground", button((-1, -1, 18, 18), 8, comp.ground_icon)),
    803: ("Resistor", button(*LONG, lambda c: comp.resistor_icon(
        c, bands=("#804000", "#000000", "#ff0000", "#ffcc66")))),
    810: ("Variable resistor", button(*WIDE, rheostat_button)),
    806: ("Current source", button(*MIDDLE, comp.current_source_icon)),
    807: ("Battery", button(*MIDDLE, comp.battery_aa_icon)),
    860: ("Power supply", button(*MIDDLE, comp.supply_icon)),
    816: ("Diode", button(*LONG, comp.diode_icon)),
    822: ("Switch", button(*MIDDLE, lambda c: comp.switch_icon(c, False))),
    855: ("Bulb", button(*TALL, lambda c: comp.bulb_icon(c, *LIT))),
    856: ("Push button", button(*MIDDLE, lambda c: comp.push_icon(c, False))),
    857: ("Bell", button(*TALL, lambda c: comp.bell_icon(c, False))),
    858: ("Fan", button(*SQUARE, comp.fan_icon)),
    859: ("Fuse", button(*LONG, lambda c: comp.fuse_icon(c, False))),
    851: ("Voltmeter", button(*WIDE, lambda c: comp.meter_icon(c, "V", "blue"))),
    852: ("Ammeter", button(*WIDE, lambda c: comp.meter_icon(c, "A", "red"))),
}


def buttons_qrc():
    files = "".join(f"    <file>buttons/{n}.svg</file>\n" for n in sorted(BUTTONS))
    return ("<!DOCTYPE RCC>\n<!-- Written by artlib/tools/genart.py. -->\n<RCC version=\"1.0\">\n"
            "  <qresource prefix=\"/voltmdls\">\n" + files + "  </qresource>\n</RCC>\n")


# --- The program's pictures ---------------------------------------------------------------

def program_pictures():
    """(path under simulator/res/art, canvas, note)."""
    out = []
    for number, (name, draw) in sorted(prog.TOOLBAR.items()):
        c = prog.tool_canvas()
        draw(c)
        out.append((f"{number}.svg", c, f"Toolbar: {name}."))
    for number, (name, direction, phase) in sorted(prog.CURRENT_ARROWS.items()):
        out.append((f"{number}.svg", prog.current_arrow(direction, phase), f"{name}."))
    out.append(("132.svg", prog.run_button(0), "Run button, stopped."))
    out.append(("7029.svg", prog.run_button(1), "Run button, running, first step."))
    out.append(("7031.svg", prog.run_button(2), "Run button, running, second step."))
    out.append(("134.svg", prog.reset_glyph(), "Stopwatch reset button."))
    out.append(("161.svg", prog.lock(), "Read-only circuit mark."))
    out.append(("162.svg", prog.splash(), "Splash and about picture."))
    out.append(("170.svg", prog.resolution_icon(), "Screen resolution note."))
    out.append(("voltaria.svg", prog.app_icon(), "Application icon."))
    out.append(("setup/131.svg", prog.setup_restart(), "Setup: restart button image."))
    out.append(("setup/134.svg", prog.setup_browse(), "Setup: browse button image."))
    return out


def art_qrc(paths):
    files = "".join(f"    <file>art/{p}</file>\n" for p in sorted(paths))
    return ("<!DOCTYPE RCC>\n<!-- Written by artlib/tools/genart.py. -->\n<RCC version=\"1.0\">\n"
            "  <qresource prefix=\"/voltstu\">\n" + files + "  </qresource>\n</RCC>\n")


# --- Writing ---------------------------------------------------------------------------------

def outputs():
    """Every file the script makes: {path relative to ROOT: text}."""
    files = {}
    for band, num, den in BANDS:
        for d in DRAWINGS:
            c = d.canvas(num, den)
            d.draw(c)
            files[f"artlib/art/{band}/{d.file}"] = c.svg(d.note)
        for file, c, note in fan_frames(num, den):
            files[f"artlib/art/{band}/{file}"] = c.svg(note)
    files["artlib/art/manifest.txt"] = manifest_text()
    for number, (name, make) in BUTTONS.items():
        files[f"models/res/buttons/{number}.svg"] = make().svg(f"Component bar button: {name}.")
    files["models/res/buttons.qrc"] = buttons_qrc()
    program = program_pictures()
    for path, c, note in program:
        files[f"simulator/res/art/{path}"] = c.svg(note)
    files["simulator/res/art.qrc"] = art_qrc([p for p, _, _ in program])
    return files


# Folders whose SVG files all come from this script: anything else there is
# left over from an earlier version and goes.
OWNED = ["artlib/art/46", "artlib/art/68", "artlib/art/71", "models/res/buttons",
         "simulator/res/art"]


def stale(files):
    found = []
    for folder in OWNED:
        base = os.path.join(ROOT, folder)
        for dirpath, _, names in os.walk(base):
            for name in names:
                rel = os.path.relpath(os.path.join(dirpath, name), ROOT).replace(os.sep, "/")
                if name.endswith(".svg") and rel not in files:
                    found.append(rel)
    return found


def main(argv):
    check = "--check" in argv[1:]
    files = outputs()
    differing = []
    for rel, text in sorted(files.items()):
        path = os.path.join(ROOT, rel)
        try:
            with open(path, encoding="utf-8") as f:
                same = f.read() == text
        except FileNotFoundError:
            same = False
        if same:
            continue
        differing.append(rel)
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
    leftovers = stale(files)
    if check:
        for rel in differing:
            print(f"differs: {rel}")
        for rel in leftovers:
            print(f"not drawn by the script: {rel}")
        return 1 if differing or leftovers else 0
    for rel in leftovers:
        os.remove(os.path.join(ROOT, rel))
    print(f"{len(files)} files, {len(differing)} written, {len(leftovers)} removed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
