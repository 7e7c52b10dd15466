#!/usr/bin/env python3
"""Independent answer review of the question bank.

  sheet   CHAPTER OUT.json   questions of a chapter for a second reader: stem, options and
                             the cited source, never our answer or explanation
  blind   CHAPTER OUT.txt    the same for a blind reader: stem, options and what the picture
                             shows, one question a block; no answer, explanation or source
  compare CHAPTER ANSWERS.json
                             the reader's answers ({"id": "answer"}) against the bank;
                             prints the disagreements and writes data/bank/review/CHAPTER.tsv
                             (id, cited source, reader's answer, outcome); outcomes of
                             disagreements start as "open" until someone fills them in
  record  CHAPTER ANSWERS.json
                             the blind reader's answers against the bank, then the cited
                             article against the law texts (WENDRIL_LAW, by default
                             /work/shared/law); writes data/bank/review/CHAPTER.tsv with the
                             columns id, source, blind, blind_outcome (agree/differ), citation
                             (carries, carries in part, does not carry, no text: a standard or
                             common knowledge), outcome. A citation whose article is found but
                             shares little of the explanation's wording or lacks a figure of the
                             keyed answer is "check" until read by hand. Older records (id,
                             source, reader, outcome) stay readable: their outcome column is
                             kept for disagreements. Hand decisions come from
                             data/bank/review/resolutions.tsv (id, citation verdict or "-",
                             outcome)
"""
import csv
import json
import os
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BANK = ROOT / "data" / "bank" / "questions"
REVIEW = ROOT / "data" / "bank" / "review"


def questions(chapter):
    return json.loads((BANK / f"{chapter}.json").read_text(encoding="utf-8"))["questions"]


def cited(explain):
    m = re.search(r"依据[:：](.*)$", explain.strip())
    return (m.group(1) if m else "").strip().rstrip("。")


def sheet(chapter, out):
    rows = []
    for q in questions(chapter):
        row = {"id": q["id"], "form": q["form"], "stem": q["stem"], "source": cited(q["explain"])}
        if q.get("options"):
            row["options"] = {chr(65 + i): o for i, o in enumerate(q["options"])}
        if q.get("pic"):
            row["picture"] = f"data/art/questions/{q['pic']}.svg"
        rows.append(row)
    Path(out).write_text(json.dumps(rows, ensure_ascii=False, indent=1), encoding="utf-8")
    print(f"{len(rows)} questions written to {out}")


ITEMS = ROOT / "packs" / "README.md"


def item_meanings():
    """Meaning of the named drawings (signs, markings, gestures, lights, accidents)."""
    meanings = {}
    for line in ITEMS.read_text(encoding="utf-8").splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 6 and re.fullmatch(r"`[A-Z][A-Z0-9]*`", cells[3]):
            meanings[cells[3].strip("`")] = cells[5]
    return meanings


def picture_text(name, meanings):
    if name in meanings:
        return f"{name}: {meanings[name]}"
    svg = ROOT / "data" / "art" / "questions" / f"{name}.svg"
    if not svg.exists():
        svg = svg.with_name(f"{name}.anim.svg")
    labels = re.findall(r"<text[^>]*>([^<]+)</text>", svg.read_text(encoding="utf-8")) if svg.exists() else []
    return f"{name} (scene drawing{'; labels: ' + ' / '.join(labels) if labels else ''})"


def blind(chapter, out):
    meanings = item_meanings()
    lines = []
    for q in questions(chapter):
        head = f"{q['id']} [{q['form']}]"
        if q.get("pic"):
            head += " <" + picture_text(q["pic"], meanings) + ">"
        lines.append(head + " " + q["stem"])
        for i, o in enumerate(q.get("options") or []):
            lines.append(f"  {chr(65 + i)}. {o}")
    Path(out).write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"{len(questions(chapter))} questions written to {out}")


LAW = Path(os.environ.get("WENDRIL_LAW", "/work/shared/law"))
CN_DIGITS = {"零": 0, "一": 1, "二": 2, "三": 3, "四": 4, "五": 5, "六": 6, "七": 7, "八": 8, "九": 9}


def cn_number(text):
    total, unit_value = 0, 0
    for ch in text:
        if ch in CN_DIGITS:
            unit_value = CN_DIGITS[ch]
        else:
            unit = {"十": 10, "百": 100}[ch]
            total += (unit_value or 1) * unit
            unit_value = 0
    return total + unit_value


def law_articles():
    """{law title without province/city prefix variations: {article number: text}}."""
    laws = {}
    for f in LAW.glob("*.md"):
        title = re.sub(r"\(.*\)$", "", f.stem)
        articles, current = {}, None
        for line in f.read_text(encoding="utf-8").splitlines():
            m = re.match(r"\s*\**第([零一二三四五六七八九十百]+)条(之[一二三四五六七八九十]+)?\**", line)
            if m:
                current = (cn_number(m.group(1)), m.group(2) or "")
                articles[current] = line
            elif current is not None and line.strip() and not line.startswith("#"):
                articles[current] += "\n" + line
        laws[title.replace("〈", "《").replace("〉", "》")] = articles
    return laws


def cited_articles(source, laws):
    """[(law, number, text or None)] for every article a citation names; [] when no law is named."""
    found = []
    for law, rest in re.findall(r"《([^》]*(?:〈[^〉]*〉[^》]*)?)》([^《]*)", source):
        key = law.replace("〈", "《").replace("〉", "》")
        articles = laws.get(key)
        if articles is None:
            articles = next((a for t, a in laws.items() if t.endswith(key) or key.endswith(t)), None)
        numbers = re.findall(r"第([零一二三四五六七八九十百]+)条(之[一二三四五六七八九十]+)?", rest)
        for n, suffix in numbers:
            key = (cn_number(n), suffix)
            found.append((law, key, None if articles is None else articles.get(key)))
        if not numbers:
            found.append((law, 0, None))
    return found


