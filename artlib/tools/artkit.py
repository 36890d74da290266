"""Drawing kit of the picture generator: a canvas that maps design units onto
a pixel grid and snaps straight edges to whole pixels, the shared palette and
letters drawn as strokes.

Design units are the pixels of the smallest screen band. A canvas maps a box
of design units onto a rectangle of pixels; straight edges land on whole
pixels (strokes of odd width on half pixels), symmetrically about the middle
of the rectangle, so that a drawing stays sharp and centred at every scale.
"""

import math
from contextlib import contextmanager


def fmt(v):
    """A number for SVG: at most three decimals, no trailing zeros."""
    text = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def snap(v, centre, frac):
    """The value nearest v whose fractional part is `frac` (0 or 0.5),
    chosen symmetrically about `centre` (itself a multiple of 0.5)."""
    f = (centre - frac) % 1.0
    o = v - centre
    if f < 0.25:
        r = math.floor(abs(o) + 0.5)
    else:
        r = math.floor(abs(o)) + 0.5
    if o < 0:
        r = -r
    return centre + r


def round_half_up(v):
    return math.floor(v + 0.5)


# --- Palette -----------------------------------------------------------------
# Materials as (light, mid, dark, outline). Light falls from the top left.

MATERIALS = {
    "chrome": ("#f7f9fb", "#c3cad2", "#7d8792", "#4a535d"),
    "steel": ("#e3e8ed", "#a9b2bc", "#6b7580", "#3d454e"),
    "brass": ("#fff0b3", "#e0b23f", "#9a6d14", "#6b4a0c"),
    "copper": ("#ffc08f", "#d77c3c", "#8a4517", "#5e2d0c"),
    "red": ("#ff9a8a", "#e53935", "#a31515", "#6e0f0f"),
    "blue": ("#9fd0ff", "#2f7de1", "#174a93", "#0e2f61"),
    "green": ("#a8ea9c", "#3fae3a", "#1f6e1d", "#134513"),
    "yellow": ("#fff6b0", "#ffd23f", "#c99700", "#7d5e00"),
    "orange": ("#ffd09a", "#ff8f1f", "#b85a00", "#703700"),
    "black": ("#7a838e", "#353b43", "#16191d", "#0b0d10"),
    "ceramic": ("#ffffff", "#eef1f4", "#c5ccd4", "#7b8590"),
    "beige": ("#fbf0d6", "#e8d2a4", "#b8975a", "#7d6236"),
    "slate": ("#8a97a6", "#4d5968", "#2b3440", "#161c23"),
    "wood": ("#f0c58c", "#c98a4b", "#8a5524", "#5a3512"),
    "teal": ("#7fe3e3", "#14a3a8", "#0b6a70", "#063f44"),
}

LEAD_LIGHT = "#8d97a3"
LEAD_DARK = "#3a424c"
INK = "#000000"          # the school symbols
WHITE = "#ffffff"
GLASS_GREY = "#c0c0c0"   # RGB(192, 192, 192): the bulb's glow fills it


# --- Letters -------------------------------------------------------------------
# Strokes in a unit box, x to the right and y down; drawn with round ends.

GLYPHS = {
    "V": [[(0.0, 0.0), (0.5, 1.0), (1.0, 0.0)]],
    "A": [[(0.0, 1.0), (0.5, 0.0), (1.0, 1.0)], [(0.2, 0.64), (0.8, 0.64)]],
    "M": [[(0.0, 1.0), (0.0, 0.0), (0.5, 0.6), (1.0, 0.0), (1.0, 1.0)]],
    "+": [[(0.5, 0.0), (0.5, 1.0)], [(0.0, 0.5), (1.0, 0.5)]],
    "-": [[(0.0, 0.5), (1.0, 0.5)]],
    "!": [[(0.5, 0.0), (0.5, 0.62)], [(0.5, 0.95), (0.5, 0.96)]],
    "i": [[(0.5, 0.04), (0.5, 0.05)], [(0.5, 0.38), (0.5, 1.0)]],
}


