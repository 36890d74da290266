"""The component pictures: set 1 (icons, drawn as the real part looks) and
set 2 (the school symbols, black on transparent), in orientation 0: lying
horizontally, first terminal on the left, terminals at the middles of the
ends. Every function draws on a canvas whose design box is the picture's size
in the smallest band.

Geometry that the model library computes over a picture is kept here exactly:
the meter's rest needle, the bulb's glow regions, the fan's rotor window, the
battery's charge bar area and the slider's free corners (see README.md).
"""

import math

from artkit import GLASS_GREY, INK, MATERIALS, WHITE, fmt


def cyl(c, y0, y1, mat):
    """Shading of a cylinder lying along x, lit from above."""
    m = MATERIALS[mat]
    return c.vgrad(y0, y1, [(0, m[1]), (0.25, m[0]), (0.6, m[1]), (1, m[2])])


def cylx(c, x0, x1, mat):
    """Shading of a cylinder standing along y, lit from the left."""
    m = MATERIALS[mat]
    return c.hgrad(x0, x1, [(0, m[1]), (0.25, m[0]), (0.6, m[1]), (1, m[2])])


def face(c, y0, y1, mat):
    """A flat face lit from the top."""
    m = MATERIALS[mat]
    return c.vgrad(y0, y1, [(0, m[0]), (1, m[1])])


def outline(mat):
    return MATERIALS[mat][3]


def highlight(c, x0, x1, y, opacity=0.55):
    c.hline(x0, x1, y, 1, WHITE, opacity=opacity)


# --- Short and ground ------------------------------------------------------------

def short_icon(c):
    c.lead(0, 8)
    c.lead(24, 32)
    c.merged([(6, 6, 26, 10, 2)], cyl(c, 6, 10, "red"), outline("red"))
    highlight(c, 8, 24, 7, 0.45)


def short_symbol(c):
    c.slead(0, 32)


COPPER_PLATE = [(0, "#ffd9b8"), (0.35, "#f0a060"), (0.75, "#c86a2c"), (1, "#8a4517")]


def ground_icon(c):
    # An earthing wire, green with yellow stripes, to three copper plates
    # lying one under the other, the widest on top, as school books draw a
    # ground. Lying, the wire comes from the terminal on the left and turns
    # down to the plates; the standing variant (turned to hang from a
    # terminal above) runs straight to them.
    step = max(1, round(1.5 * c.s))
    m = c.lead_row()
    if c.standing:
        X0, X1 = c.ex(0), c.ex(7)
        plates = ((6, 1, 15), (10, 3.5, 12.5), (13.5, 6, 10))
    else:
        X0, X1 = c.ex(0), c.ex(9)
        plates = None
    x, colour = X0, 0
    while x < X1:
        c.rect_px(x, m - 1, min(X1, x + step), m + 1, fill=("#2e9e3a", "#ffd23f")[colour])
        colour ^= 1
        x += step
    if plates:
        for (x0, y0, y1) in plates:
            c.rect(x0, y0, x0 + 2.5, y1, fill=c.hgrad(x0, x0 + 2.5, COPPER_PLATE), r=0.6)
        return
    Xc = c.ex(8)
    y, Y1 = m + 1, c.ey(9.5)
    while y < Y1:
        c.rect_px(Xc - 1, y, Xc + 1, min(Y1, y + step), fill=("#2e9e3a", "#ffd23f")[colour])
        colour ^= 1
        y += step
    for (y0, x0, x1) in ((9.5, 1, 15), (12, 3.5, 12.5), (14.5, 6, 10)):
        c.rect(x0, y0, x1, y0 + 1.5, fill=c.vgrad(y0, y0 + 1.5, COPPER_PLATE), r=0.4)


def ground_symbol(c):
    # Three bars, the widest nearest the terminal, under a lead: lying, the
    # lead comes from the terminal on the left and turns down to the bars;
    # the standing variant (turned to hang from a terminal above) runs
    # straight to them.
    if c.standing:
        c.slead(0, 7)
        c.vline(7, 1, 15, 2, INK)
        c.vline(11, 4, 12, 2, INK)
        c.vline(15, 6, 10, 2, INK)
        return
    # Under the lead there is room for three thin bars with a gap each.
    c.slead(0, 9)
    c.vline(8, 8, 10, 2, INK)
    c.hline(1, 15, 10.5, 1, INK)
    c.hline(3.5, 12.5, 12.5, 1, INK)
    c.hline(6, 10, 14.5, 1, INK)


