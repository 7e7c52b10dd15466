#!/usr/bin/env python3
"""Writes the traffic sign and road marking drawings of data/art/signs.

Every sign is a frame (warning triangle, prohibition ring, mandatory disc, octagon, inverted
triangle, rectangular board) drawn once here, plus a pictogram. Signs that already had a
question drawing take that drawing as their picture (SOURCE below), so the question and the
material show the same sign. Drawing units: a 480 x 320 field with the sign centred at
(240, 160), cropped to 350 x 240 around it. Run from anywhere:
    python3 tools/art/signs.py
"""
import math
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
QUESTIONS = os.path.join(ROOT, "data", "art", "questions")
OUT = os.path.join(ROOT, "data", "art", "signs")

YELLOW = "#ffc20e"
BLACK = "#141414"
RED = "#d71920"
BLUE = "#1d5bb5"
GREEN = "#0f7a3c"
BROWN = "#7b4a24"
ORANGE = "#f39200"
WHITE = "#ffffff"
GREY = "#8a8a8a"
EDGE = "#c8c8c8"
FONT = 'font-family="Noto Sans CJK SC" font-weight="bold"'

HEAD = ('<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{vb}">\n'
        '<!-- {what} -->\n<rect x="-480" y="-320" width="1440" height="960" fill="#ffffff"/>\n')
SIGN_VIEW = "30 16 420 288"   # 350 x 240 around the sign
THUMB_VIEW = "15 0 450 320"    # 300 x 230 (a little wider)


# ---- frames ---------------------------------------------------------------------------

def warning(p):
    return (f'<polygon points="240,35 385.5,287 94.5,287" fill="{YELLOW}" stroke="{YELLOW}" stroke-width="14" stroke-linejoin="round"/>\n'
            f'<polygon points="240,43 378.6,283 101.4,283" fill="{BLACK}" stroke="{BLACK}" stroke-width="10" stroke-linejoin="round"/>\n'
            f'<polygon points="240,75 350.9,267 129.1,267" fill="{YELLOW}" stroke="{YELLOW}" stroke-width="6" stroke-linejoin="round"/>\n'
            + p(BLACK, YELLOW))


def ring(p, slash=True):
    s = (f'<circle cx="240" cy="160" r="128" fill="{WHITE}" stroke="{EDGE}" stroke-width="1.5"/>\n'
         f'<circle cx="240" cy="160" r="124" fill="{RED}"/>\n'
         f'<circle cx="240" cy="160" r="97" fill="{WHITE}"/>\n' + p(BLACK, WHITE))
    if slash:
        s += f'<polygon points="159.4,96.4 303.6,240.6 320.6,223.6 176.4,79.4" fill="{RED}"/>\n'
    return s


def ended(p):
    """An end-of-restriction disc: thin black ring, grey pictogram, black stripes."""
    s = (f'<circle cx="240" cy="160" r="128" fill="{WHITE}" stroke="{EDGE}" stroke-width="1.5"/>\n'
         f'<circle cx="240" cy="160" r="120" fill="{WHITE}" stroke="{BLACK}" stroke-width="8"/>\n'
         + p(GREY, WHITE))
    for k in range(-2, 3):
        d = k * 8
        x1, y1 = 240 + 110 / math.sqrt(2) + d / math.sqrt(2), 160 - 110 / math.sqrt(2) + d / math.sqrt(2)
        x2, y2 = 240 - 110 / math.sqrt(2) + d / math.sqrt(2), 160 + 110 / math.sqrt(2) + d / math.sqrt(2)
        s += f'<line x1="{x1:.1f}" y1="{y1:.1f}" x2="{x2:.1f}" y2="{y2:.1f}" stroke="{BLACK}" stroke-width="3.5"/>\n'
    return s


def disc(p):
    return (f'<circle cx="240" cy="160" r="128" fill="{WHITE}" stroke="{EDGE}" stroke-width="1.5"/>\n'
            f'<circle cx="240" cy="160" r="123" fill="{BLUE}"/>\n' + p(WHITE, BLUE))


def board(p, fill, x=50, y=36, w=380, h=250, ink=WHITE, line=WHITE):
    return (f'<rect x="{x - 4}" y="{y - 4}" width="{w + 8}" height="{h + 8}" rx="14" fill="{WHITE}" stroke="{EDGE}" stroke-width="1.5"/>\n'
            f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="10" fill="{fill}"/>\n'
            f'<rect x="{x + 5}" y="{y + 5}" width="{w - 10}" height="{h - 10}" rx="7" fill="none" stroke="{line}" stroke-width="3"/>\n'
            + p(ink, fill))


def square(p, fill, ink=WHITE):
    return board(p, fill, x=110, y=30, w=260, h=260, ink=ink)


# ---- pictogram helpers ----------------------------------------------------------------

