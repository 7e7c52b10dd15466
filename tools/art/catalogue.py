#!/usr/bin/env python3
"""The material catalogue: every list of the driving class and every item in it.

Writes data/material/catalogue.json and the item table of packs/README.md (between the
markers "<!-- items -->" and "<!-- /items -->"). Run from the repository root:
    python3 tools/art/catalogue.py
"""
import json
import os
import re

# (list id, section, list caption, [(name, type, caption[, tooltip]), ...])
WARNING = [
    ("W01", "注意行人"), ("W02", "向左急弯路"), ("W03", "向右急弯路"), ("W04", "反向弯路"),
    ("W05", "连续弯路"), ("W06", "上陡坡"), ("W07", "下陡坡"), ("W08", "两侧变窄"),
    ("W09", "右侧变窄"), ("W10", "窄桥"), ("W11", "双向交通"), ("W12", "注意儿童"),
    ("W13", "注意信号灯"), ("W14", "注意落石"), ("W15", "注意横风"), ("W16", "易滑"),
    ("W17", "隧道"), ("W18", "注意非机动车"), ("W19", "有人看守铁路道口"),
    ("W20", "无人看守铁路道口"), ("W21", "十字交叉"), ("W22", "T形交叉"), ("W23", "Y形交叉"),
    ("W24", "环形交叉"), ("W25", "注意合流"), ("W26", "路面不平"), ("W27", "慢行"),
    ("W28", "注意危险"), ("W29", "施工"), ("W30", "事故易发路段"), ("W31", "注意牲畜"),
    ("W32", "左侧变窄"),
]
PROHIBITION = [
    ("P01", "禁止驶入"), ("P02", "限制速度（40公里/小时）"), ("P03", "停车让行"),
    ("P04", "减速让行"), ("P05", "禁止通行"), ("P06", "禁止机动车驶入"),
    ("P07", "禁止载货汽车驶入"), ("P08", "禁止大型客车驶入"), ("P09", "禁止摩托车驶入"),
    ("P10", "禁止非机动车进入"), ("P11", "禁止行人进入"), ("P12", "禁止向左转弯"),
    ("P13", "禁止向右转弯"), ("P14", "禁止直行"), ("P15", "禁止向左向右转弯"),
    ("P16", "禁止掉头"), ("P17", "禁止超车"), ("P18", "解除禁止超车"), ("P19", "禁止停车"),
    ("P20", "禁止长时停车"), ("P21", "禁止鸣喇叭"), ("P22", "限制宽度（3米）"),
    ("P23", "限制高度（3.5米）"), ("P24", "限制质量（10吨）"), ("P25", "限制轴重（7吨）"),
    ("P26", "解除限制速度（40公里/小时）"), ("P27", "停车检查"),
    ("P28", "禁止运输危险物品车辆驶入"), ("P29", "禁止直行和向左转弯"),
    ("P30", "禁止直行和向右转弯"),
]
MANDATORY = [
    ("M01", "直行"), ("M02", "靠右侧道路行驶"), ("M03", "向左转弯"), ("M04", "向右转弯"),
    ("M05", "直行和向左转弯"), ("M06", "直行和向右转弯"), ("M07", "向左和向右转弯"),
    ("M08", "靠左侧道路行驶"), ("M09", "环岛行驶"), ("M10", "单行路（向右）"),
    ("M11", "单行路（直行）"), ("M12", "鸣喇叭"), ("M13", "最低限速（60公里/小时）"),
    ("M14", "步行"), ("M15", "非机动车行驶"), ("M16", "机动车行驶"), ("M17", "人行横道"),
    ("M18", "允许掉头"), ("M19", "公交线路专用车道"),
]
GUIDE = [
    ("D01", "交叉路口预告"), ("D02", "地名"), ("D03", "高速公路入口预告"),
    ("D04", "出口预告"), ("D05", "出口"), ("D06", "地点距离"), ("D07", "服务区预告"),
    ("D08", "停车区预告"), ("D09", "收费站预告"), ("D10", "ETC车道"),
    ("D11", "高速公路起点"), ("D12", "紧急电话"), ("D13", "车距确认"), ("D14", "停车场"),
    ("D15", "加油站"), ("D16", "人行天桥"), ("D17", "紧急停车带"),
]
TOURIST = [
    ("T01", "旅游区方向"), ("T02", "旅游区距离"), ("T03", "问讯处"), ("T04", "徒步"),
    ("T05", "露营"), ("T06", "观景台"),
]
WORKS = [
    ("C01", "前方施工"), ("C02", "道路封闭"), ("C03", "左道封闭"), ("C04", "右道封闭"),
    ("C05", "中间封闭"), ("C06", "车辆慢行"), ("C07", "向左改道"), ("C08", "向右改道"),
    ("C09", "锥形交通标"), ("C10", "施工路栏"),
]
AUXILIARY = [
    ("F01", "时间范围"), ("F02", "除公共汽车外"), ("F03", "车辆种类（货车）"),
    ("F04", "前方距离"), ("F05", "向左距离"), ("F06", "学校"), ("F07", "事故"),
]
MARKINGS = [
    ("L01", "可跨越同向车行道分界线（白色虚线）"),
    ("L02", "禁止跨越同向车行道分界线（白色实线）"),
    ("L03", "可跨越对向车行道分界线（黄色虚线）"),
    ("L04", "禁止跨越对向车行道分界线（黄色实线）"),
    ("L05", "双黄实线"),
    ("L06", "黄色虚实线（本侧为虚线，可越线）"),
    ("L07", "黄色虚实线（本侧为实线，禁止越线）"),
    ("L08", "人行横道线与人行横道预告标示"), ("L09", "停止线"), ("L10", "减速让行线"),
    ("L11", "导向车道线（车在左转车道）"), ("L12", "导向车道线（车在右转车道）"),
    ("L13", "左转弯待转区线"), ("L14", "网状线"), ("L15", "公交专用车道线"),
    ("L16", "车距确认线"), ("L17", "车行道纵向减速标线"), ("L18", "导流线"),
    ("L19", "禁止路边停放车辆线（黄色实线）"), ("L20", "禁止路边长时停放车辆线（黄色虚线）"),
    ("L21", "导向箭头（直行和左转）"),
]
GESTURES = [
    ("停止信号", "左臂向前上方直伸，掌心向前，不准前方车辆通行"),
    ("直行信号", "左臂向左平伸，右臂向右平伸再向左摆动，准许右方直行的车辆通行"),
    ("左转弯信号", "右臂向前平伸，左臂与手掌平直向右前方摆动，准许车辆左转弯"),
    ("左转弯待转信号", "左臂向左下方平伸并上下摆动，准许左方左转弯的车辆进入路口，沿左转弯行驶方向靠近路口中心，等候左转弯信号"),
    ("右转弯信号", "左臂向前平伸，右臂与手掌平直向左前方摆动，准许右方的车辆右转弯"),
    ("变道信号", "右臂向前平伸，然后向左水平摆动，车辆应当腾空指定的车道，减速慢行"),
    ("减速慢行信号", "右臂向右前方平伸，掌心向下，上下摆动，车辆应当减速慢行"),
    ("示意车辆靠边停车信号", "左臂向前上方平伸，右臂向前下方平伸并向左摆动，车辆应当靠边停车"),
]
LIGHTS = [
    "机油压力警告灯", "充电系统警告灯", "水温过高警告灯", "制动系统警告灯", "驻车制动指示灯",
    "安全带未系提示灯", "车门未关警告灯", "安全气囊警告灯", "发动机舱盖未关警告灯",
    "行李箱盖未关警告灯",
    "发动机故障灯", "ABS故障警告灯", "燃油不足警告灯", "胎压异常警告灯", "车身稳定系统指示灯",
    "清洗液不足提示灯", "后雾灯指示灯", "柴油预热指示灯", "刹车片磨损提示灯", "转向助力故障灯",
    "左转向指示灯", "右转向指示灯", "示廓灯指示灯", "近光灯指示灯", "前雾灯指示灯",
    "定速巡航指示灯", "经济模式指示灯", "自动驻车指示灯", "远光灯指示灯", "水温过低提示灯",
]
ACCIDENTS = [
    ("A01", "jpg", "追尾"), ("A02", "jpg", "左转弯未让直行"), ("A03", "jpg", "变更车道"),
    ("A05", "jpg", "行驶中爆胎"), ("A06", "jpg", "制动失灵"), ("A07", "jpg", "车辆侧滑"),
    ("A08", "jpg", "车辆起火"), ("A09", "jpg", "心肺复苏"), ("A10", "jpg", "止血与包扎"),
    ("A11", "jpg", "高速公路故障停车"), ("A12", "jpg", "车辆落水"),
]
RULES = [
    "道路通行的基本规定", "机动车驾驶证与记分", "高速公路通行规定", "机动车行驶速度",
    "交通信号灯、标志和标线", "路口通行与让行", "超车、会车、掉头与倒车", "停车与临时停车",
    "灯光与喇叭的使用", "实习期、换证与审验",
]
GUIDES = [
    "科目一考试说明", "科目四考试说明", "考试评判标准", "预约考试与考场流程",
    "答题技巧与注意事项", "考试合格以后",
]