# --- Resistors -------------------------------------------------------------------

def resistor_icon(c, bands=None):
    c.lead(0, 7)
    c.lead(25, 32)
    c.merged([(6, 4, 26, 12, 3)], cyl(c, 4, 12, "beige"), outline("beige"))
    if bands:
        # Only the component bar button paints them; in a circuit the model
        # library does, in the colours of the value.
        k = c.sw(1)
        for i, colour in enumerate(bands):
            x = 9.5 + 2.5 * i + (2 if i == 3 else 0)
            c.rect_px(c.ex(x), c.ey(4) + k, c.ex(x + 1.5), c.ey(12) - k, fill=colour)
    highlight(c, 8, 24, 5.5, 0.6)


def resistor_symbol(c):
    c.slead(0, 8)
    c.slead(24, 32)
    c.rect(8, 4, 24, 12, stroke=INK, w=2)


# The slider's track runs over the middle 80 % of the picture; the arrow
# buttons take the top corners (see README.md).
RHEOSTAT_SIZE = (32, 24)
KNOB_SIZE = (6, 24)
ARROW_SIZE = (8, 8)


def rheostat_icon(c):
    # The top corners stay free for the step arrows.
    c.lead(0, 3)
    c.lead(29, 32)
    for x0 in (1, 26):
        c.rect(x0, 17, x0 + 5, 20, fill=face(c, 17, 20, "slate"), stroke=outline("slate"), r=1)
    for x0 in (2, 27):
        c.rect(x0, 8.5, x0 + 3, 18, fill=cylx(c, x0, x0 + 3, "slate"), stroke=outline("slate"), r=1)
    # A ceramic tube wound with resistance wire.
    c.rect(5, 9, 27, 15, fill=cyl(c, 9, 15, "copper"), stroke=outline("copper"))
    X0, X1 = c.ex(5) + 1, c.ex(27) - 1
    Y0, Y1 = c.ey(9) + c.sw(1), c.ey(15) - c.sw(1)
    pitch = 2 * c.s
    x = X0 + pitch / 2
    while x < X1 - 0.5:
        px = math.floor(x)
        c.rect_px(px, Y0, px + 1, Y1, fill="#7a3a12", opacity=0.55)
        x += pitch
    highlight(c, 6, 26, 10.5, 0.45)


def rheostat_symbol(c):
    c.slead(0, 4)
    c.slead(28, 32)
    c.rect(4, 8, 28, 16, stroke=INK, w=2)


def knob_icon(c):
    # A slider grip that clamps the tube; as tall as the picture, so that it
    # stands in the same place whether it is drawn at the picture's top or
    # centred on it.
    c.rect(0, 8, 6, 17.5, fill=cylx(c, 0, 6, "blue"), stroke=outline("blue"), r=1.5)
    for y in (10.5, 12.25, 14):
        c.hline(1.5, 4.5, y, 1, WHITE, opacity=0.8)
    c.hline(1, 5, 16.25, 1, MATERIALS["blue"][3], opacity=0.6)


def knob_symbol(c):
    # The wiper: an arrow from below onto the resistor.
    c.polygon([(0, 21), (6, 21), (3, 16)], fill=INK)
    c.vline(3, 20, 24, 2, INK)


def arrow_control(c):
    c.rect(0, 0, 8, 8, fill=face(c, 0, 8, "ceramic"), stroke=MATERIALS["steel"][3], r=2)
    c.polygon([(2.75, 1.75), (2.75, 6.25), (6, 4)], fill="#1f2933")


# --- Sources ---------------------------------------------------------------------
# The second terminal (the right one as drawn) is the positive one: a source
# drives the current out of it.

SOURCE_SIZE = (32, 24)