def text(x, y, size, s, c, anchor="middle"):
    return f'<text x="{x}" y="{y}" {FONT} font-size="{size}" fill="{c}" text-anchor="{anchor}">{s}</text>\n'


def texts(*lines):
    """Pictogram of text lines: (x, y, size, string)."""
    return lambda c, bg: "".join(text(x, y, s, t, c) for x, y, s, t in lines)


def head(x, y, angle, size, c):
    """A filled arrow head with its tip at (x, y) pointing along angle (degrees, 0 = right)."""
    a = math.radians(angle)
    bx, by = x - size * math.cos(a), y - size * math.sin(a)
    px, py = -math.sin(a) * size * 0.75, math.cos(a) * size * 0.75
    return f'<polygon points="{x:.1f},{y:.1f} {bx + px:.1f},{by + py:.1f} {bx - px:.1f},{by - py:.1f}" fill="{c}"/>\n'


def stroke(d, c, w):
    return f'<path d="{d}" fill="none" stroke="{c}" stroke-width="{w}" stroke-linejoin="round"/>\n'


def car_side(x, y, s, c, bg):
    """A saloon seen from the side, centred at (x, y), about 124*s wide."""
    return (f'<g transform="translate({x},{y}) scale({s})">'
            f'<path d="M-62,12 L-62,-6 Q-60,-14 -50,-16 L-32,-19 L-18,-36 Q-14,-40 -6,-40 L22,-40 Q30,-40 35,-33 L46,-18 L56,-15 Q62,-13 62,-5 L62,12 Z" fill="{c}"/>'
            f'<path d="M-27,-20 L-15,-33 L-1,-33 L-1,-20 Z M5,-20 L5,-33 L20,-33 Q26,-33 29,-28 L35,-20 Z" fill="{bg}"/>'
            f'<circle cx="-36" cy="13" r="14" fill="{c}" stroke="{bg}" stroke-width="4"/><circle cx="38" cy="13" r="14" fill="{c}" stroke="{bg}" stroke-width="4"/>'
            f'<circle cx="-36" cy="13" r="5" fill="{bg}"/><circle cx="38" cy="13" r="5" fill="{bg}"/></g>\n')


def car_rear(x, y, s, c, bg):
    """A car seen from behind, centred at (x, y), about 70*s wide."""
    return (f'<g transform="translate({x},{y}) scale({s})">'
            f'<path d="M-24,-36 L24,-36 L31,-12 L-31,-12 Z" fill="{c}"/>'
            f'<path d="M-19,-31 L19,-31 L24,-14 L-24,-14 Z" fill="{bg}"/>'
            f'<rect x="-36" y="-14" width="72" height="34" rx="6" fill="{c}"/>'
            f'<rect x="-34" y="18" width="14" height="16" rx="3" fill="{c}"/><rect x="20" y="18" width="14" height="16" rx="3" fill="{c}"/>'
            f'<rect x="-30" y="-6" width="12" height="7" rx="2" fill="{bg}"/><rect x="18" y="-6" width="12" height="7" rx="2" fill="{bg}"/></g>\n')


def truck(x, y, s, c, bg):
    return (f'<g transform="translate({x},{y}) scale({s})">'
            f'<rect x="-72" y="-40" width="96" height="58" fill="{c}"/>'
            f'<path d="M28,18 L28,-28 L56,-28 L72,-4 L72,18 Z" fill="{c}"/><path d="M35,-22 L53,-22 L64,-6 L35,-6 Z" fill="{bg}"/>'
            f'<circle cx="-50" cy="26" r="13" fill="{c}" stroke="{bg}" stroke-width="3"/><circle cx="-22" cy="26" r="13" fill="{c}" stroke="{bg}" stroke-width="3"/>'
            f'<circle cx="50" cy="26" r="13" fill="{c}" stroke="{bg}" stroke-width="3"/>'
            f'<circle cx="-50" cy="26" r="5" fill="{bg}"/><circle cx="-22" cy="26" r="5" fill="{bg}"/><circle cx="50" cy="26" r="5" fill="{bg}"/></g>\n')


def bus(x, y, s, c, bg):
    w = "".join(f'<rect x="{-62 + 22 * i}" y="-30" width="17" height="18" rx="2" fill="{bg}"/>' for i in range(6))
    return (f'<g transform="translate({x},{y}) scale({s})">'
            f'<rect x="-76" y="-40" width="152" height="58" rx="8" fill="{c}"/>{w}'
            f'<circle cx="-46" cy="20" r="13" fill="{c}" stroke="{bg}" stroke-width="3"/><circle cx="48" cy="20" r="13" fill="{c}" stroke="{bg}" stroke-width="3"/>'
            f'<circle cx="-46" cy="20" r="5" fill="{bg}"/><circle cx="48" cy="20" r="5" fill="{bg}"/></g>\n')