class Canvas:
    """One SVG drawing of W x H pixels. `box` (x, y, w, h) in design units is
    mapped onto `target` (x, y, w, h) in pixels; `scale` sets stroke widths."""

    def __init__(self, W, H, box=None, target=None, scale=None):
        self.W, self.H = W, H
        bx, by, bw, bh = box or (0, 0, W, H)
        tx, ty, tw, th = target or (0, 0, W, H)
        self.kx, self.ky = tw / bw, th / bh
        self.bcx, self.bcy = bx + bw / 2, by + bh / 2
        self.CX, self.CY = tx + tw / 2, ty + th / 2
        self.s = scale if scale is not None else min(self.kx, self.ky)
        self.defs = []
        self.body = []
        self._ids = [0]
        # A standing variant is drawn lying, like the others, but its letters
        # and signs are turned a quarter clockwise (True) or counter-clockwise
        # ("ccw"), so that they read upright once the library has turned the
        # picture to stand.
        self.standing = False
        # Where the leads run, in design units; None: the middle of the target.
        self.lead_y = None

    def sub(self, box, target, scale=None):
        """Another mapping onto the same drawing: what it draws lands in this
        canvas, `box` (design units) onto `target` (this canvas's pixels)."""
        c = Canvas(self.W, self.H, box, target, scale)
        c.defs, c.body, c._ids = self.defs, self.body, self._ids
        c.standing = self.standing
        return c

    def window(self, ox, oy, W, H):
        """A canvas of W x H pixels showing this one's pixels from (ox, oy)
        on, with the same mapping: what is drawn on both matches exactly."""
        c = Canvas.__new__(Canvas)
        c.__dict__.update(self.__dict__)
        c.W, c.H = W, H
        c.CX, c.CY = self.CX - ox, self.CY - oy
        c.defs, c.body, c._ids = [], [], [0]
        return c

    # -- mapping
    def X(self, x):
        return self.CX + (x - self.bcx) * self.kx

    def Y(self, y):
        return self.CY + (y - self.bcy) * self.ky

    def ex(self, x):
        return snap(self.X(x), self.CX, 0.0)

    def ey(self, y):
        return snap(self.Y(y), self.CY, 0.0)

    def sw(self, w):
        """A stroke width in whole pixels, at least one."""
        return max(1, round_half_up(w * self.s))

    def cx_for(self, x, k):
        return snap(self.X(x), self.CX, (k / 2) % 1.0)

    def cy_for(self, y, k):
        return snap(self.Y(y), self.CY, (k / 2) % 1.0)

    def new_id(self):
        self._ids[0] += 1
        return f"g{self._ids[0]}"

    # -- paint
    @staticmethod
    def paint(fill=None, stroke=None, width=None, opacity=None, cap=None, join=None,
              fill_opacity=None, stroke_opacity=None):
        a = [f'fill="{fill or "none"}"']
        if fill_opacity is not None:
            a.append(f'fill-opacity="{fmt(fill_opacity)}"')
        if stroke:
            a.append(f'stroke="{stroke}" stroke-width="{fmt(width or 1)}"')
            if cap:
                a.append(f'stroke-linecap="{cap}"')
            if join:
                a.append(f'stroke-linejoin="{join}"')
            if stroke_opacity is not None:
                a.append(f'stroke-opacity="{fmt(stroke_opacity)}"')
        if opacity is not None:
            a.append(f'opacity="{fmt(opacity)}"')
        return " ".join(a)

    def raw(self, text):
        self.body.append(text)

    # -- gradients (design coordinates)
    def lin(self, x1, y1, x2, y2, stops):
        gid = self.new_id()
        s = "".join(self._stop(st) for st in stops)
        self.defs.append(
            f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" '
            f'x1="{fmt(self.X(x1))}" y1="{fmt(self.Y(y1))}" x2="{fmt(self.X(x2))}" '
            f'y2="{fmt(self.Y(y2))}">{s}</linearGradient>')
        return f"url(#{gid})"

    def vgrad(self, y0, y1, stops):
        return self.lin(self.bcx, y0, self.bcx, y1, stops)

    def hgrad(self, x0, x1, stops):
        return self.lin(x0, self.bcy, x1, self.bcy, stops)

    def rad(self, cx, cy, r, stops, fx=None, fy=None):
        gid = self.new_id()
        s = "".join(self._stop(st) for st in stops)
        fxy = ""
        if fx is not None:
            fxy = f' fx="{fmt(self.X(fx))}" fy="{fmt(self.Y(fy))}"'
        self.defs.append(
            f'<radialGradient id="{gid}" gradientUnits="userSpaceOnUse" '
            f'cx="{fmt(self.X(cx))}" cy="{fmt(self.Y(cy))}" r="{fmt(r * self.s)}"{fxy}>'
            f'{s}</radialGradient>')
        return f"url(#{gid})"

    # In pixels, for geometry the models compute in pixels.
    def lin_px(self, x1, y1, x2, y2, stops):
        gid = self.new_id()
        s = "".join(self._stop(st) for st in stops)
        self.defs.append(
            f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" x1="{fmt(x1)}" '
            f'y1="{fmt(y1)}" x2="{fmt(x2)}" y2="{fmt(y2)}">{s}</linearGradient>')
        return f"url(#{gid})"

    @staticmethod
    def _stop(st):
        if len(st) == 3:
            return (f'<stop offset="{fmt(st[0])}" stop-color="{st[1]}" '
                    f'stop-opacity="{fmt(st[2])}"/>')
        return f'<stop offset="{fmt(st[0])}" stop-color="{st[1]}"/>'

    # -- shapes in pixels
    def rect_px(self, X0, Y0, X1, Y1, fill=None, stroke=None, k=1, rx=0, **kw):
        if stroke:
            X0, Y0, X1, Y1 = X0 + k / 2, Y0 + k / 2, X1 - k / 2, Y1 - k / 2
            rx = max(0.0, rx - k / 2)
        if X1 <= X0 or Y1 <= Y0:
            return
        r = f' rx="{fmt(rx)}" ry="{fmt(rx)}"' if rx > 0 else ""
        self.body.append(
            f'<rect x="{fmt(X0)}" y="{fmt(Y0)}" width="{fmt(X1 - X0)}" height="{fmt(Y1 - Y0)}"'
            f'{r} {self.paint(fill, stroke, k if stroke else None, **kw)}/>')

    # -- shapes in design units
    def rect(self, x0, y0, x1, y1, fill=None, stroke=None, w=1, r=0, inset=0, **kw):
        """A rectangle whose outer edges land on whole pixels; a stroke lies
        inside them. `inset` shrinks it by whole pixels."""
        X0, X1, Y0, Y1 = self.ex(x0), self.ex(x1), self.ey(y0), self.ey(y1)
        X0, Y0, X1, Y1 = X0 + inset, Y0 + inset, X1 - inset, Y1 - inset
        rx = max(0.0, r * self.s - inset)
        self.rect_px(X0, Y0, X1, Y1, fill, stroke, self.sw(w) if stroke else 1, rx, **kw)

    def merged(self, shapes, fill, outline, w=1):
        """Rounded rectangles (x0, y0, x1, y1, r) painted as one body: the
        outline of the union, filled inside."""
        k = self.sw(w)
        for (x0, y0, x1, y1, r) in shapes:
            self.rect(x0, y0, x1, y1, fill=outline, r=r)
        for (x0, y0, x1, y1, r) in shapes:
            self.rect(x0, y0, x1, y1, fill=fill, r=r, inset=k)

    def hline(self, x0, x1, y, w, colour, **kw):
        k = self.sw(w)
        Yc = self.cy_for(y, k)
        X0, X1 = self.ex(x0), self.ex(x1)
        self.rect_px(X0, Yc - k / 2, X1, Yc + k / 2, fill=colour, **kw)

    def vline(self, x, y0, y1, w, colour, **kw):
        k = self.sw(w)
        Xc = self.cx_for(x, k)
        Y0, Y1 = self.ey(y0), self.ey(y1)
        self.rect_px(Xc - k / 2, Y0, Xc + k / 2, Y1, fill=colour, **kw)

    def line(self, x0, y0, x1, y1, w, colour, cap="round", **kw):
        k = self.sw(w)
        self.body.append(
            f'<line x1="{fmt(self.X(x0))}" y1="{fmt(self.Y(y0))}" x2="{fmt(self.X(x1))}" '
            f'y2="{fmt(self.Y(y1))}" {self.paint(None, colour, k, cap=cap, **kw)}/>')

    def circle(self, cx, cy, r, fill=None, stroke=None, w=1, **kw):
        """A circle of outer radius r (to the nearest half pixel)."""
        R = round(2 * r * self.s) / 2
        k = self.sw(w) if stroke else 0
        self.body.append(
            f'<circle cx="{fmt(self.X(cx))}" cy="{fmt(self.Y(cy))}" r="{fmt(R - k / 2)}" '
            f'{self.paint(fill, stroke, k if stroke else None, **kw)}/>')

    def circle_px(self, CXp, CYp, R, fill=None, stroke=None, k=1, **kw):
        self.body.append(
            f'<circle cx="{fmt(CXp)}" cy="{fmt(CYp)}" r="{fmt(R - (k / 2 if stroke else 0))}" '
            f'{self.paint(fill, stroke, k if stroke else None, **kw)}/>')

    def path(self, cmds, fill=None, stroke=None, w=1, cap="round", join="round", snapped=False,
             **kw):
        """cmds: ('M', x, y), ('L', x, y), ('C', x1, y1, x2, y2, x, y),
        ('Q', x1, y1, x, y), ('A', rx, ry, rotation, large, sweep, x, y), ('Z',)."""
        mx = self.ex if snapped else self.X
        my = self.ey if snapped else self.Y
        parts = []
        for c in cmds:
            op = c[0]
            if op in "ML":
                parts.append(f"{op}{fmt(mx(c[1]))},{fmt(my(c[2]))}")
            elif op == "C":
                parts.append("C" + " ".join(f"{fmt(mx(c[i]))},{fmt(my(c[i + 1]))}"
                                            for i in (1, 3, 5)))
            elif op == "Q":
                parts.append("Q" + " ".join(f"{fmt(mx(c[i]))},{fmt(my(c[i + 1]))}"
                                            for i in (1, 3)))
            elif op == "A":
                parts.append(f"A{fmt(c[1] * self.kx)},{fmt(c[2] * self.ky)} {fmt(c[3])} "
                             f"{c[4]},{c[5]} {fmt(mx(c[6]))},{fmt(my(c[7]))}")
            elif op == "Z":
                parts.append("Z")
        k = self.sw(w) if stroke else None
        self.body.append(f'<path d="{" ".join(parts)}" '
                         f'{self.paint(fill, stroke, k, cap=cap if stroke else None, join=join if stroke else None, **kw)}/>')

    def path_px(self, d, fill=None, stroke=None, k=1, cap="round", join="round", **kw):
        self.body.append(f'<path d="{d}" '
                         f'{self.paint(fill, stroke, k if stroke else None, cap=cap if stroke else None, join=join if stroke else None, **kw)}/>')

    def polygon(self, pts, fill=None, stroke=None, w=1, snapped=False, **kw):
        cmds = [("M",) + tuple(pts[0])] + [("L",) + tuple(p) for p in pts[1:]] + [("Z",)]
        self.path(cmds, fill=fill, stroke=stroke, w=w, snapped=snapped, **kw)

    @contextmanager
    def rotated(self, angle, cx, cy):
        self.body.append(f'<g transform="rotate({fmt(angle)} {fmt(self.X(cx))} {fmt(self.Y(cy))})">')
        yield
        self.body.append("</g>")

    # -- leads, two pixels thick on the middle rows of the target
    def lead_row(self):
        return self.CY if self.lead_y is None else round(self.Y(self.lead_y))

    def lead(self, x0, x1):
        """A tinned wire lead: a light upper row and a darker lower row."""
        X0, X1 = self.ex(x0), self.ex(x1)
        m = self.lead_row()
        self.rect_px(X0, m - 1, X1, m, fill=LEAD_LIGHT)
        self.rect_px(X0, m, X1, m + 1, fill=LEAD_DARK)

    def slead(self, x0, x1):
        """A lead of a school symbol: plain black."""
        X0, X1 = self.ex(x0), self.ex(x1)
        m = self.lead_row()
        self.rect_px(X0, m - 1, X1, m + 1, fill=INK)

    # -- letters
    def glyph(self, ch, cx, cy, h, w, colour, aspect=0.78, cap="round"):
        """A letter of height h centred on (cx, cy), strokes of width w."""
        k = self.sw(w)
        Hh = h * self.ky
        Ww = h * aspect * self.kx
        X, Y = self.X(cx), self.Y(cy)

        def at(u, v):
            dx, dy = (u - 0.5) * Ww, (v - 0.5) * Hh
            if self.standing == "ccw":
                dx, dy = dy, -dx
            elif self.standing:
                dx, dy = -dy, dx
            return f"{fmt(X + dx)},{fmt(Y + dy)}"
        for stroke in GLYPHS[ch]:
            d = " ".join(("M" if i == 0 else "L") + at(u, v) for i, (u, v) in enumerate(stroke))
            self.path_px(d, stroke=colour, k=k, cap=cap, join="round")

    def _sign_arms(self, cx, cy, size, w):
        """Centre and arm length of a crisp, symmetric sign: the arm length has
        the parity of the stroke so both bars share one middle pixel line."""
        k = self.sw(w)
        L = max(k, round_half_up(size * self.s))
        if (L - k) % 2:
            L += 1
        return k, self.cx_for(cx, k), self.cy_for(cy, k), L

    def plus(self, cx, cy, size, w, colour):
        """A plus sign with crisp bars."""
        k, Xc, Yc, L = self._sign_arms(cx, cy, size, w)
        self.rect_px(Xc - L / 2, Yc - k / 2, Xc + L / 2, Yc + k / 2, fill=colour)
        self.rect_px(Xc - k / 2, Yc - L / 2, Xc + k / 2, Yc + L / 2, fill=colour)

    def minus(self, cx, cy, size, w, colour):
        k, Xc, Yc, L = self._sign_arms(cx, cy, size, w)
        if self.standing:
            self.rect_px(Xc - k / 2, Yc - L / 2, Xc + k / 2, Yc + L / 2, fill=colour)
        else:
            self.rect_px(Xc - L / 2, Yc - k / 2, Xc + L / 2, Yc + k / 2, fill=colour)

    # -- output
    def svg(self, note):
        head = ['<?xml version="1.0" encoding="UTF-8"?>',
                f"<!-- {note} Drawn by artlib/tools/genart.py: change the script, not this file. -->",
                f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
                f'width="{self.W}" height="{self.H}" viewBox="0 0 {self.W} {self.H}">']
        if self.defs:
            head.append("<defs>")
            head.extend(self.defs)
            head.append("</defs>")
        return "\n".join(head + self.body + ["</svg>", ""])