def current_source_icon(c):
    c.lead(0, 4)
    c.lead(28, 32)
    c.merged([(4, 3, 28, 21, 3)], c.vgrad(3, 21, [(0, "#ffd09a"), (0.5, "#ff9a2e"),
                                                   (1, "#c76400")]), outline("orange"))
    highlight(c, 6, 26, 4.5, 0.5)
    # The emblem: the school symbol of a current source.
    c.circle(16, 11.5, 6.5, fill=WHITE, stroke=MATERIALS["orange"][2], w=1)
    c.hline(11, 17, 11.5, 1.5, "#1f2933")
    c.polygon([(16.5, 8.5), (16.5, 14.5), (21, 11.5)], fill="#1f2933")
    # Feet.
    c.rect(6, 20, 10, 22, fill=MATERIALS["black"][2], r=0.5)
    c.rect(22, 20, 26, 22, fill=MATERIALS["black"][2], r=0.5)


def current_source_symbol(c):
    c.slead(0, 8)
    c.slead(24, 32)
    c.circle(16, 12, 8, stroke=INK, w=2)
    c.hline(11, 18, 12, 2, INK)
    c.polygon([(17, 8.5), (17, 15.5), (21.5, 12)], fill=INK)


def supply_icon(c):
    c.lead(0, 4)
    c.lead(28, 32)
    c.merged([(4, 3, 28, 21, 3)], c.vgrad(3, 21, [(0, "#7d8a99"), (0.5, "#4d5968"),
                                                   (1, "#2b3440")]), outline("slate"))
    highlight(c, 6, 26, 4.5, 0.35)
    # A display showing volts, a knob and the two terminals.
    c.rect(6.5, 6, 18.5, 13, fill="#0f2d18", stroke="#0a1d10", r=1)
    for i, top in enumerate((10.5, 9.5, 8.5, 7.5)):
        c.rect(8 + 2.5 * i, top, 9.5 + 2.5 * i, 11.5, fill="#62f06a" if i < 3 else "#2b6e31")
    c.circle(23.5, 9.5, 3.5, fill=c.rad(22.5, 8.5, 3.5, [(0, "#6b7480"), (1, "#15191e")]),
             stroke="#0b0d10")
    c.vline(23.5, 6.5, 9, 1, WHITE)
    c.circle(10, 17, 2.2, fill=c.rad(9.4, 16.4, 2.2, [(0, "#6b7480"), (1, "#0b0d10")]))
    c.circle(22, 17, 2.2, fill=c.rad(21.4, 16.4, 2.2, [(0, "#ff9a8a"), (1, "#a31515")]))
    c.rect(6, 20, 10, 22, fill=MATERIALS["black"][2], r=0.5)
    c.rect(22, 20, 26, 22, fill=MATERIALS["black"][2], r=0.5)


def supply_symbol(c):
    c.slead(0, 7)
    c.slead(25, 32)
    c.circle(16, 12, 9, stroke=INK, w=2)
    c.minus(11.5, 12, 4, 1, INK)
    c.plus(20.5, 12, 4, 1, INK)


# Batteries keep the bottom eighth free between a fifth of the width from
# each end: the charge bar is drawn there.

def battery_aa_icon(c):
    c.lead(0, 6)
    c.lead(27, 32)
    c.rect(26, 9, 28, 15, fill=cyl(c, 9, 15, "chrome"), stroke=outline("chrome"), r=0.8)
    # A dark body: the charge bar the model draws beside it in green, yellow
    # or red stands out against it.
    c.merged([(5, 6, 27, 18, 2)], cyl(c, 6, 18, "black"), outline("black"))
    # The metal top on the positive end.
    c.rect(20, 6, 27, 18, fill=cyl(c, 6, 18, "chrome"), stroke=outline("chrome"), r=2)
    c.rect(20, 6, 21, 18, fill=outline("chrome"))
    highlight(c, 7, 19, 8, 0.5)
    c.plus(23.5, 12, 4.5, 1, "#c62828")
    c.minus(10.5, 12, 4.5, 1, WHITE)


