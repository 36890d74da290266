"""The program's own pictures: toolbar images, the current-direction arrows,
the run button, the shared bitmaps, the splash, the icons, and the setup
program's two images. Sizes are logical pixels; the program draws them at
the screen's device pixel ratio.
"""

import math

import components as comp
from artkit import MATERIALS, WHITE, Canvas, fmt

TOOL = 16


def tool_canvas():
    return Canvas(TOOL, TOOL)


def m(name, i):
    return MATERIALS[name][i]


def disc(c, cx, cy, r, mat):
    c.circle(cx, cy, r, fill=c.rad(cx - r * 0.35, cy - r * 0.4, r * 1.35,
                                   [(0, m(mat, 0)), (0.55, m(mat, 1)), (1, m(mat, 2))]),
             stroke=m(mat, 3), w=1)


def sheet(c, x0, y0, x1, y1, fold=3, lines=True):
    c.polygon([(x0 + 0.5, y0 + 0.5), (x1 - fold - 0.5, y0 + 0.5), (x1 - 0.5, y0 + fold + 0.5),
               (x1 - 0.5, y1 - 0.5), (x0 + 0.5, y1 - 0.5)],
              fill=c.vgrad(y0, y1, [(0, "#ffffff"), (1, "#e6ebf0")]), stroke="#5d6671", w=1)
    c.polygon([(x1 - fold - 0.5, y0 + 0.5), (x1 - fold - 0.5, y0 + fold + 0.5),
               (x1 - 0.5, y0 + fold + 0.5)], fill="#c5ccd4", stroke="#5d6671", w=1)
    if lines:
        y = y0 + fold + 2.5
        while y < y1 - 2:
            c.hline(x0 + 2, x1 - 2, y, 1, "#9fb1c4")
            y += 2


# --- Toolbar -----------------------------------------------------------------------

def tb_new(c):
    sheet(c, 2, 0, 14, 16)
    # A sparkle: something new.
    cx, cy = 4.5, 4.5
    c.polygon([(cx, cy - 4), (cx + 1.1, cy - 1.1), (cx + 4, cy), (cx + 1.1, cy + 1.1),
               (cx, cy + 4), (cx - 1.1, cy + 1.1), (cx - 4, cy), (cx - 1.1, cy - 1.1)],
              fill="#ffd23f", stroke="#b07d00", w=0.7)


def tb_open(c):
    c.polygon([(0.5, 2.5), (6, 2.5), (7.5, 4.5), (14.5, 4.5), (14.5, 13.5), (0.5, 13.5)],
              fill=c.vgrad(2, 14, [(0, "#ffe27a"), (1, "#d9a21b")]), stroke="#8a6100", w=1)
    c.polygon([(3, 7), (15.5, 7), (13.5, 13.5), (0.5, 13.5)],
              fill=c.vgrad(7, 14, [(0, "#fff3b8"), (1, "#f5c542")]), stroke="#8a6100", w=1)


def tb_save(c):
    c.rect(1, 1, 15, 15, fill=c.vgrad(1, 15, [(0, "#6aa9ff"), (1, "#174a93")]), stroke="#0e2f61",
           r=1.5)
    c.rect(4, 1, 12, 6, fill=c.vgrad(1, 6, [(0, "#f7f9fb"), (1, "#a9b2bc")]), stroke="#4a535d")
    c.rect(9, 2, 10.5, 5, fill="#4a535d")
    c.rect(3, 8, 13, 15, fill="#ffffff", stroke="#0e2f61")
    c.hline(4.5, 11.5, 10.5, 1, "#9fb1c4")
    c.hline(4.5, 11.5, 12.5, 1, "#9fb1c4")


def tb_back(c):
    disc(c, 8, 8, 7.5, "blue")
    c.hline(7, 12.5, 8, 2, WHITE)
    c.polygon([(3.5, 8), (8, 3.5), (8, 12.5)], fill=WHITE)


def tb_cut(c):
    steel = "#5d6671"
    c.line(5.5, 11, 11, 1.5, 1.6, steel)
    c.line(10.5, 11, 5, 1.5, 1.6, steel)
    c.line(5.5, 11, 11, 1.5, 0.6, "#e3e8ed")
    c.circle(8, 6.6, 0.9, fill="#27313d")
    for x in (4.5, 11.5):
        c.circle(x, 12.5, 3, stroke="#c62828", w=1.6)


