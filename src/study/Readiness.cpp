#include "Readiness.h"

#include "StudyProgress.h"
#include "core/AppContext.h"
#include "base/Random.h"
#include "exams/BankRules.h"
#include "exams/ExamPaper.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <random>

namespace Readiness {

namespace {

using Engine = std::mt19937_64;

double beta(Engine &rng, double a, double b)
{
    std::gamma_distribution<double> ga(std::max(a, 1e-3)), gb(std::max(b, 1e-3));
    const double x = ga(rng), y = gb(rng);
    return x + y > 0 ? x / (x + y) : 0.5;
}

// Chance that the sum of the cells' binomials reaches need right answers.
double passChance(const QList<Cell> &cells, const std::vector<double> &p, int need,
                  std::vector<double> &dist, std::vector<double> &next)
{
    dist.assign(1, 1.0);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const int n = cells.at(i).drawn;
        if (n <= 0) continue;
        const double q = std::clamp(p[i], 1e-9, 1 - 1e-9);
        // Binomial(n, q) by the ratio of consecutive terms.
        std::vector<double> pmf(n + 1);
        pmf[0] = std::pow(1 - q, n);
        for (int k = 1; k <= n; ++k)
            pmf[k] = pmf[k - 1] * (n - k + 1) / k * q / (1 - q);
        next.assign(dist.size() + n, 0.0);
        for (size_t a = 0; a < dist.size(); ++a)
            for (int k = 0; k <= n; ++k)
                next[a + k] += dist[a] * pmf[k];
        dist.swap(next);
    }
    double pass = 0;
    for (size_t k = std::max(need, 0); k < dist.size(); ++k)
        pass += dist[k];
    return std::clamp(pass, 0.0, 1.0);
}

} // namespace

Estimate estimate(const QList<Cell> &cells, int pointsPerQuestion, int passMark, std::uint64_t seed,
                  int draws)
{
    Estimate e;
    e.pointsPerQuestion = std::max(pointsPerQuestion, 1);
    int right = 0;
    QHash<int, QPair<int, int>> chapter; // right, answered
    for (const Cell &c : cells) {
        e.questions += c.drawn;
        e.answered += c.answered;
        right += c.right;
        chapter[c.chapterId].first += c.right;
        chapter[c.chapterId].second += c.answered;
    }
    if (e.questions == 0 || draws <= 0) return e;
    const int need = (passMark + e.pointsPerQuestion - 1) / e.pointsPerQuestion;
    Engine rng(seed);
    std::vector<double> p(cells.size()), dist, next, chances;
    chances.reserve(draws);
    for (int d = 0; d < draws; ++d) {
        const double overall = beta(rng, 1.0 + right, 1.0 + (e.answered - right));
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const Cell &c = cells.at(i);
            // The cell's prior mean: the chapter's other forms, pulled to the overall level.
            const auto [cr, ca] = chapter.value(c.chapterId);
            const double otherRight = cr - c.right, otherAnswered = ca - c.answered;
            const double mean =
                (PriorWeight * overall + otherRight) / (PriorWeight + otherAnswered);
            p[i] = beta(rng, PriorWeight * mean + c.right,
                        PriorWeight * (1 - mean) + (c.answered - c.right));
        }
        chances.push_back(passChance(cells, p, need, dist, next));
    }
    double sum = 0;
    for (double c : chances)
        sum += c;
    e.probability = sum / chances.size();
    std::sort(chances.begin(), chances.end());
    e.low = chances[static_cast<size_t>(0.1 * (chances.size() - 1))];
    e.high = chances[static_cast<size_t>(std::ceil(0.9 * (chances.size() - 1)))];
    return e;
}

QList<Cell> composition(AppContext &ctx)
{
    QList<Cell> cells;
    auto add = [&](int chapterId, int form, int n) {
        if (n <= 0) return;
        for (Cell &c : cells)
            if (c.chapterId == chapterId && c.form == form) {
                c.drawn += n;
                return;
            }
        cells.append(Cell{chapterId, form, n, 0, 0});
    };
    for (const ExamPaper::TChapter &row : ExamPaper::quotaRows(ctx)) {
        add(row.ChapterID, 1, row.JudgeCount);
        add(row.ChapterID, 2, row.OneCount);
        add(row.ChapterID, 3, row.MoreCount);
    }
    const RegionalExtra x = regionalExtra(ctx.DriverInfo.SubAreaID, ctx.DriverInfo.SubSubID);
    add(x.chapter, 1, x.judge);
    add(x.chapter, 2, x.single);
    const QList<StudyProgress::FormCount> counts = StudyProgress::formCounts(ctx.dmMain);
    for (Cell &c : cells)
        for (const StudyProgress::FormCount &f : counts)
            if (f.chapterId == c.chapterId && f.form == c.form) {
                c.answered = f.seen;
                c.right = f.right;
            }
    return cells;
}

Estimate estimate(AppContext &ctx)
{
    const std::uint64_t seed = (std::uint64_t(Random::next()) << 32) | Random::next();
    return estimate(composition(ctx), ctx.DriverInfo.SubSubID == 3 ? 2 : 1, ExamPaper::PassMark,
                    seed);
}

} // namespace Readiness