def battery_9v_icon(c):
    c.lead(0, 10)
    c.lead(22, 32)
    # Snaps on top: the hexagonal one negative, the round one positive.
    c.polygon([(11.5, 4), (12.2, 2), (13.8, 2), (14.5, 4)], fill=cyl(c, 2, 4, "chrome"),
              stroke=outline("chrome"), w=0.6)
    c.rect(17.5, 2, 20.5, 4.5, fill=cyl(c, 2, 4.5, "chrome"), stroke=outline("chrome"), r=1.2)
    c.merged([(9, 4, 23, 20, 1.5)], cylx(c, 9, 23, "blue"), outline("blue"))
    c.rect(9, 4, 23, 7, fill=cylx(c, 9, 23, "black"), stroke=outline("black"), r=1.5)
    c.rect(10, 10, 22, 17, fill=face(c, 10, 17, "ceramic"))
    c.minus(13, 13.5, 3.5, 1, "#1f2933")
    c.plus(19, 13.5, 3.5, 1, "#c62828")


def battery_flat_icon(c):
    c.lead(0, 3)
    c.lead(29, 32)
    # Brass strips out of both ends.
    for x0 in (2.5, 25.5):
        c.rect(x0, 10, x0 + 4, 14, fill=cyl(c, 10, 14, "brass"), stroke=outline("brass"), r=0.5)
    c.merged([(6, 5, 26, 19, 2)], c.vgrad(5, 19, [(0, "#ffb38a"), (0.3, "#f4511e"),
                                                   (1, "#9c2a07")]), "#5c1803")
    c.rect(6, 5, 26, 8, fill=cyl(c, 5, 8, "black"), stroke=outline("black"), r=2)
    c.rect(8, 10, 24, 16, fill=face(c, 10, 16, "yellow"), r=1)
    c.minus(11.5, 13, 3.5, 1, "#1f2933")
    c.plus(20.5, 13, 3.5, 1, "#c62828")


def battery_symbol(c):
    c.slead(0, 13)
    c.slead(19, 32)
    c.rect(12, 8, 15, 16, fill=INK)        # short, thick: negative
    c.rect(18, 4, 20, 20, fill=INK)        # long, thin: positive
    c.minus(8, 6, 4, 1, INK)
    c.plus(24, 6, 4, 1, INK)


# --- Diode -------------------------------------------------------------------------
# Anode on the first terminal: it conducts from left to right as drawn.

def diode_icon(c):
    c.lead(0, 9)
    c.lead(23, 32)
    c.merged([(9, 5, 23, 11, 2.5)], cyl(c, 5, 11, "black"), outline("black"))
    X0, X1 = c.ex(18), c.ex(20)
    k = c.sw(1)
    c.rect_px(X0, c.ey(5) + k, X1, c.ey(11) - k, fill=cyl(c, 5, 11, "chrome"))
    highlight(c, 10.5, 17, 6.5, 0.35)


def diode_symbol(c):
    c.slead(0, 11)
    c.slead(21, 32)
    c.polygon([(11, 3), (11, 13), (20, 8)], fill=INK)
    c.vline(21, 3, 13, 2, INK)


# --- Switch and push button -------------------------------------------------------

SWITCH_SIZE = (32, 24)


def switch_icon(c, closed):
    c.lead(0, 7)
    c.lead(25, 32)
    # A wooden base with the hinge post and the jaw.
    c.rect(3, 14, 29, 19, fill=c.vgrad(14, 19, [(0, "#f0c58c"), (0.5, "#c98a4b"), (1, "#8a5524")]),
           stroke=outline("wood"), r=1.5)
    c.rect(6, 8, 10, 16, fill=cylx(c, 6, 10, "brass"), stroke=outline("brass"), r=1)
    c.rect(22, 8, 26, 16, fill=cylx(c, 22, 26, "brass"), stroke=outline("brass"), r=1)

    def blade():
        c.rect(8, 9.5, 25, 12.5, fill=cyl(c, 9.5, 12.5, "copper"), stroke=outline("copper"), w=0.6)
        c.rect(24.5, 8.5, 30.5, 13.5, fill=cyl(c, 8.5, 13.5, "red"), stroke=outline("red"), r=2.5,
               w=0.6)

    if closed:
        blade()
    else:
        with c.rotated(-28, 8, 11):
            blade()
    # The jaw's front prong holds the blade; the hinge pin holds it too.
    c.rect(22.5, 9, 25.5, 12.5, fill=cylx(c, 22.5, 25.5, "brass"), stroke=outline("brass"), r=0.5,
           w=0.6)
    c.circle(8, 11, 1.5, fill=c.rad(7.5, 10.5, 1.5, [(0, "#fff0b3"), (1, "#6b4a0c")]))