def tb_copy(c):
    sheet(c, 1, 0, 11, 12, fold=2.5)
    sheet(c, 5, 4, 15, 16, fold=2.5)


def tb_paste(c):
    c.rect(1.5, 2, 12.5, 15.5, fill=c.vgrad(2, 16, [(0, "#e0a765"), (1, "#9a6030")]),
           stroke="#5a3512", r=1.5)
    c.rect(4, 0.5, 10, 4, fill=c.vgrad(0, 4, [(0, "#f7f9fb"), (1, "#8f99a4")]), stroke="#4a535d",
           r=1)
    sheet(c, 6, 5, 15.5, 16, fold=2.5)


def tb_start_all(c):
    for x0 in (1, 8):
        c.polygon([(x0 + 0.5, 2.5), (x0 + 7, 8), (x0 + 0.5, 13.5)],
                  fill=c.vgrad(2, 14, [(0, "#a8ea9c"), (1, "#1f8a1d")]), stroke="#134513", w=1)


def tb_stop_all(c):
    c.rect(4, 1, 15, 12, fill="#e57373", stroke="#6e0f0f", r=2, opacity=0.8)
    c.rect(1, 4, 12, 15, fill=c.vgrad(4, 15, [(0, "#ff8a7a"), (1, "#b71c1c")]), stroke="#6e0f0f",
           r=2)
    c.rect(4, 7, 9, 12, fill=WHITE, r=0.5)


def stopwatch(c, cx, cy, r):
    c.rect(cx - 1.5, cy - r - 2.5, cx + 1.5, cy - r - 0.5, fill="#4a535d", r=0.5)
    c.circle(cx, cy, r, fill=c.vgrad(cy - r, cy + r, [(0, "#ffffff"), (1, "#d5dbe1")]),
             stroke="#27313d", w=1.2)
    c.line(cx, cy, cx, cy - r + 2, 1.2, "#c62828")
    c.circle(cx, cy, 0.9, fill="#27313d")


def tb_reset_watches(c):
    stopwatch(c, 7, 9.5, 5.5)
    comp.arc(c, 7, 9.5, 7.2, -40, 60, 1.5, "#2f7de1")
    a = math.radians(60)
    x, y = 7 + 7.2 * math.cos(a), 9.5 + 7.2 * math.sin(a)
    c.polygon([(x - 2.6, y + 0.6), (x + 1.2, y - 2.4), (x + 1.6, y + 1.8)], fill="#2f7de1")


def tb_teacher(c):
    c.rect(1, 1, 15, 11, fill="#8a5524", r=1)
    c.rect(2, 2, 14, 10, fill=c.vgrad(2, 10, [(0, "#2e7d4f"), (1, "#1b4d30")]))
    c.path([("M", 5, 6), ("L", 7, 8), ("L", 11.5, 3.5)], stroke=WHITE, w=1.3)
    c.line(4, 11, 2.5, 15.5, 1.2, "#5a3512")
    c.line(12, 11, 13.5, 15.5, 1.2, "#5a3512")


def tb_print(c):
    c.rect(4, 0.5, 12, 6, fill="#ffffff", stroke="#5d6671")
    c.rect(0.5, 5, 15.5, 12.5, fill=c.vgrad(5, 13, [(0, "#e3e8ed"), (1, "#8f99a4")]),
           stroke="#3d454e", r=1.5)
    c.rect(3.5, 10, 12.5, 15.5, fill="#ffffff", stroke="#5d6671")
    c.hline(5, 11, 12, 1, "#9fb1c4")
    c.hline(5, 11, 14, 1, "#9fb1c4")
    c.circle(13.2, 7.3, 0.9, fill="#3fae3a")


def tb_about(c):
    disc(c, 8, 8, 7.5, "blue")
    c.circle(8, 4.4, 1.2, fill=WHITE)
    c.rect(7, 6.5, 9, 12.5, fill=WHITE)
    c.rect(6, 11.5, 10, 12.5, fill=WHITE)