LOW_SUPPORT = 0.3


def bigrams(text):
    text = re.sub(r"[\s，。、；：（）《》“”！？,.;:()]", "", text)
    return {text[i:i + 2] for i in range(len(text) - 1)}


def support(q, arts):
    """Share of the explanation's character pairs (before its source) found in the cited articles;
    a low share marks a citation for a reader to check by hand."""
    claim = bigrams(re.sub(r"依据[:：].*$", "", q["explain"].strip()))
    text = "".join(t or "" for _, _, t in arts)
    return len(claim & bigrams(text)) / len(claim) if claim else 0.0


def figures(text):
    """The numbers a text states, in digits or in Chinese numerals ("三十日" gives "30")."""
    found = set(re.findall(r"\d+(?:\.\d+)?", text))
    for word in re.findall(r"[零一二三四五六七八九十百]+", text):
        if word != "一":
            found.add(str(cn_number(word)))
    return found


def missing_figures(q, arts):
    """Figures of the keyed answer (an option, or the stem of a true statement) that no cited
    article states: a citation that names the rule but not the number is read by hand."""
    if q["form"] == "judge":
        key = q["stem"] if q["answer"] in ("对", "正确", "√") else ""
    else:
        key = "".join(q["options"][ord(c) - 65] for c in q["answer"].upper() if "A" <= c <= "D")
    text = re.sub(r"第[零一二三四五六七八九十百]+[条款项]", "", "".join(t or "" for _, _, t in arts))
    return sorted(figures(key) - figures(text) - {"0"})


def record(chapter, answers_file):
    answers = {str(k): v for k, v in json.loads(Path(answers_file).read_text(encoding="utf-8")).items()}
    laws = law_articles()
    out = REVIEW / f"{chapter}.tsv"
    previous = {}
    if out.exists():
        with out.open(encoding="utf-8") as f:
            for r in csv.DictReader(f, delimiter="\t"):
                previous[r["id"]] = r
    resolutions = {}
    res_file = REVIEW / "resolutions.tsv"
    if res_file.exists():
        with res_file.open(encoding="utf-8") as f:
            for r in csv.DictReader(f, delimiter="\t"):
                resolutions[r["id"]] = r
    differ = missing = 0
    with out.open("w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, delimiter="\t", lineterminator="\n")
        w.writerow(["id", "source", "blind", "blind_outcome", "citation", "outcome"])
        for q in questions(chapter):
            qid = str(q["id"])
            source = cited(q["explain"])
            given = answers.get(qid, "")
            blind_outcome = "agree" if given == q["answer"] else "differ"
            arts = cited_articles(source, laws)
            if not arts:
                citation = "no text"
            elif all(text for _, _, text in arts):
                citation = "carries" if support(q, arts) >= LOW_SUPPORT and not missing_figures(q, arts) else "check"
                if citation == "check" and re.sub(r"《[^》]*》[^《；;]*", "", source).strip("；; "):
                    # a standard or common knowledge carries the point, the article only the duty
                    citation = "no text"
            else:
                citation = "does not carry"
            res = resolutions.get(qid, {})
            if res.get("citation", "-") not in ("", "-"):
                citation = res["citation"]
            if res.get("outcome") and citation != "check":
                outcome = res["outcome"]
            elif blind_outcome == "agree" and citation not in ("does not carry", "check"):
                outcome = "agree"
            else:
                old = previous.get(qid, {}).get("outcome", "agree")
                outcome = old if old not in ("agree", "open") else "open"
            if blind_outcome == "differ":
                differ += 1
                print(f"{qid}: bank {q['answer']} blind {given or '-'}: {q['stem']}")
            if citation == "check":
                print(f"{qid}: citation {source} to check by hand ({support(q, arts):.2f}"
                      f"{', figures not in the article: ' + ' '.join(missing_figures(q, arts)) if missing_figures(q, arts) else ''})")
            if citation == "does not carry":
                missing += 1
                print(f"{qid}: citation {source} not found")
            w.writerow([qid, source, given, blind_outcome, citation, outcome])
    print(f"chapter {chapter}: {differ} blind disagreement(s), {missing} citation(s) not carrying; "
          f"record in {out.relative_to(ROOT)}")


def compare(chapter, answers_file):
    answers = {str(k): v for k, v in json.loads(Path(answers_file).read_text(encoding="utf-8")).items()}
    REVIEW.mkdir(parents=True, exist_ok=True)
    out = REVIEW / f"{chapter}.tsv"
    previous = {}
    if out.exists():
        with out.open(encoding="utf-8") as f:
            for r in csv.DictReader(f, delimiter="\t"):
                previous[r["id"]] = r["outcome"]
    differ = 0
    with out.open("w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, delimiter="\t", lineterminator="\n")
        w.writerow(["id", "source", "reader", "outcome"])
        for q in questions(chapter):
            qid = str(q["id"])
            given = answers.get(qid, "")
            if given == q["answer"]:
                outcome = "agree"
            else:
                differ += 1
                outcome = previous.get(qid) if previous.get(qid, "agree") != "agree" else "open"
                print(f"{qid}: bank {q['answer']} reader {given or '-'}: {q['stem']}")
            w.writerow([qid, cited(q["explain"]), given, outcome])
    print(f"chapter {chapter}: {differ} disagreement(s); record in {out.relative_to(ROOT)}")


if __name__ == "__main__":
    modes = {"sheet": sheet, "blind": blind, "compare": compare, "record": record}
    if len(sys.argv) != 4 or sys.argv[1] not in modes:
        sys.exit(__doc__)
    modes[sys.argv[1]](sys.argv[2], sys.argv[3])