def contact(c, x):
    c.circle(x, 12, 2, fill=INK)


def switch_symbol(c, closed):
    c.slead(0, 10)
    c.slead(22, 32)
    contact(c, 10)
    contact(c, 22)
    if closed:
        c.slead(10, 22)
    else:
        c.line(10, 12, 21.5, 4.5, 2, INK)


def push_icon(c, pressed):
    c.lead(0, 9)
    c.lead(23, 32)
    if pressed:
        # Little marks of the push.
        for x in (12, 16, 20):
            c.vline(x, 1, 3.5, 1, "#6b7580")
        cap = (12, 6, 20, 9.5, 2)
    else:
        cap = (12, 3, 20, 9.5, 3)
    c.merged([cap], c.vgrad(cap[1], cap[3], [(0, "#ff9a8a"), (0.45, "#e53935"),
                                             (1, "#a31515")]), outline("red"))
    c.rect(11, 8.5, 21, 10.5, fill=cyl(c, 8.5, 10.5, "chrome"), stroke=outline("chrome"), w=0.6,
           r=0.5)
    c.merged([(9, 10, 23, 19, 2)], cyl(c, 10, 19, "black"), outline("black"))
    highlight(c, 13.5, 18.5, cap[1] + 1.2, 0.6)


def push_symbol(c, pressed):
    c.slead(0, 10)
    c.slead(22, 32)
    contact(c, 10)
    contact(c, 22)
    bar = 9.5 if pressed else 6
    c.hline(8, 24, bar, 2, INK)
    c.vline(16, bar - 4, bar, 2, INK)
    c.hline(12, 20, bar - 4, 2, INK)


# --- Bulb -------------------------------------------------------------------------
# The glass and the glow around the filament are two separate regions of
# RGB(192, 192, 192); the model flood-fills them from the points below.

# Their points, in design units of orientation 0: the glow (16, 6), the glass
# (16, 2), the symbol's disc (16, 12).
BULB_SIZE = (32, 32)


def bulb_icon(c, glass=GLASS_GREY, light=GLASS_GREY):
    c.lead(0, 10)
    c.lead(22, 32)
    # Glass: flat grey inside, its edge shaded to give it volume. A faint
    # ring keeps the glow around the filament a region of its own.
    rim = c.lin(10, 2, 22, 14, [(0, "#ffffff"), (0.5, "#9aa4ae"), (1, "#4a535d")])
    c.circle(16, 8, 8, fill=glass, stroke=rim, w=1)
    c.circle(16, 8, 4.5, fill=light, stroke="#d2d2d2", w=0.6)
    # A glass stem up to the filament, and the coiled filament.
    c.vline(16, 9.5, 14, 0.6, "#8f8a84")
    c.path([("M", 14.5, 9.3), ("L", 15, 8.3), ("L", 15.5, 9.3), ("L", 16, 8.3), ("L", 16.5, 9.3),
            ("L", 17, 8.3), ("L", 17.5, 9.3)], stroke="#6b3f12", w=0.6, cap="butt", join="miter")
    # Screw base and socket.
    c.rect(12, 12.5, 20, 16, fill=cyl(c, 12.5, 16, "brass"), stroke=outline("brass"), r=0.8)
    c.hline(12.5, 19.5, 14, 0.6, outline("brass"), opacity=0.6)
    c.merged([(10, 15, 22, 23, 2)], cyl(c, 15, 23, "black"), outline("black"))
    highlight(c, 12, 20, 16.5, 0.3)