def motorcycle(x, y, s, c, bg):
    return (f'<g transform="translate({x},{y}) scale({s})">'
            f'<circle cx="-46" cy="18" r="22" fill="{c}"/><circle cx="48" cy="18" r="22" fill="{c}"/>'
            f'<circle cx="-46" cy="18" r="9" fill="{bg}"/><circle cx="48" cy="18" r="9" fill="{bg}"/>'
            f'<path d="M-50,6 L-34,-16 L-4,-22 L24,-22 L40,-2 L20,14 L-22,14 Z" fill="{c}"/>'
            f'<path d="M-40,-24 L-2,-28 L-4,-20 L-40,-16 Z" fill="{c}"/>'
            f'<path d="M24,-20 L36,-44 L50,-44 M36,-44 L48,18" fill="none" stroke="{c}" stroke-width="8" stroke-linecap="round"/></g>\n')


def person(x, y, s, c, walking=True):
    legs = "M-12,8 L-30,40 M-12,8 L8,22 L12,42" if walking else "M-8,8 L-12,42 M-4,8 L6,42"
    return (f'<g transform="translate({x},{y}) scale({s})"><circle cx="4" cy="-42" r="11" fill="{c}"/>'
            f'<path d="M0,-28 L-12,8 M-6,-10 L-26,4 M0,-26 L18,-6 {legs}" fill="none" stroke="{c}" stroke-width="11" stroke-linecap="round" stroke-linejoin="round"/></g>\n')


def arrows(c, parts, ox=240, oy=160, w=26):
    """Lane arrows from a stem at the bottom: parts is a set of "up", "left", "right"."""
    s = ""
    if "up" in parts:
        s += stroke(f"M {ox} {oy + 85} L {ox} {oy - 30}", c, w) + head(ox, oy - 78, -90, 50, c)
    if "left" in parts:
        s += stroke(f"M {ox} {oy + 85} L {ox} {oy + 20} Q {ox} {oy - 5} {ox - 25} {oy - 5} L {ox - 40} {oy - 5}", c, w)
        s += head(ox - 88, oy - 5, 180, 50, c)
    if "right" in parts:
        s += stroke(f"M {ox} {oy + 85} L {ox} {oy + 20} Q {ox} {oy - 5} {ox + 25} {oy - 5} L {ox + 40} {oy - 5}", c, w)
        s += head(ox + 88, oy - 5, 0, 50, c)
    return s


# ---- warning pictograms (inside the triangle, around (240, 200)) ----------------------

def slope(up):
    def p(c, bg):
        pts = "160,262 320,262 320,176" if up else "160,262 320,262 160,176"
        ang = -28.3 if up else 28.3
        return (f'<polygon points="{pts}" fill="{c}"/>\n'
                + f'<g transform="translate(240,{196}) rotate({ang})">' + car_side(0, 0, 0.55, c, YELLOW) + '</g>\n'
                + text(292 if up else 188, 250, 26, "10%", YELLOW))
    return p


def rockfall(c, bg):
    return (f'<polygon points="176,262 176,120 214,132 226,168 214,206 226,262" fill="{c}"/>\n'
            f'<polygon points="262,150 282,142 292,160 276,172 258,166" fill="{c}"/>\n'
            f'<polygon points="286,196 306,190 314,210 296,220" fill="{c}"/>\n'
            f'<polygon points="246,214 262,208 270,226 252,232" fill="{c}"/>\n'
            f'<rect x="226" y="256" width="110" height="8" fill="{c}"/>\n')


def crosswind(c, bg):
    return (f'<rect x="190" y="112" width="9" height="152" fill="{c}"/>\n'
            f'<polygon points="199,122 300,140 300,162 199,178" fill="{c}"/>\n'
            f'<polygon points="228,128 246,131 246,170 228,173" fill="{bg}"/><polygon points="264,135 280,138 280,164 264,166" fill="{bg}"/>\n')


def slippery(c, bg):
    return (car_side(240, 168, 0.75, c, bg)
            + stroke("M 200 262 C 180 240 230 228 206 204", c, 8)
            + stroke("M 268 262 C 248 240 298 228 274 204", c, 8))


def train(c, bg):
    return (f'<rect x="170" y="186" width="86" height="46" fill="{c}"/><rect x="256" y="156" width="54" height="76" fill="{c}"/>'
            f'<rect x="264" y="166" width="38" height="24" fill="{bg}"/><rect x="182" y="160" width="16" height="26" fill="{c}"/>'
            f'<rect x="176" y="152" width="28" height="10" fill="{c}"/><rect x="160" y="222" width="160" height="10" fill="{c}"/>'
            f'<circle cx="192" cy="244" r="13" fill="{c}"/><circle cx="228" cy="244" r="13" fill="{c}"/><circle cx="286" cy="244" r="13" fill="{c}"/>\n')


