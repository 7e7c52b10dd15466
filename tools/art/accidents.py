#!/usr/bin/env python3
"""Writes the emergency diagrams A05 ... of data/art/accidents: a scene on the left (one of
our question drawings, or one drawn here) and what to do on the right, like A01-A03.
Run from anywhere:
    python3 tools/art/accidents.py
"""
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
QUESTIONS = os.path.join(ROOT, "data", "art", "questions")
OUT = os.path.join(ROOT, "data", "art", "accidents")
FONT = 'font-family="Noto Sans CJK SC"'


def person_lying(x, y):
    return (f'<circle cx="{x}" cy="{y}" r="15" fill="#f1c7a0"/>'
            f'<rect x="{x + 14}" y="{y - 13}" width="96" height="28" rx="12" fill="#4f7cc2"/>'
            f'<rect x="{x + 104}" y="{y - 11}" width="84" height="12" rx="6" fill="#34495e"/>'
            f'<rect x="{x + 104}" y="{y + 2}" width="84" height="12" rx="6" fill="#34495e"/>\n')


CPR = ('<rect width="480" height="320" fill="#eef3f7"/><rect x="0" y="236" width="480" height="84" fill="#b8c4a8"/>\n'
       + person_lying(110, 236) +
       # the rescuer kneels beside the chest, arms straight down, hands on the middle of the chest
       '<path d="M176,150 L232,204" stroke="#d9534f" stroke-width="30" stroke-linecap="round"/>'
       '<path d="M232,206 L214,234 L266,236" fill="none" stroke="#34495e" stroke-width="20" stroke-linecap="round" stroke-linejoin="round"/>'
       '<circle cx="166" cy="124" r="17" fill="#f1c7a0"/>'
       '<path d="M176,152 L170,214" stroke="#f1c7a0" stroke-width="11" stroke-linecap="round"/>'
       '<rect x="156" y="212" width="28" height="11" rx="5" fill="#f1c7a0"/>'
       '<path d="M200,64 L184,100" stroke="#e0561b" stroke-width="5"/><polygon points="174,96 192,104 180,116" fill="#e0561b"/>\n'
       f'<text x="330" y="80" {FONT} font-size="22" font-weight="bold" fill="#1c4f86" text-anchor="middle">按压 30 次</text>'
       f'<text x="330" y="112" {FONT} font-size="22" font-weight="bold" fill="#1c4f86" text-anchor="middle">吹气 2 次</text>'
       f'<text x="330" y="150" {FONT} font-size="18" fill="#2b3a4a" text-anchor="middle">深 5～6 厘米</text>'
       f'<text x="330" y="178" {FONT} font-size="18" fill="#2b3a4a" text-anchor="middle">每分钟 100～120 次</text>\n')

BLEEDING = ('<rect width="480" height="320" fill="#eef3f7"/>\n'
            # a forearm with a wound, a pad pressed on it and a bandage wound above
            '<path d="M40,190 L330,150 L340,210 L50,250 Z" fill="#f1c7a0"/>'
            '<path d="M330,150 C370,140 420,150 430,176 C436,196 400,214 340,210 Z" fill="#f1c7a0"/>'
            '<ellipse cx="250" cy="186" rx="40" ry="16" fill="#c0392b" transform="rotate(-8 250 186)"/>'
            '<rect x="214" y="158" width="76" height="52" rx="6" fill="#ffffff" stroke="#c9ced4" stroke-width="2" transform="rotate(-8 252 184)"/>'
            '<ellipse cx="252" cy="168" rx="44" ry="26" fill="#e8b58c" stroke="#c98f66" stroke-width="2"/>'
            '<path d="M222,150 L216,128 M238,146 L234,120 M256,144 L256,118 M274,148 L278,124" stroke="#e8b58c" stroke-width="12" stroke-linecap="round"/>'
            '<rect x="110" y="168" width="34" height="70" rx="4" fill="#f7f7f7" stroke="#c9ced4" stroke-width="2" transform="rotate(-8 127 203)"/>'
            '<path d="M127,172 L127,234" stroke="#d5dbe1" stroke-width="2" transform="rotate(-8 127 203)"/>\n'
            f'<text x="250" y="60" {FONT} font-size="22" font-weight="bold" fill="#1c4f86" text-anchor="middle">直接压迫止血</text>'
            f'<text x="127" y="290" {FONT} font-size="18" fill="#2b3a4a" text-anchor="middle">近心端加压包扎</text>\n')