TOOLBAR = {
    140: ("New", tb_new),
    141: ("Open", tb_open),
    142: ("Save", tb_save),
    159: ("Back", tb_back),
    143: ("Cut", tb_cut),
    148: ("Copy", tb_copy),
    149: ("Paste", tb_paste),
    153: ("Start all circuits", tb_start_all),
    155: ("Stop all circuits", tb_stop_all),
    160: ("Reset the stopwatches", tb_reset_watches),
    158: ("Back to the teacher", tb_teacher),
    150: ("Print", tb_print),
    151: ("About", tb_about),
}


# --- Current-direction arrows ----------------------------------------------------
# Drawn with their top-left corner 2 pixels into a component's picture, on
# its middle: below a horizontal lead, right of a vertical one. Two phases a
# step apart make the current flow.

ARROW_LONG, ARROW_WIDE = 14, 8


def current_arrow(direction, phase):
    horizontal = direction in ("right", "left")
    c = Canvas(ARROW_LONG, ARROW_WIDE) if horizontal else Canvas(ARROW_WIDE, ARROW_LONG)
    shift = 2.5 * phase

    def place(a, b):
        # a along the flow from its start, b across from the lead side.
        if direction == "right":
            return (a, b)
        if direction == "left":
            return (ARROW_LONG - a, b)
        if direction == "up":
            return (b, ARROW_LONG - a)
        return (b, a)

    pts = [(1 + shift, 3.2), (6 + shift, 3.2), (6 + shift, 1), (10.5 + shift, 4),
           (6 + shift, 7), (6 + shift, 4.8), (1 + shift, 4.8)]
    mapped = [place(a, b) for a, b in pts]
    c.polygon(mapped, fill=WHITE, stroke=WHITE, w=2)
    c.polygon(mapped, fill="#e53935", stroke="#8e1010", w=0.6)
    return c


CURRENT_ARROWS = {
    145: ("Current arrow, right", "right", 0),
    146: ("Current arrow, up", "up", 0),
    144: ("Current arrow, left", "left", 0),
    147: ("Current arrow, down", "down", 0),
    7025: ("Current arrow, right, next step", "right", 1),
    7026: ("Current arrow, up, next step", "up", 1),
    7028: ("Current arrow, left, next step", "left", 1),
    7027: ("Current arrow, down, next step", "down", 1),
}


# --- Run button, stopwatch reset, read-only mark ---------------------------------

RUN_W, RUN_H = 20, 16


def run_button(phase):
    c = Canvas(RUN_W, RUN_H)
    if phase == 0:
        disc(c, 10, 8, 7.5, "green")
        c.polygon([(8, 4.5), (13, 8), (8, 11.5)], fill=WHITE)
        return c
    c.circle(10, 8, 7.5, stroke="#9fb1c4", w=1)
    disc(c, 10, 8, 6, "red")
    c.rect(8, 6, 12, 10, fill=WHITE, r=0.5)
    a = math.radians(-45 if phase == 1 else 135)
    x, y = 10 + 7 * math.cos(a), 8 + 7 * math.sin(a)
    c.circle(x, y, 2, fill=c.rad(x - 0.6, y - 0.6, 2.2, [(0, "#fff6b0"), (1, "#e0a100")]),
             stroke="#7d5e00", w=0.6)
    return c


def reset_glyph():
    c = Canvas(12, 12)
    comp.arc(c, 6, 6, 4, -60, 200, 1.8, "#174a93")
    a = math.radians(-60)
    x, y = 6 + 4 * math.cos(a), 6 + 4 * math.sin(a)
    c.polygon([(x - 2.4, y - 1.6), (x + 1.4, y - 2.6), (x + 0.4, y + 1.4)], fill="#174a93")
    return c


def lock():
    c = Canvas(16, 16)
    c.path([("M", 5, 8), ("L", 5, 5.5), ("A", 3, 3, 0, 0, 1, 11, 5.5), ("L", 11, 8)],
           stroke="#6b7580", w=2, cap="butt")
    c.rect(2.5, 7, 13.5, 15.5, fill=c.vgrad(7, 16, [(0, "#fff0b3"), (0.5, "#e0b23f"),
                                                    (1, "#9a6d14")]), stroke="#6b4a0c", r=1.5)
    c.circle(8, 10.5, 1.3, fill="#3d2a06")
    c.rect(7.4, 11, 8.6, 13.5, fill="#3d2a06")
    return c