def merge(c, bg):
    return stroke("M 222 262 L 222 116", c, 20) + stroke("M 300 262 L 300 232 L 236 170", c, 14)


def bumpy(c, bg):
    return f'<path d="M150,262 L150,236 L178,236 Q204,190 230,236 L250,236 Q276,190 302,236 L330,236 L330,262 Z" fill="{c}"/>\n'


def roadwork(c, bg):
    return (f'<circle cx="214" cy="134" r="13" fill="{c}"/>\n'
            + stroke("M 210 150 L 232 198 L 210 258 M 232 198 L 258 252 M 214 160 L 256 178 L 282 214", c, 12)
            + f'<polygon points="272,212 300,206 296,230" fill="{c}"/>'
            + f'<path d="M258,262 Q296,214 334,262 Z" fill="{c}"/>\n')


def crash(c, bg):
    return (f'<g transform="rotate(-24 204 200)">' + car_side(204, 200, 0.55, c, bg) + '</g>'
            + f'<g transform="rotate(24 276 200) translate(552,0) scale(-1,1)">' + car_side(276, 200, 0.55, c, bg) + '</g>'
            + f'<polygon points="240,124 248,146 268,140 254,156 266,172 244,166 236,184 230,164 210,168 224,152 212,134 232,142" fill="{c}"/>\n')


def cow(c, bg):
    return (f'<ellipse cx="226" cy="196" rx="56" ry="26" fill="{c}"/>'
            f'<path d="M270,190 L292,168 L318,172 L322,190 L304,198 L284,206 Z" fill="{c}"/>'
            f'<path d="M294,170 L286,152 M310,171 L318,154" stroke="{c}" stroke-width="6" stroke-linecap="round"/>'
            f'<rect x="180" y="208" width="12" height="52" rx="4" fill="{c}"/><rect x="198" y="210" width="12" height="50" rx="4" fill="{c}"/>'
            f'<rect x="246" y="208" width="12" height="52" rx="4" fill="{c}"/><rect x="262" y="206" width="12" height="54" rx="4" fill="{c}"/>'
            f'<path d="M172,190 Q160,214 164,236" stroke="{c}" stroke-width="5" fill="none"/>\n')


def narrow_left_from_right():
    return None  # mirrored from the right-narrowing drawing below


# ---- prohibition pictograms (inside the ring, around (240, 160)) ----------------------

def no_overtaking(c, bg):
    red = RED if c == BLACK else c
    return car_rear(196, 168, 1.05, red, bg) + car_rear(284, 168, 1.05, c, bg)


def axle_load(c, bg):
    return (text(240, 168, 76, "7t", c)
            + f'<rect x="186" y="196" width="108" height="10" fill="{c}"/><rect x="182" y="184" width="16" height="34" rx="4" fill="{c}"/><rect x="282" y="184" width="16" height="34" rx="4" fill="{c}"/>\n')


def hazmat(c, bg):
    return (truck(232, 166, 0.95, c, bg)
            + f'<polygon points="205,130 227,152 205,174 183,152" fill="{bg}"/>'
            + text(205, 160, 20, "危", c))


def ban_arrows(parts):
    return lambda c, bg: arrows(c, parts, w=20)


# ---- mandatory pictograms (white on the blue disc) ------------------------------------

def crosswalk_square(c, bg):
    stripes = "".join(f'<rect x="{150 + 38 * i}" y="236" width="22" height="34" fill="{BLACK}"/>' for i in range(5))
    return (f'<polygon points="240,52 354,268 126,268" fill="{WHITE}"/>\n' + stripes
            + person(246, 190, 0.95, BLACK))


def bus_lane(c, bg):
    return (bus(240, 128, 0.95, c, bg) + text(240, 246, 54, "专用", c))


# ---- guide, tourist, works, auxiliary boards ------------------------------------------

def pump(c, bg):
    return (f'<rect x="190" y="88" width="72" height="150" rx="6" fill="{c}"/><rect x="202" y="102" width="48" height="34" rx="3" fill="{bg}"/>'
            f'<rect x="176" y="232" width="100" height="14" fill="{c}"/>'
            + stroke("M 262 150 L 286 150 L 292 170 L 292 214 Q 292 226 302 226 Q 312 226 312 214 L 312 120 L 296 104", c, 9))


def footbridge(c, bg):
    return (f'<rect x="130" y="118" width="220" height="16" fill="{c}"/><rect x="150" y="134" width="14" height="110" fill="{c}"/><rect x="316" y="134" width="14" height="110" fill="{c}"/>'
            f'<rect x="120" y="242" width="240" height="8" fill="{c}"/>'
            + person(240, 82, 0.65, c))


def phone(c, bg):
    return (f'<path d="M170,132 Q240,80 310,132 L298,158 L268,146 L266,128 Q240,118 214,128 L212,146 L182,158 Z" fill="{c}"/>'
            f'<path d="M196,172 L284,172 L300,236 L180,236 Z" fill="{c}"/><circle cx="240" cy="204" r="18" fill="{bg}"/><circle cx="240" cy="204" r="7" fill="{c}"/>\n')