def bulb_symbol(c):
    # The cross stops short of the circle, so the disc stays one white region.
    c.slead(0, 7)
    c.slead(25, 32)
    c.circle(16, 16, 9, fill=WHITE, stroke=INK, w=2)
    d = 2.5
    c.line(16 - d, 16 - d, 16 + d, 16 + d, 2, INK, cap="butt")
    c.line(16 - d, 16 + d, 16 + d, 16 - d, 2, INK, cap="butt")


# --- Bell -------------------------------------------------------------------------

BELL_SIZE = (32, 32)


def arc_points(cx, cy, r, a0, a1):
    """End points of an arc, angles in degrees clockwise from +x (y down)."""
    p0 = (cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0)))
    p1 = (cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1)))
    return p0, p1


def arc(c, cx, cy, r, a0, a1, w, colour):
    p0, p1 = arc_points(cx, cy, r, a0, a1)
    large = 1 if (a1 - a0) % 360 > 180 else 0
    c.path([("M",) + p0, ("A", r, r, 0, large, 1) + p1], stroke=colour, w=w, cap="round")


def bell_icon(c, ringing):
    c.lead(0, 9)
    c.lead(23, 32)
    gong = c.rad(16, 9, 8, [(0, "#fff6c8"), (0.55, "#e0b23f"), (1, "#8a5d0c")], fx=13, fy=6)
    c.circle(16, 9, 8, fill=gong, stroke=outline("brass"), w=1)
    c.circle(16, 9, 5, stroke="#fff0b3", w=0.7, opacity=0.8)
    c.circle(16, 9, 1.3, fill=outline("brass"))
    c.merged([(9, 14, 23, 22, 2)], cyl(c, 14, 22, "slate"), outline("slate"))
    highlight(c, 11, 21, 15.5, 0.35)
    if ringing:
        c.line(20, 15, 23.2, 11.6, 1, MATERIALS["steel"][2])
        c.circle(23.6, 11.2, 1.7, fill=c.rad(23.1, 10.7, 1.7, [(0, "#ffffff"), (1, "#5d6671")]))
        for r in (10.5, 13):
            arc(c, 16, 9, r, 200, 245, 1.1, "#f57c00")
            arc(c, 16, 9, r, 295, 340, 1.1, "#f57c00")
    else:
        c.line(20, 15, 25, 12.5, 1, MATERIALS["steel"][2])
        c.circle(25.4, 12.2, 1.7, fill=c.rad(24.9, 11.7, 1.7, [(0, "#ffffff"), (1, "#5d6671")]))


def bell_symbol(c, ringing):
    c.slead(0, 32)
    c.path([("M", 8.5, 15.5), ("A", 7.5, 7.5, 0, 0, 1, 23.5, 15.5)], stroke=INK, w=2, cap="butt")
    if ringing:
        for r in (10.5, 13):
            arc(c, 16, 15, r, 205, 240, 1.5, INK)
            arc(c, 16, 15, r, 300, 335, 1.5, INK)


# --- Fan ------------------------------------------------------------------------------
# A box fan: the rotor turns behind a round opening of an opaque housing. The
# animation frames are windows of the same drawing with the blades turned, so
# a frame pasted over the picture's centre changes nothing but the blades.

FAN_SIZE = (32, 32)
FAN_FRAME = 20            # design size of the animation window
FAN_FRAMES = 12
FAN_STEP = 10.0           # degrees per frame; three blades repeat every 120