# --- Resolution note icon -----------------------------------------------------------

def warning_badge(c, x0, y0, size):
    pts = [(x0 + size / 2, y0 + 0.5), (x0 + size - 0.5, y0 + size - 0.5), (x0 + 0.5, y0 + size - 0.5)]
    c.polygon(pts, fill=c.vgrad(y0, y0 + size, [(0, "#fff6b0"), (1, "#ffc400")]),
              stroke="#7d5e00", w=1)
    c.glyph("!", x0 + size / 2, y0 + size * 0.62, size * 0.5, size / 9, "#1f2933", aspect=0.2)


def resolution_icon():
    c = Canvas(32, 32)
    c.rect(12, 22, 20, 27, fill="#4d5968")
    c.rect(7, 26, 25, 29, fill=c.vgrad(26, 29, [(0, "#8a97a6"), (1, "#2b3440")]), r=1.5)
    c.rect(1, 3, 31, 23, fill=c.vgrad(3, 23, [(0, "#4d5968"), (1, "#1b222b")]), stroke="#0b0d10",
           r=2)
    c.rect(3, 5, 29, 21, fill=c.lin(3, 5, 29, 21, [(0, "#7fe3e3"), (1, "#0b6a70")]))
    c.path([("M", 3, 13), ("L", 29, 6)], stroke=WHITE, w=1, opacity=0.35)
    warning_badge(c, 15, 13, 17)
    return c


# --- Splash and about picture, application icon -------------------------------------
# Letters of the name, as strokes in a box one unit high: (advance, strokes).

WORD = {
    "V": (0.86, [("M", 0.0, 0.0), ("L", 0.36, 1.0), ("L", 0.72, 0.0)]),
    "o": (0.8, "circle", (0.3, 0.71, 0.29)),
    "l": (0.34, [("M", 0.08, 0.0), ("L", 0.08, 1.0)]),
    "t": (0.54, [("M", 0.16, 0.12), ("L", 0.16, 0.84), ("Q", 0.16, 1.0, 0.38, 0.98),
                 ("M", 0.0, 0.42), ("L", 0.36, 0.42)]),
    "a": (0.84, "a", (0.3, 0.71, 0.29)),
    "r": (0.56, [("M", 0.08, 0.42), ("L", 0.08, 1.0), ("M", 0.08, 0.66),
                 ("Q", 0.14, 0.42, 0.44, 0.42)]),
    "i": (0.34, [("M", 0.08, 0.46), ("L", 0.08, 1.0)]),
}


def word(c, text, x0, y0, h, stroke, colour):
    x = x0
    for ch in text:
        adv, kind, *rest = WORD[ch]
        if kind == "circle" or kind == "a":
            cx, cy, r = rest[0]
            c.circle_px(x + cx * h, y0 + cy * h, r * h + stroke / 2, stroke=colour, k=stroke)
            if kind == "a":
                c.path_px(f"M{fmt(x + (cx + r) * h)},{fmt(y0 + 0.42 * h)} L{fmt(x + (cx + r) * h)},{fmt(y0 + h)}",
                          stroke=colour, k=stroke)
        else:
            d = []
            for cmd in kind:
                if cmd[0] in "ML":
                    d.append(f"{cmd[0]}{fmt(x + cmd[1] * h)},{fmt(y0 + cmd[2] * h)}")
                elif cmd[0] == "Q":
                    d.append(f"Q{fmt(x + cmd[1] * h)},{fmt(y0 + cmd[2] * h)} "
                             f"{fmt(x + cmd[3] * h)},{fmt(y0 + cmd[4] * h)}")
            c.path_px(" ".join(d), stroke=colour, k=stroke)
        if ch == "i":
            c.circle_px(x + 0.08 * h, y0 + 0.2 * h, stroke * 0.62, fill=colour)
        x += adv * h
    return x


def bolt(c, x, y, s, fill, edge):
    pts = [(0.55, 0), (0.1, 0.55), (0.42, 0.55), (0.25, 1.0), (0.9, 0.38), (0.56, 0.38), (0.8, 0)]
    c.polygon([(x + u * s, y + v * s) for u, v in pts], fill=fill, stroke=edge, w=1)


