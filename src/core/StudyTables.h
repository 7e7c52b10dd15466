#pragma once

class Database;

// The learner's study tables beside the shipped bank: every judged answer, the review
// schedule of the wrong-question book, favourites and the exam history. The trainer creates
// them when it opens the database; the bank compiler never does, so an updated bank keeps
// them as they are.
namespace StudyTables {

// Creates whatever is missing (never touches existing rows). False when the database
// refused.
bool ensure(Database &db);

} // namespace StudyTables
