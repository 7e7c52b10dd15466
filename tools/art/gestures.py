#!/usr/bin/env python3
"""Writes the police hand signal drawings of data/art/gestures.

G01-G08: stills (480 x 320, no words, so a question can show them), the signal's pose with
arrows for the swing. GA1-GA8: the same signals animated (780 x 440) with the signal's name
and what it means beside the officer. The officer faces the viewer: his left arm is on the
viewer's right. Run from anywhere:
    python3 tools/art/gestures.py
"""
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "data", "art", "gestures")
FONT = 'font-family="Noto Sans CJK SC"'
SLEEVE = "#1d3557"
ARROW = "#e0561b"

# shoulders: the officer's left (viewer right) and right (viewer left)
LS = (270, 162)
RS = (190, 162)
UPPER, LOWER = 62, 56

BODY = (
    '<ellipse cx="230" cy="405" rx="80" ry="10" fill="#000000" opacity="0.12"/>'
    '<rect x="196" y="280" width="28" height="120" rx="8" fill="#1d3557"/><rect x="236" y="280" width="28" height="120" rx="8" fill="#1d3557"/>'
    '<rect x="190" y="394" width="36" height="14" rx="6" fill="#111111"/><rect x="234" y="394" width="36" height="14" rx="6" fill="#111111"/>'
    '<path d="M184,162 C184,150 192,144 204,144 L256,144 C268,144 276,150 276,162 L272,290 L188,290 Z" fill="#1d3557"/>'
    '<path d="M190,160 L216,148 L230,180 L244,148 L270,160 L268,275 L192,275 Z" fill="#c8e63c"/>'
    '<rect x="191" y="220" width="78" height="8" fill="#d9dde2"/><rect x="191" y="248" width="78" height="8" fill="#d9dde2"/>'
    '<rect x="188" y="278" width="84" height="10" fill="#111111"/><rect x="221" y="130" width="18" height="18" fill="#f1c7a0"/>'
    '<circle cx="230" cy="110" r="26" fill="#f1c7a0"/><circle cx="221" cy="112" r="3" fill="#222222"/><circle cx="239" cy="112" r="3" fill="#222222"/>'
    '<path d="M222,123 C227,127 233,127 238,123" fill="none" stroke="#8a4b3a" stroke-width="2.5" stroke-linecap="round"/>'
    '<path d="M196,94 C196,70 264,70 264,94 Z" fill="#ffffff" stroke="#c9ced4" stroke-width="2"/>'
    '<rect x="202" y="92" width="56" height="10" fill="#1d3557"/>'
    '<path d="M202,102 C214,108 246,108 258,102 L254,106 C240,110 220,110 206,106 Z" fill="#111111"/>'
    '<circle cx="230" cy="86" r="6" fill="#e3b23c"/>\n')


def arm(shoulder, pose):
    """pose = (upper angle, lower angle, length factor); angles in degrees, 0 = viewer right,
    90 = down. A factor below 1 draws an arm pointing towards the viewer."""
    a1, a2, f = pose
    sx, sy = shoulder
    ex = sx + UPPER * f * math.cos(math.radians(a1))
    ey = sy + UPPER * f * math.sin(math.radians(a1))
    hx = ex + LOWER * f * math.cos(math.radians(a2))
    hy = ey + LOWER * f * math.sin(math.radians(a2))
    r = 13 + 7 * (1 - f)
    return (f'<path d="M{sx},{sy} L{ex:.1f},{ey:.1f} L{hx:.1f},{hy:.1f}" fill="none" stroke="{SLEEVE}" '
            f'stroke-width="{24 + 6 * (1 - f):.0f}" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<circle cx="{hx:.1f}" cy="{hy:.1f}" r="{r:.1f}" fill="#ffffff" stroke="#b9c2cc" stroke-width="2"/>\n')


def arms(pose):
    left, right = pose
    # the arm that reaches across the body is drawn last
    return arm(RS, right) + arm(LS, left)


def curved_arrow(d, tip, angle):
    a = math.radians(angle)
    x, y = tip
    bx, by = x - 18 * math.cos(a), y - 18 * math.sin(a)
    px, py = -math.sin(a) * 11, math.cos(a) * 11
    return (f'<path d="{d}" fill="none" stroke="{ARROW}" stroke-width="5" stroke-linecap="round"/>'
            f'<polygon points="{x:.1f},{y:.1f} {bx + px:.1f},{by + py:.1f} {bx - px:.1f},{by - py:.1f}" fill="{ARROW}"/>\n')