def fan_drawing(c, angle):
    c.lead(0, 4)
    c.lead(28, 32)
    c.rect(10, 28, 22, 31, fill=face(c, 28, 31, "slate"), stroke=outline("slate"), r=1)
    c.merged([(4, 4, 28, 28, 3.5)], c.vgrad(4, 28, [(0, "#9fd0ff"), (0.5, "#4f95e6"),
                                                     (1, "#1f5fae")]), outline("blue"))
    c.circle(16, 16, 10.5, fill=c.rad(16, 16, 10.5, [(0, "#2b3440"), (0.85, "#1a2129"),
                                                     (1, "#0b0d10")]),
             stroke="#cfe6ff", w=0.7)
    blade = [("M", 18, 14.9), ("C", 20.2, 13.4, 22.8, 12.0, 24.0, 14.4),
             ("C", 24.6, 15.9, 23.0, 17.6, 21.0, 17.4), ("C", 19.8, 17.3, 18.8, 17.2, 18, 17.1),
             ("Z",)]
    fill = c.rad(16, 16, 9, [(0, "#ffffff"), (0.6, "#e8eef5"), (1, "#9fb1c4")])
    for k in range(3):
        with c.rotated(angle + 120 * k, 16, 16):
            c.path(blade, fill=fill, stroke="#5d6d80", w=0.6)
    c.circle(16, 16, 2.6, fill=c.rad(15.3, 15.3, 2.6, [(0, "#ffffff"), (0.5, "#a9b2bc"),
                                                       (1, "#3d454e")]),
             stroke="#27313d", w=0.6)


def fan_icon(c):
    fan_drawing(c, 0.0)


def fan_frame_window(c):
    """(x, y, w, h) in pixels of the animation window, centred on the picture
    with the picture's parity, so that it lands whole-pixel on the centre in
    every orientation."""
    def size(full, k):
        margin = round((full - FAN_FRAME * k) / 2)
        return full - 2 * margin, margin
    fw, mx = size(c.W, c.kx)
    fh, my = size(c.H, c.ky)
    return mx, my, fw, fh


def fan_symbol(c):
    c.slead(0, 6)
    c.slead(26, 32)
    c.circle(16, 16, 10, stroke=INK, w=2)
    blade = [("M", 17.4, 15.3), ("C", 19.5, 13.8, 22.3, 13.4, 22.8, 15.2),
             ("C", 23.2, 16.8, 20.6, 17.4, 17.4, 16.7), ("Z",)]
    for k in range(3):
        with c.rotated(-90 + 120 * k, 16, 16):
            c.path(blade, fill=INK)
    c.circle(16, 16, 2, fill=INK)


# --- Fuse ------------------------------------------------------------------------------

def fuse_icon(c, blown):
    c.lead(0, 7)
    c.lead(25, 32)
    c.rect(11, 5, 21, 11, fill=c.vgrad(5, 11, [(0, "#f4fbff"), (0.5, "#d3ecf8"), (1, "#a9cfe2")]),
           stroke="#6f95aa")
    if blown:
        # Blackened glass, the wire melted apart.
        c.rect(11, 5, 21, 11, fill=c.rad(16, 8, 6, [(0, "#141210", 0.95), (0.6, "#2b2520", 0.8),
                                                     (1, "#4a4038", 0.45)]))
        c.hline(11, 13.5, 8, 1, "#8a4517")
        c.hline(18.5, 21, 8, 1, "#8a4517")
        c.circle(13.6, 8, 0.9, fill="#ff8f1f")
        c.circle(18.4, 8, 0.9, fill="#ff8f1f")
    else:
        c.hline(11, 21, 8, 1, "#8a4517")
    highlight(c, 12, 20, 6, 0.8 if not blown else 0.35)
    for x0 in (6, 21):
        c.rect(x0, 4, x0 + 5, 12, fill=cyl(c, 4, 12, "chrome"), stroke=outline("chrome"), r=1)


def fuse_symbol(c, blown):
    # A resistor's rectangle with the wire running through it.
    c.rect(8, 4, 24, 12, stroke=INK, w=2)
    if blown:
        c.slead(0, 13)
        c.slead(19, 32)
    else:
        c.slead(0, 32)


# --- Meters ------------------------------------------------------------------------------
# The model draws the needle in pixels: with the picture h pixels high,
# b = max(5, h / 4); the rest needle runs from (w / 2, b) to the pivot
# (w / 2, 3b) (integer divisions) and is wiped with a 2-pixel white line
# before the live needle is drawn. The dial is white there and nothing else
# is drawn under that line.

METER_SIZE = (32, 24)