# name, title, what to do, scene (question drawing or a body drawn here)
DIAGRAMS = [
    ("A05", "行驶中爆胎", "双手紧握转向盘，尽力保持直线行驶；不要急踩制动踏板；松抬加速踏板，让车辆逐渐减速；车速降下来后再轻踩制动，靠边停车；开启危险报警闪光灯，设置警告标志。", "q312_tyre_burst"),
    ("A06", "制动失灵", "握稳转向盘，不要慌乱；迅速抢挂低速挡，利用发动机制动减速；逐渐拉紧驻车制动；下坡路段可驶入避险车道，或借路边的土坡、灌木减速停车。", "q312_escape_ramp"),
    ("A07", "车辆侧滑", "松抬加速踏板，不要紧急制动；后轮向一侧侧滑时，向侧滑的一侧适当转动转向盘；车身摆正后再回正转向盘，平稳减速。", "q312_rear_skid"),
    ("A08", "车辆起火", "立即靠边停车熄火，关闭电源；组织人员迅速撤离到安全地点；用灭火器对准火焰根部灭火；发动机舱起火不要猛然全开舱盖；拨打119报警。", "q312_engine_fire"),
    ("A09", "心肺复苏", "确认现场安全，呼叫伤员、判断呼吸；请人拨打120；在两乳头连线中点按压胸部，深度5～6厘米，每分钟100～120次；每按压30次，开放气道吹气2次。", CPR),
    ("A10", "止血与包扎", "用干净的布料直接压住伤口止血；四肢大出血可在伤口的近心端加压包扎；包扎松紧适度；疑有骨折时先固定，不要随意搬动伤员。", BLEEDING),
    ("A11", "高速公路故障停车", "开启危险报警闪光灯，把车移到应急车道或路肩；在来车方向150米以外设置警告标志；车上人员迅速转移到护栏外或应急车道内；立即报警。", "q312_expressway_triangle"),
    ("A12", "车辆落水", "保持冷静，尽早解开安全带；车门未被水压住时开门或打开车窗逃生；打不开时用破窗工具击碎侧窗玻璃；深吸一口气后从车内游出。", "q312_car_in_water"),
]


def wrap(text, width=12):
    lines, line = [], ""
    for ch in text:
        if ch in "，；。、" and not line and lines:
            lines[-1] += ch
            continue
        line += ch
        if ch == "；" or ch == "。":
            lines.append(line)
            line = ""
        elif len(line) >= width and not ch.isdigit():
            lines.append(line)
            line = ""
    if line:
        lines.append(line)
    return lines


def scene(source):
    if source.startswith("q"):
        svg = open(os.path.join(QUESTIONS, source + ".svg"), encoding="utf-8").read()
        return svg.split(">", 1)[1].rsplit("</svg>", 1)[0]
    return source


def main():
    for name, title, todo, source in DIAGRAMS:
        lines = wrap(todo)
        size = 17 if len(lines) <= 10 else 15
        step = 29 if len(lines) <= 10 else 25
        body = "".join(f'<text x="538" y="{122 + step * i}" {FONT} font-size="{size}" fill="#2b3a4a">{line}</text>\n'
                       for i, line in enumerate(lines))
        with open(os.path.join(OUT, name + ".svg"), "w", encoding="utf-8") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="780" height="440" viewBox="0 0 780 440">\n'
                    f'<!-- Emergency diagram: {title}. -->\n'
                    '<rect width="780" height="440" fill="#f3f6f9"/>\n'
                    '<g transform="translate(5,53) scale(1.04)">\n' + scene(source).strip() + '\n</g>\n'
                    '<rect x="520" y="20" width="244" height="400" rx="12" fill="#ffffff" stroke="#b9cde3" stroke-width="2"/>\n'
                    f'<text x="642" y="68" {FONT} font-size="{26 if len(title) <= 6 else 22}" font-weight="bold" fill="#1c4f86" text-anchor="middle">{title}</text>\n'
                    '<rect x="540" y="86" width="204" height="2" fill="#d5e2ef"/>\n' + body + '</svg>\n')


if __name__ == "__main__":
    main()