def hiker(c, bg):
    return (f'<circle cx="238" cy="78" r="18" fill="{c}"/>'
            + stroke("M 236 102 L 226 170 L 200 250 M 226 170 L 262 210 L 266 252 M 232 118 L 206 150 M 234 112 L 276 140 M 286 100 L 286 252", c, 15)
            + f'<rect x="236" y="104" width="30" height="44" rx="6" fill="{c}" transform="rotate(12 251 126)"/>\n')


def tent(c, bg):
    return (f'<polygon points="240,78 348,246 132,246" fill="{c}"/><polygon points="240,146 272,246 208,246" fill="{bg}"/>'
            f'<rect x="118" y="246" width="244" height="10" fill="{c}"/><path d="M240,78 L222,52 M240,78 L258,52" stroke="{c}" stroke-width="8"/>\n')


def binoculars(c, bg):
    return (f'<circle cx="196" cy="184" r="46" fill="{c}"/><circle cx="284" cy="184" r="46" fill="{c}"/>'
            f'<circle cx="196" cy="184" r="24" fill="{bg}"/><circle cx="284" cy="184" r="24" fill="{bg}"/>'
            f'<rect x="176" y="96" width="40" height="70" rx="8" fill="{c}"/><rect x="264" y="96" width="40" height="70" rx="8" fill="{c}"/>'
            f'<rect x="216" y="118" width="48" height="22" fill="{c}"/>\n')


def closed_lanes(closed):
    """Three lanes seen from above; the closed ones carry a striped barrier and taper."""
    def p(c, bg):
        s = ""
        xs = [110, 190, 270, 350]
        for i, x in enumerate(xs):
            s += f'<rect x="{x - 4}" y="80" width="8" height="186" fill="{c}"/>\n'
        for lane in range(3):
            cx = xs[lane] + 40
            if lane in closed:
                s += f'<rect x="{cx - 30}" y="100" width="60" height="40" fill="{WHITE}" stroke="{c}" stroke-width="4"/>'
                s += "".join(f'<polygon points="{cx - 30 + 15 * k},100 {cx - 22 + 15 * k},100 {cx - 30 + 15 * k + 8 - 20},140 {cx - 30 + 15 * k - 20},140" fill="{RED}"/>' for k in range(1, 5))
                s += f'<polygon points="{cx - 24},148 {cx + 24},148 {cx},194" fill="{c}"/>\n'
            else:
                s += stroke(f"M {cx} 262 L {cx} 140", c, 14) + head(cx, 104, -90, 36, c)
        return s
    return p


def detour(left):
    def p(c, bg):
        sgn = -1 if left else 1
        return (text(240, 110, 56, "向左改道" if left else "向右改道", c)
                + stroke(f"M {240 - sgn * 60} 262 L {240 - sgn * 60} 210 Q {240 - sgn * 60} 170 {240 - sgn * 20} 170 L {240 + sgn * 60} 170", c, 22)
                + head(240 + sgn * 116, 170, 180 if left else 0, 50, c))
    return p


def cone(c, bg):
    return (f'<rect x="150" y="246" width="180" height="20" rx="4" fill="{ORANGE}"/>'
            f'<polygon points="226,56 254,56 308,246 172,246" fill="{ORANGE}"/>'
            f'<polygon points="216,110 264,110 274,146 206,146" fill="{WHITE}"/><polygon points="196,180 284,180 294,216 186,216" fill="{WHITE}"/>\n')


def barrier(c, bg):
    stripes = "".join(f'<polygon points="{110 + 40 * k},100 {130 + 40 * k},100 {110 + 40 * k},160 {90 + 40 * k},160" fill="{RED}"/>' for k in range(1, 8))
    return (f'<rect x="90" y="100" width="300" height="60" fill="{WHITE}"/>{stripes}'
            f'<rect x="90" y="100" width="300" height="60" fill="none" stroke="{BLACK}" stroke-width="3"/>'
            f'<rect x="120" y="160" width="12" height="96" fill="{BLACK}"/><rect x="348" y="160" width="12" height="96" fill="{BLACK}"/>'
            f'<rect x="100" y="252" width="52" height="10" fill="{BLACK}"/><rect x="328" y="252" width="52" height="10" fill="{BLACK}"/>\n')


def plate(p, h=170):
    """An auxiliary plate: white, black border, black ink."""
    y = 160 - h // 2
    return (f'<rect x="46" y="{y - 4}" width="388" height="{h + 8}" rx="12" fill="{WHITE}" stroke="{EDGE}" stroke-width="1.5"/>\n'
            f'<rect x="54" y="{y + 4}" width="372" height="{h - 8}" rx="8" fill="{WHITE}" stroke="{BLACK}" stroke-width="6"/>\n'
            + p(BLACK, WHITE))