def needle_geometry(c):
    b = max(5, c.H // 4)
    return c.W // 2, b, 3 * b


def meter_icon(c, letter, mat):
    xn, top, pivot = needle_geometry(c)
    c.lead(0, 2)
    c.lead(30, 32)
    m = MATERIALS[mat]
    c.merged([(1, 0, 31, 24, 3.5)], c.vgrad(0, 24, [(0, m[0]), (0.35, m[1]), (1, m[2])]), m[3])
    # The dial is plain white: the model wipes the rest needle with white.
    c.rect(3, 2, 29, 21, fill=WHITE, stroke="#8c96a1", w=0.6, r=5)
    k = 1
    # Scale: an arc beyond the needle's tip, broken where the rest needle
    # stands, with ticks.
    r = 2 * (pivot - top) / 2 + 0.5 + 0.5 * c.s
    ink = "#27313d"
    for a0, a1 in ((-172, -96), (-84, -8)):
        p0 = (xn + r * math.cos(math.radians(a0)), pivot + r * math.sin(math.radians(a0)))
        p1 = (xn + r * math.cos(math.radians(a1)), pivot + r * math.sin(math.radians(a1)))
        c.path_px(f"M{fmt(p0[0])},{fmt(p0[1])} A{fmt(r)},{fmt(r)} 0 0,1 {fmt(p1[0])},{fmt(p1[1])}",
                  stroke=ink, k=k, cap="butt")
    for a, long in ((-150, 0), (-120, 1), (-60, 1), (-30, 0), (-90, 1)):
        r0 = r + (0.5 if a == -90 else -0.2)
        r1 = r + (2.2 if long else 1.4) * c.s
        ca, sa = math.cos(math.radians(a)), math.sin(math.radians(a))
        c.path_px(f"M{fmt(xn + r0 * ca)},{fmt(pivot + r0 * sa)} L{fmt(xn + r1 * ca)},{fmt(pivot + r1 * sa)}",
                  stroke="#c62828" if a == -90 else ink, k=k, cap="butt")
    # The unit, in the dial's lower left.
    c.glyph(letter, 7.5, 14.5, 5, 1.2, m[2])
    # The rest needle, and the cover of the movement below its pivot.
    c.rect_px(xn - 1, top, xn + 1, pivot, fill="#1f2933")
    cw = round(4.5 * c.s)
    c.rect_px(xn - cw, pivot + 1, xn + cw, pivot + 1 + round(3 * c.s),
              fill=c.lin_px(0, pivot + 1, 0, pivot + 1 + round(3 * c.s),
                            [(0, "#6b7480"), (1, "#16191d")]), rx=1)


def meter_symbol(c, letter):
    c.slead(0, 7)
    c.slead(25, 32)
    c.circle(16, 12, 9, stroke=INK, w=2)
    c.glyph(letter, 16, 12, 8, 2, INK, aspect=0.8, cap="butt")


# --- Overlays --------------------------------------------------------------------------

OVERLAY_SIZE = (16, 16)


def burnt_icon(c):
    soot = [(0, "#000000", 0.9), (0.6, "#1b1410", 0.75), (1, "#1b1410", 0.0)]
    for (x, y, r) in ((8, 10, 6.5), (5, 8, 4), (11.5, 8.5, 4)):
        c.circle(x, y, r, fill=c.rad(x, y, r, soot))
    c.path([("M", 3, 10), ("L", 6, 8), ("L", 7.5, 11), ("L", 10, 7), ("L", 13, 10)],
           stroke="#000000", w=1)
    c.circle(8.5, 10.5, 1.1, fill="#ff7a00")
    for (x, y, r) in ((6, 3.5, 2), (9.5, 2.2, 1.6), (11.5, 4, 1.3)):
        c.circle(x, y, r, fill="#6b7480", opacity=0.55)


def burnt_symbol(c):
    pts = []
    for i in range(16):
        a = math.radians(-90 + i * 22.5)
        r = 7.5 if i % 2 == 0 else 4.2
        pts.append((8 + r * math.cos(a), 8 + r * math.sin(a)))
    c.polygon(pts, fill=WHITE, stroke=INK, w=1.5)
    c.path([("M", 5.5, 9.5), ("L", 8, 6), ("L", 8.5, 9), ("L", 10.5, 6.5)], stroke=INK, w=1.5)