REST_L = (95, 88, 1)
REST_R = (85, 92, 1)
STOP_L = (-78, -84, 1)
SIDE_L = (0, 0, 1)
SIDE_R = (180, 180, 1)
FWD_R = (60, 20, 0.32)     # pointing at the viewer
FWD_L = (120, 160, 0.32)
ACROSS_L = (174, 180, 0.85)  # the left arm swung to the front right
ACROSS_R = (6, 0, 0.85)
WAIT_HI = (28, 28, 1)
WAIT_LO = (58, 58, 1)
SLOW_HI = (172, 168, 0.85)
SLOW_LO = (180, 198, 0.85)
PULL_A = (120, 115, 0.6)
PULL_B = (62, 40, 0.6)

# name, what it means, still pose, still arrows, key frames [(pose, ms)]
SIGNALS = [
    ("停止信号", ["左臂向前上方直伸，", "掌心向前。", "", "不准前方车辆通行；", "已越过停止线的车辆", "可以继续通行。"],
     (STOP_L, REST_R), "",
     [((REST_L, REST_R), 500), ((STOP_L, REST_R), 1600)]),
    ("直行信号", ["左臂向左平伸，掌心向前；", "右臂向右平伸，掌心向前，", "向左摆动。", "", "准许右方直行的", "车辆通行。"],
     (SIDE_L, SIDE_R), curved_arrow("M110,150 C110,190 150,205 178,200", (186, 198), 0),
     [((REST_L, REST_R), 500), ((SIDE_L, SIDE_R), 700), ((SIDE_L, FWD_R), 500), ((SIDE_L, SIDE_R), 500), ((SIDE_L, FWD_R), 800)]),
    ("左转弯信号", ["右臂向前平伸，掌心向前；", "左臂与手掌平直向右前方", "摆动，掌心向右。", "", "准许车辆左转弯，在不妨碍", "被放行车辆通行的情况下", "可以掉头。"],
     (ACROSS_L, FWD_R), curved_arrow("M352,170 C340,210 300,222 262,214", (254, 212), 175),
     [((REST_L, REST_R), 500), ((SIDE_L, FWD_R), 500), ((ACROSS_L, FWD_R), 500), ((SIDE_L, FWD_R), 500), ((ACROSS_L, FWD_R), 800)]),
    ("左转弯待转信号", ["左臂向左下方平伸，", "掌心向下，上下摆动。", "", "准许左方左转弯的车辆进入", "路口，沿左转弯行驶方向", "靠近路口中心，", "等候左转弯信号。"],
     (WAIT_LO, REST_R), curved_arrow("M392,222 C402,240 396,262 380,274", (374, 280), 115),
     [((REST_L, REST_R), 500), ((WAIT_HI, REST_R), 500), ((WAIT_LO, REST_R), 500), ((WAIT_HI, REST_R), 500), ((WAIT_LO, REST_R), 800)]),
    ("右转弯信号", ["左臂向前平伸，掌心向前；", "右臂与手掌平直向左前方", "摆动，掌心向左。", "", "准许右方的车辆右转弯。"],
     (FWD_L, ACROSS_R), curved_arrow("M108,170 C120,210 160,222 198,214", (206, 212), 5),
     [((REST_L, REST_R), 500), ((FWD_L, SIDE_R), 500), ((FWD_L, ACROSS_R), 500), ((FWD_L, SIDE_R), 500), ((FWD_L, ACROSS_R), 800)]),
    ("变道信号", ["右臂向前平伸，掌心向左；", "右臂向左水平摆动。", "", "车辆应当腾空指定的车道，", "减速慢行。"],
     (REST_L, ACROSS_R), curved_arrow("M204,196 C230,206 262,206 288,196", (296, 192), -20),
     [((REST_L, REST_R), 500), ((REST_L, FWD_R), 500), ((REST_L, ACROSS_R), 500), ((REST_L, FWD_R), 500), ((REST_L, ACROSS_R), 800)]),
    ("减速慢行信号", ["右臂向右前方平伸，", "掌心向下，", "上下摆动。", "", "车辆应当减速慢行。"],
     (REST_L, SLOW_LO), curved_arrow("M76,138 C66,156 68,176 80,192", (84, 200), 75),
     [((REST_L, REST_R), 500), ((REST_L, SLOW_HI), 500), ((REST_L, SLOW_LO), 500), ((REST_L, SLOW_HI), 500), ((REST_L, SLOW_LO), 800)]),
    ("示意车辆靠边停车信号", ["左臂向前上方平伸，", "掌心向前；", "右臂向前下方平伸，", "掌心向左，向左摆动。", "", "车辆应当靠边停车。"],
     (STOP_L, PULL_B), curved_arrow("M170,262 C196,282 230,282 250,262", (256, 254), -50),
     [((REST_L, REST_R), 500), ((STOP_L, PULL_A), 500), ((STOP_L, PULL_B), 500), ((STOP_L, PULL_A), 500), ((STOP_L, PULL_B), 800)]),
]