def arrow_text(label, left):
    def p(c, bg):
        if left:
            return (stroke("M 190 160 L 120 160", c, 22) + head(80, 160, 180, 44, c) + text(310, 184, 64, label, c))
        return (stroke("M 110 220 L 110 130", c, 22) + head(110, 96, -90, 44, c) + text(290, 184, 64, label, c))
    return p


def expressway_symbol(x, y, c, bg):
    return (f'<path d="M{x - 34},{y + 30} L{x - 10},{y - 30} M{x + 34},{y + 30} L{x + 10},{y - 30}" stroke="{c}" stroke-width="10"/>'
            f'<path d="M{x},{y - 26} L{x},{y - 14} M{x},{y - 4} L{x},{y + 10} M{x},{y + 18} L{x},{y + 30}" stroke="{c}" stroke-width="6"/>\n')


# ---- the table ------------------------------------------------------------------------
# name: ("q", question drawing) | ("mirror", question drawing) | (frame, pictogram)

def T(*lines):
    return texts(*lines)


SIGNS = {
    # warning
    "W01": ("q", "q102_warn_pedestrian"), "W02": ("q", "q102_warn_curve_left"),
    "W03": ("q", "q102_warn_curve_right"), "W04": ("q", "q102_warn_reverse_curve"),
    "W05": ("q", "q102_warn_winding"), "W06": (warning, slope(True)), "W07": (warning, slope(False)),
    "W08": ("q", "q102_warn_narrow_both"), "W09": ("q", "q102_warn_narrow_right"),
    "W10": ("q", "q102_warn_narrow_bridge"), "W11": ("q", "q102_warn_two_way"),
    "W12": ("q", "q102_warn_children"), "W13": ("q", "q102_warn_signals"),
    "W14": (warning, rockfall), "W15": (warning, crosswind), "W16": (warning, slippery),
    "W17": ("q", "q102_warn_tunnel"), "W18": ("q", "q102_warn_bicycle"),
    "W19": ("q", "q102_warn_rail_guarded"), "W20": (warning, train),
    "W21": ("q", "q102_warn_crossroads"), "W22": ("q", "q102_warn_t_junction"),
    "W23": ("q", "q102_warn_y_junction"), "W24": ("q", "q102_warn_roundabout"),
    "W25": (warning, merge), "W26": (warning, bumpy), "W27": ("q", "q102_warn_slow"),
    "W28": ("q", "q102_warn_danger"), "W29": (warning, roadwork), "W30": (warning, crash),
    "W31": (warning, cow), "W32": ("mirror", "q102_warn_narrow_right"),
    # prohibition
    "P01": ("q", "q102_ban_no_entry"), "P02": ("q", "q102_ban_speed_40"),
    "P03": ("q", "q102_stop_sign"), "P04": ("q", "q102_yield_sign"),
    "P05": ("q", "q102_ban_no_traffic"),
    "P06": (ring, lambda c, bg: car_side(240, 168, 1.2, c, bg)),
    "P07": ("q", "q102_ban_no_truck"),
    "P08": (ring, lambda c, bg: bus(240, 166, 0.98, c, bg)),
    "P09": (ring, lambda c, bg: motorcycle(240, 164, 1.05, c, bg)),
    "P10": ("q", "q102_ban_no_bicycle"), "P11": ("q", "q102_ban_no_pedestrian"),
    "P12": ("q", "q102_ban_no_left"), "P13": ("q", "q102_ban_no_right"),
    "P14": ("q", "q102_ban_no_straight"), "P15": ("q", "q102_ban_no_left_right"),
    "P16": ("q", "q102_ban_no_uturn"),
    "P17": (lambda p: ring(p, slash=False), no_overtaking),
    "P18": (ended, lambda c, bg: car_rear(196, 168, 1.05, c, bg) + car_rear(284, 168, 1.05, c, bg)),
    "P19": ("q", "q102_ban_no_parking"), "P20": ("q", "q102_ban_no_long_parking"),
    "P21": ("q", "q102_ban_no_horn"), "P22": ("q", "q102_ban_width_3m"),
    "P23": ("q", "q102_ban_height_35m"), "P24": ("q", "q102_ban_weight_10t"),
    "P25": (lambda p: ring(p, slash=False), axle_load),
    "P26": ("q", "q102_ban_speed_end_40"),
    "P27": (lambda p: ring(p, slash=False), T((240, 186, 72, "检查"))),
    "P28": (ring, hazmat),
    "P29": (ring, ban_arrows({"up", "left"})), "P30": (ring, ban_arrows({"up", "right"})),
    # mandatory
    "M01": ("q", "q102_must_straight"), "M02": ("q", "q102_must_keep_right"),
    "M03": ("q", "q102_must_left"), "M04": ("q", "q102_must_right"),
    "M05": ("q", "q102_must_straight_left"), "M06": ("q", "q102_must_straight_right"),
    "M07": ("q", "q102_must_left_right"), "M08": ("q", "q102_must_keep_left"),
    "M09": ("q", "q102_must_roundabout"), "M10": ("q", "q102_oneway_right"),
    "M11": ("q", "q102_oneway_straight"), "M12": ("q", "q102_must_horn"),
    "M13": ("q", "q102_must_min_speed_60"), "M14": ("q", "q102_must_walk"),
    "M15": ("q", "q102_must_bicycle"),
    "M16": (disc, lambda c, bg: car_side(240, 168, 1.3, c, bg)),
    "M17": (lambda p: square(p, BLUE), crosswalk_square),
    "M18": ("q", "q102_must_uturn"),
    "M19": (lambda p: board(p, BLUE), bus_lane),
    # guide
    "D01": ("q", "q102_guide_junction"),
    "D02": (lambda p: board(p, BLUE, y=90, h=140), T((240, 186, 72, "柳塘镇"))),
    "D03": (lambda p: board(p, GREEN), lambda c, bg: expressway_symbol(120, 110, c, bg)
            + text(280, 128, 50, "沈海高速", c) + text(240, 236, 64, "入口 1 km", c)),
    "D04": ("q", "q102_guide_exit"),
    "D05": (lambda p: board(p, GREEN), lambda c, bg: text(200, 190, 96, "出口", c)
            + stroke("M 320 250 L 320 170 L 360 120", c, 22) + head(384, 90, -51, 46, c)),
    "D06": ("q", "q102_guide_distance"), "D07": ("q", "q102_guide_service"),
    "D08": (lambda p: board(p, GREEN), lambda c, bg:
            f'<rect x="90" y="80" width="110" height="110" rx="8" fill="{c}"/>' + text(145, 172, 96, "P", GREEN)
            + text(320, 154, 52, "停车区", c) + text(240, 252, 64, "1 km", c)),
    "D09": (lambda p: board(p, GREEN), lambda c, bg: text(240, 140, 70, "收费站", c) + text(240, 240, 64, "1 km", c)),
    "D10": (lambda p: board(p, GREEN), lambda c, bg: text(240, 150, 96, "ETC", c) + text(240, 236, 50, "专用车道", c)
            + head(110, 250, 90, 36, c) + stroke("M 110 110 L 110 216", c, 16)
            + head(370, 250, 90, 36, c) + stroke("M 370 110 L 370 216", c, 16)),
    "D11": (lambda p: board(p, GREEN), lambda c, bg:
            f'<path d="M180,70 L300,70 L300,130 Q300,166 240,180 Q180,166 180,130 Z" fill="{RED}" stroke="{c}" stroke-width="4"/>'
            + text(240, 140, 56, "G15", c) + text(240, 252, 56, "沈海高速 起点", c)),
    "D12": (lambda p: square(p, BLUE), lambda c, bg: phone(c, bg) + text(240, 278, 30, "紧急电话", c)),
    "D13": (lambda p: board(p, GREEN), lambda c, bg: text(240, 112, 62, "车距确认", c)
            + text(150, 210, 46, "0 m", c) + text(330, 210, 46, "50 m", c)
            + stroke("M 110 248 L 370 248", c, 6)),
    "D14": ("q", "q102_guide_parking"),
    "D15": (lambda p: square(p, BLUE), pump),
    "D16": (lambda p: square(p, BLUE), footbridge),
    "D17": (lambda p: board(p, GREEN), lambda c, bg: car_side(240, 120, 1.0, c, bg) + text(240, 246, 56, "紧急停车带", c)),
    # tourist
    "T01": (lambda p: board(p, BROWN), lambda c, bg: text(230, 132, 58, "青山风景区", c)
            + stroke("M 130 220 L 310 220", c, 24) + head(370, 220, 0, 56, c)),
    "T02": (lambda p: board(p, BROWN), lambda c, bg: text(240, 132, 58, "青山风景区", c) + text(240, 234, 66, "5 km", c)),
    "T03": (lambda p: square(p, BROWN), T((240, 236, 200, "?"))),
    "T04": (lambda p: square(p, BROWN), hiker),
    "T05": (lambda p: square(p, BROWN), tent),
    "T06": (lambda p: square(p, BROWN), binoculars),
    # road works
    "C01": (lambda p: board(p, ORANGE, ink=BLACK, line=BLACK), T((240, 138, 76, "前方施工"), (240, 240, 70, "300 m"))),
    "C02": (lambda p: board(p, ORANGE, ink=BLACK, line=BLACK), T((240, 138, 76, "道路封闭"), (240, 240, 70, "300 m"))),
    "C03": (lambda p: board(p, ORANGE, ink=BLACK, line=BLACK), closed_lanes({0})),
    "C04": (lambda p: board(p, ORANGE, ink=BLACK, line=BLACK), closed_lanes({2})),
    "C05": (lambda p: board(p, ORANGE, ink=BLACK, line=BLACK), closed_lanes({1})),
    "C06": (lambda p: board(p, ORANGE, ink=BLACK, line=BLACK), T((240, 196, 86, "车辆慢行"))),
    "C07": (lambda p: board(p, ORANGE, ink=BLACK, line=BLACK), detour(True)),
    "C08": (lambda p: board(p, ORANGE, ink=BLACK, line=BLACK), detour(False)),
    "C09": (lambda p: p(BLACK, WHITE), cone),
    "C10": (lambda p: p(BLACK, WHITE), barrier),
    # auxiliary
    "F01": (plate, T((240, 184, 68, "7:30-18:00"))),
    "F02": (plate, T((240, 182, 54, "除公共汽车外"))),
    "F03": (plate, lambda c, bg: truck(240, 152, 1.15, c, bg)),
    "F04": (plate, arrow_text("200 m", False)),
    "F05": (plate, arrow_text("100 m", True)),
    "F06": (plate, T((240, 192, 90, "学校"))),
    "F07": (plate, T((240, 192, 90, "事故"))),
}

