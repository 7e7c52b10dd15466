#pragma once

#include <QList>

#include <cstdint>

class AppContext;

// How likely the learner is to pass the real exam of the current bank (at least 90 points),
// from the learner's answers and the composition of a paper.
//
// Model: a paper takes a fixed number of questions of each form from each chapter (the quotas
// plus the region's extras). The learner's chance on a question of one chapter and form is
// unknown; it gets a Beta prior centred on what the learner shows elsewhere (the chapter's
// other forms, then all answers), worth a few answers, and the learner's answers there
// (the latest answer of each question, so drilling one question counts once). Each Monte
// Carlo draw takes the overall level and every cell's chance from their Betas, and computes
// the exact chance of a pass for those chances by convolving the cells' binomials. The
// estimate is the mean over the draws; the interval holds the middle 80% of them, so few
// answers give a wide interval.
namespace Readiness {

struct Cell
{
    int chapterId = 0;
    int form = 0;     // 1 judgement, 2 single, 3 multiple choice
    int drawn = 0;    // questions a paper takes
    int answered = 0; // questions of the cell the learner has answered
    int right = 0;    // of which the latest answer was right
};

struct Estimate
{
    double probability = 0;   // of at least passMark points
    double low = 0, high = 0; // the middle 80% of the draws
    int answered = 0;         // distinct questions the estimate rests on
    int questions = 0;        // per paper
    int pointsPerQuestion = 1;
};

inline constexpr int DefaultDraws = 1000;
inline constexpr double PriorWeight = 4.0; // answers a cell's prior is worth

// The cells of a paper of the current bank (quota rows and regional extras), with the
// learner's latest answers per question.
QList<Cell> composition(AppContext &ctx);

// The estimate for a composition; seed makes it repeatable.
Estimate estimate(const QList<Cell> &cells, int pointsPerQuestion, int passMark, std::uint64_t seed,
                  int draws = DefaultDraws);

// The estimate for the learner's current bank, seeded from the program's random source.
Estimate estimate(AppContext &ctx);

} // namespace Readiness