def lerp_arm(x, y, t):
    """One arm between two poses. A swing through the front (a large turn) is drawn as the arm
    shortening towards the viewer and growing out on the other side."""
    if abs(x[0] - y[0]) > 100:
        if t < 0.5:
            x, y, t = x, (x[0], x[1], 0.25), t * 2
        else:
            x, y, t = (y[0], y[1], 0.25), y, t * 2 - 1
    return tuple(a + (b - a) * t for a, b in zip(x, y))


def lerp(p, q, t):
    return tuple(lerp_arm(x, y, t) for x, y in zip(p, q))


def frames(keys, steps=3):
    """Key poses with the moves between them filled in: [(pose, ms)]."""
    out = []
    for i, (pose, hold) in enumerate(keys):
        if i:
            prev = keys[i - 1][0]
            for k in range(1, steps):
                out.append((lerp(prev, pose, k / steps), 80))
        out.append((pose, hold))
    return out


STAGE = ('<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#e8f1fb"/>'
         '<stop offset="1" stop-color="#f8fbfe"/></linearGradient></defs>\n')


def still(name, pose, extra):
    body = (STAGE + '<rect width="480" height="320" fill="url(#bg)"/>\n'
            '<rect x="0" y="292" width="480" height="28" fill="#9aa4ae"/>\n'
            '<g transform="translate(67,-8) scale(0.75)">\n' + BODY + arms(pose) + extra + '</g>\n')
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="480" height="320" viewBox="0 0 480 320">\n'
            f'<!-- Police hand signal, still: {name}. -->\n' + body + '</svg>\n')


def animation(name, lines, keys):
    fr = frames(keys)
    delays = " ".join(str(ms) for _, ms in fr)
    s = ('<svg xmlns="http://www.w3.org/2000/svg" width="780" height="440" viewBox="0 0 780 440" '
         f'data-frames="{len(fr)}" data-delay="{delays}">\n'
         f'<!-- Police hand signal, animated: {name}. -->\n' + STAGE +
         '<rect width="780" height="440" fill="url(#bg)"/>\n'
         '<rect x="0" y="400" width="440" height="40" fill="#9aa4ae"/>\n'
         '<rect x="60" y="396" width="340" height="6" fill="#ffffff"/>\n' + BODY)
    for i, (pose, _) in enumerate(fr):
        s += f'<g data-only="{i + 1}">' + arms(pose) + '</g>\n'
    s += ('<rect x="440" y="30" width="316" height="380" rx="12" fill="#ffffff" stroke="#b9cde3" stroke-width="2"/>\n'
          f'<text x="598" y="82" {FONT} font-size="{30 if len(name) < 8 else 24}" font-weight="bold" fill="#1c4f86" text-anchor="middle">{name}</text>\n'
          '<rect x="470" y="100" width="256" height="2" fill="#d5e2ef"/>\n')
    for i, line in enumerate(lines):
        if line:
            s += f'<text x="462" y="{140 + 34 * i}" {FONT} font-size="19" fill="#2b3a4a">{line}</text>\n'
    return s + '</svg>\n'


def main():
    for i, (name, lines, pose, extra, keys) in enumerate(SIGNALS):
        with open(os.path.join(OUT, f"G{i + 1:02d}.svg"), "w", encoding="utf-8") as f:
            f.write(still(name, pose, extra))
        with open(os.path.join(OUT, f"GA{i + 1}.svg"), "w", encoding="utf-8") as f:
            f.write(animation(name, lines, keys))


if __name__ == "__main__":
    main()