MEANING = {}


def meanings():
    import catalogue  # the names and captions live in one table
    for lst in catalogue.lists():
        for it in lst["items"]:
            MEANING[it["name"]] = it["caption"]


def question_body(name):
    svg = open(os.path.join(QUESTIONS, name + ".svg"), encoding="utf-8").read()
    body = svg.split(">", 1)[1].rsplit("</svg>", 1)[0]
    # drop the grey field the question drawings lie on
    return re.sub(r'<rect width="480" height="320" fill="#f[0-9a-f]{5}"/>\n?', "", body, count=1)


def sign_body(name):
    kind, arg = SIGNS[name]
    if kind == "q":
        return question_body(arg)
    if kind == "mirror":
        return '<g transform="translate(480,0) scale(-1,1)">' + question_body(arg) + "</g>\n"
    return kind(arg)


def write(path, w, h, view, what, body):
    with open(path, "w", encoding="utf-8") as f:
        f.write(HEAD.format(w=w, h=h, vb=view, what=what) + body.strip("\n") + "\n</svg>\n")


MARKINGS = {
    "L01": "q102_mark_white_dashed", "L02": "q102_mark_white_solid",
    "L03": "q102_mark_yellow_dashed", "L04": "q102_mark_yellow_solid",
    "L05": "q102_mark_double_yellow", "L06": "q102_mark_yellow_dashed_own_side",
    "L07": "q102_mark_yellow_solid_own_side", "L08": "q102_mark_crosswalk",
    "L09": "q102_mark_stop_line", "L10": "q102_mark_yield_line",
    "L11": "q102_mark_guide_lanes_left", "L12": "q102_mark_guide_lanes_right",
    "L13": "q102_mark_wait_zone", "L14": "q102_mark_grid", "L15": "q102_mark_bus_lane",
    "L16": "q102_mark_distance_confirm", "L17": "q102_mark_decel", "L18": "q102_mark_chevron",
    "L19": "q102_mark_curb_yellow_solid", "L20": "q102_mark_curb_yellow_dashed",
    "L21": "q309_mark_guide_lanes_straight_left",
}