SIGN_LISTS = [
    (1, "警告标志", WARNING), (2, "禁令标志", PROHIBITION), (3, "指示标志", MANDATORY),
    (4, "指路标志", GUIDE), (5, "旅游区标志", TOURIST), (6, "道路施工安全标志", WORKS),
    (7, "辅助标志", AUXILIARY), (8, "道路交通标线", MARKINGS),
]


def item(name, kind, caption, desc=None):
    return {"name": name, "type": kind, "caption": caption, "desc": desc or caption}


def lists():
    out = []
    for lid, caption, signs in SIGN_LISTS:
        out.append({"id": lid, "section": "交通标志", "caption": caption,
                    "items": [item(n, "jpg", c) for n, c in signs]})
    out.append({"id": 13, "section": "交警手势", "caption": "交通警察手势信号",
                "items": [item(f"GA{i + 1}", "swf", c, d) for i, (c, d) in enumerate(GESTURES)]})
    out.append({"id": 14, "section": "事故图解", "caption": "事故与应急处置",
                "items": [item(n, t, c) for n, t, c in ACCIDENTS]})
    out.append({"id": 15, "section": "仪表图解", "caption": "汽车仪表与指示灯",
                "items": [item("ULMETH1", "jpg", "汽车仪表与指示灯图解")]})
    for i, caption in enumerate(GUIDES):
        out.append({"id": 17 + i, "section": "考试指南", "caption": caption,
                    "items": [item(f"E{i + 1:02d}", "txt", caption)]})
    for i, caption in enumerate(RULES):
        out.append({"id": 32 + i, "section": "交通法规", "caption": caption,
                    "items": [item(f"R{i + 1:02d}", "txt", caption)]})
    return out