def splash():
    W, H = 320, 180
    c = Canvas(W, H)
    c.rect(0, 0, W, H, fill=c.lin(0, 0, W, H, [(0, "#002f30"), (0.55, "#00797c"), (1, "#00c4c8")]))
    # Faint circuit tracks.
    for y in (36, 150):
        c.hline(0, W, y, 1, WHITE, opacity=0.08)
    for x in (150, 304):
        c.vline(x, 0, H, 1, WHITE, opacity=0.08)
    # The name.
    h = 36
    end = word(c, "Voltaria", 22, 58, h, 5.5, "#00181a")
    word(c, "Voltaria", 20, 56, h, 5.5, WHITE)
    c.rect(20, 104, end - 14, 108, fill=c.hgrad(20, end, [(0, "#ffd23f"), (1, "#ff8f1f")]), r=2)
    bolt(c, end - 12, 26, 22, "#ffd23f", "#7d5e00")
    # A circuit that works: a battery lights a bulb.
    x0, y0, x1, y1 = 206, 62, 300, 150
    mid = (x0 + x1) / 2
    c.rect(x0 - 1.5, y0 - 1.5, x1 + 1.5, y1 + 1.5, stroke=WHITE, w=3, r=10)
    c.circle(mid, 44, 30, fill=c.rad(mid, 44, 30, [(0, "#fff6b0", 0.9), (0.5, "#ffd23f", 0.35),
                                                   (1, "#ffd23f", 0.0)]))
    bulb = c.sub((0, 0, 32, 32), (mid - 40, y0 - 40, 80, 80), scale=2.5)
    comp.bulb_icon(bulb, glass="#fff38a", light="#fffde0")
    battery = c.sub((0, 0, 32, 24), (mid - 32, y1 - 24, 64, 48), scale=2)
    comp.battery_aa_icon(battery)
    # The current leaves the battery's positive end and comes back to the
    # negative one.
    for (x, y, up) in ((x1, 106, True), (x0, 106, False)):
        s = 5
        pts = ([(x - s, y + s), (x + s, y + s), (x, y - s)] if up
               else [(x - s, y - s), (x + s, y - s), (x, y + s)])
        c.polygon(pts, fill="#e53935", stroke=WHITE, w=1.2)
    return c


def app_icon():
    c = Canvas(64, 64)
    c.rect(2, 2, 62, 62, fill=c.lin(2, 2, 62, 62, [(0, "#14a3a8"), (1, "#063f44")]),
           stroke="#042b2e", w=1.5, r=14)
    c.circle(32, 24, 20, fill=c.rad(32, 24, 20, [(0, "#fff6b0", 0.85), (1, "#ffd23f", 0.0)]))
    glass = c.rad(28, 18, 16, [(0, "#ffffff"), (0.45, "#fff38a"), (1, "#ffc400")])
    c.circle(32, 24, 15, fill=glass, stroke="#7d5e00", w=2)
    c.rect(24, 36, 40, 46, fill=c.vgrad(36, 46, [(0, "#fff0b3"), (0.5, "#e0b23f"), (1, "#8a5d0c")]),
           stroke="#6b4a0c", w=1.5, r=2)
    for y in (39.5, 42.5):
        c.hline(25, 39, y, 1, "#6b4a0c", opacity=0.7)
    c.rect(27, 46, 37, 52, fill=c.vgrad(46, 52, [(0, "#6b7480"), (1, "#16191d")]), r=2.5)
    bolt(c, 22, 10, 22, "#ff8f1f", "#7a3a00")
    return c


# --- The setup program's images ---------------------------------------------------

def setup_restart():
    c = Canvas(32, 32)
    disc(c, 16, 16, 15, "blue")
    comp.arc(c, 16, 16, 8.5, -50, 220, 3, WHITE)
    a = math.radians(-50)
    x, y = 16 + 8.5 * math.cos(a), 16 + 8.5 * math.sin(a)
    c.polygon([(x - 5, y - 2.5), (x + 2.5, y - 5), (x + 1, y + 3)], fill=WHITE)
    return c


def setup_browse():
    c = tool_canvas()
    tb_open(c)
    for x in (5, 8, 11):
        c.circle(x, 10.5, 1, fill="#5a3e00")
    return c