THUMBS = {"J1": "W01", "J2": "P02", "J3": "M01", "J4": "D04", "J5": "T01", "J6": "C01", "J7": "F01"}
LIST_NAMES = {"J1": "警告标志", "J2": "禁令标志", "J3": "指示标志", "J4": "指路标志",
              "J5": "旅游区标志", "J6": "道路施工安全标志", "J7": "辅助标志", "J8": "道路交通标线"}


def main():
    import sys
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    meanings()
    for name in SIGNS:
        write(os.path.join(OUT, name + ".svg"), 350, 240, SIGN_VIEW,
              f"Sign {name}: {MEANING[name]}.", sign_body(name))
    for name, src in MARKINGS.items():
        write(os.path.join(OUT, name + ".svg"), 480, 320, "0 0 480 320",
              f"Road marking {name}: {MEANING[name]}.", question_body(src))
    for thumb, sign in THUMBS.items():
        write(os.path.join(OUT, thumb + ".svg"), 300, 230, THUMB_VIEW,
              f"Thumbnail of the list {LIST_NAMES[thumb]}.", sign_body(sign))
    write(os.path.join(OUT, "J8.svg"), 300, 230, "0 0 480 368",
          f"Thumbnail of the list {LIST_NAMES['J8']}.",
          '<g transform="translate(0,24)">' + question_body(MARKINGS["L11"]) + "</g>")


if __name__ == "__main__":
    main()