PACK_OF_SECTION = {"交通标志": "Pordel", "交警手势": "Glisane", "事故图解": "Venthro",
                   "仪表图解": "Ulmeth", "交通法规": "Drassin", "考试指南": "Cobrell"}


def readme_table(cat):
    rows = ["| List | Section | Pack | Name | Type | Meaning |", "|---|---|---|---|---|---|"]
    for lst in cat:
        head = f"{lst['id']} {lst['caption']}"
        for it in lst["items"]:
            rows.append(f"| {head} | {lst['section']} | {PACK_OF_SECTION[lst['section']]} | "
                        f"`{it['name']}` | {it['type']} | {it['caption']} |")
            head = ""
    rows.append("| (thumbnails) | 交通标志 | Pordel | `J1` … `J8` | jpg | the thumbnails of the lists 1–8 |")
    rows.append("| — | — | Pordel | `S01` | swf | animation: the signal lamp changes red, green, amber |")
    rows.append("| — | — | Venthro | `A04` | swf | animation of a rear-end collision |")
    for i, (c, _) in enumerate(GESTURES):
        rows.append(f"| — | — | Glisane | `G{i + 1:02d}` | jpg | still: {c} |")
    for i, c in enumerate(LIGHTS):
        rows.append(f"| — | — | (question packs) | `K{i + 1:02d}` | jpg | {c} |")
    return "\n".join(rows)


def main():
    cat = lists()
    with open("data/material/catalogue.json", "w", encoding="utf-8") as f:
        json.dump({"lists": cat}, f, ensure_ascii=False, indent=1)
        f.write("\n")
    path = "packs/README.md"
    text = open(path, encoding="utf-8").read()
    new = re.sub(r"<!-- items -->.*<!-- /items -->",
                 lambda m: "<!-- items -->\n" + readme_table(cat) + "\n<!-- /items -->",
                 text, flags=re.S)
    open(path, "w", encoding="utf-8").write(new)


if __name__ == "__main__":
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    main()
