#!/usr/bin/env python3
"""Independent answer review of the question bank.

  sheet   CHAPTER OUT.json   questions of a chapter for a second reader: stem, options and
                             the cited source, never our answer or explanation
  compare CHAPTER ANSWERS.json
                             the reader's answers ({"id": "answer"}) against the bank;
                             prints the disagreements and writes data/bank/review/CHAPTER.tsv
                             (id, cited source, reader's answer, outcome); outcomes of
                             disagreements start as "open" until someone fills them in
"""
import csv
import json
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
    if len(sys.argv) != 4 or sys.argv[1] not in ("sheet", "compare"):
        sys.exit(__doc__)
    (sheet if sys.argv[1] == "sheet" else compare)(sys.argv[2], sys.argv[3])
