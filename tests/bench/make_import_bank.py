#!/usr/bin/env python3
"""Writes a generated import folder (questions/ and pictures/) for timing the bank compiler.

    tests/bench/make_import_bank.py OUT [--questions 2000] [--pictures 500] [--art build/bin/wendril-art]
    time build/bin/bankc --source data/bank --add OUT --out /tmp/import.mdb

The folder brings every chapter of data/bank, each with the shipped chapter's share of the
questions, so the quotas are met. Pictures are drawn as SVG and rendered by wendril-art to
JPEG, PNG and WebP in turn (a third each)."""
import argparse, json, os, random, subprocess, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BANK = os.path.join(HERE, '..', '..', 'data', 'bank')
POOL = ('车路行驶停让超速灯线道口桥坡弯雨雾雪夜驾乘客货载安全礼慢急转掉头倒鸣笛检验证照保险事故救援伤员'
        '报警标志牌信号手势交警学校儿童老人前后左右上下高低快远近强弱明暗开关加减进退内外南北东西')

def text(rng, n):
    return ''.join(rng.choice(POOL) for _ in range(n))

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('out')
    ap.add_argument('--questions', type=int, default=2000)
    ap.add_argument('--pictures', type=int, default=500)
    ap.add_argument('--art', default=os.path.join(HERE, '..', '..', 'build', 'bin', 'wendril-art'))
    a = ap.parse_args()
    rng = random.Random(7)
    shipped = {}
    for name in os.listdir(os.path.join(BANK, 'questions')):
        for q in json.load(open(os.path.join(BANK, 'questions', name)))['questions']:
            shipped.setdefault(q['chapter'], []).append(q['form'])
    total = sum(len(v) for v in shipped.values())
    os.makedirs(os.path.join(a.out, 'questions'), exist_ok=True)
    os.makedirs(os.path.join(a.out, 'pictures'), exist_ok=True)
    formats = ['jpg', 'png', 'webp']
    pictures = ['g%04d.%s' % (i, formats[i % 3]) for i in range(a.pictures)]
    made = 0
    chapters = sorted(shipped)
    for ci, chapter in enumerate(chapters):
        forms = shipped[chapter]
        n = round(len(forms) * a.questions / total) if ci < len(chapters) - 1 else a.questions - made
        qs = []
        for i in range(n):
            form = forms[i % len(forms)]
            q = {'id': chapter * 10000 + 5000 + i, 'chapter': chapter, 'form': form,
                 'stem': text(rng, rng.randint(14, 40)) + '？', 'explain': text(rng, 30) + '。',
                 'difficulty': rng.randint(1, 3), 'topic': rng.randint(1, 11), 'point': 'safety'}
            if form == 'judge':
                q['answer'] = rng.choice(['对', '错'])
            else:
                q['options'] = [text(rng, rng.randint(4, 14)) for _ in range(4)]
                q['answer'] = rng.choice('ABCD') if form == 'single' else \
                    ''.join(sorted(rng.sample('ABCD', rng.choice([2, 3, 4]))))
            if made < a.pictures:
                q['pic'] = pictures[made]
            made += 1
            qs.append(q)
        with open(os.path.join(a.out, 'questions', '%d.json' % chapter), 'w') as f:
            json.dump({'questions': qs}, f, ensure_ascii=False)
    with tempfile.TemporaryDirectory() as tmp, open(os.path.join(tmp, 'jobs.txt'), 'w') as jobs:
        for i, name in enumerate(pictures):
            svg = os.path.join(tmp, '%d.svg' % i)
            with open(svg, 'w') as f:
                f.write('<svg xmlns="http://www.w3.org/2000/svg" width="480" height="320">'
                        '<rect width="480" height="320" fill="#%06x"/>'
                        '<circle cx="%d" cy="%d" r="%d" fill="#%06x"/>'
                        '<rect x="40" y="220" width="400" height="60" fill="#555"/></svg>'
                        % (rng.randrange(1 << 24), rng.randint(60, 420), rng.randint(60, 200),
                           rng.randint(20, 60), rng.randrange(1 << 24)))
            jobs.write('%s\t%s\n' % (svg, os.path.join(a.out, 'pictures', name)))
        jobs.close()
        subprocess.run([a.art, 'batch', jobs.name], check=True)
    print('%d questions, %d pictures in %s' % (made, len(pictures), a.out))

if __name__ == '__main__':
    main()
