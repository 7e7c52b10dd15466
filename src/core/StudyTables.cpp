#include "StudyTables.h"

#include "store/Database.h"

namespace StudyTables {

namespace {

// AnswerLog: one row per judged answer, in any mode. Seconds is the time the answer took
// (since the set was loaded or the previous answer, capped), the basis of "time spent".
// ReviewSchedule: the spaced review of one wrong question. DueDay is the first day it is due
// ("yyyy-MM-dd"); Step counts its right reviews (the next gap), Streak the right reviews on
// due days in a row.
// ExamHistory: every handed-in exam, kept after the grade book's rows are uploaded.
const char *const Schema = R"sql(
CREATE TABLE IF NOT EXISTS AnswerLog (
  AnswerID INTEGER PRIMARY KEY,
  SubID INTEGER NOT NULL,
  SubjectID INTEGER NOT NULL,
  Mode TEXT,
  IsRight BOOLEAN NOT NULL,
  AnsweredAt DATETIME NOT NULL,
  Seconds INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS AnswerLogBySub ON AnswerLog (SubID, AnswerID, IsRight);
CREATE TABLE IF NOT EXISTS ReviewSchedule (
  SubID INTEGER PRIMARY KEY,
  Step INTEGER NOT NULL DEFAULT 0,
  Streak INTEGER NOT NULL DEFAULT 0,
  DueDay TEXT NOT NULL,
  LastDay TEXT
);
CREATE TABLE IF NOT EXISTS Favourite (
  SubID INTEGER PRIMARY KEY,
  AddedAt DATETIME
);
CREATE TABLE IF NOT EXISTS ExamHistory (
  SubjectID INTEGER NOT NULL,
  Kind TEXT,
  Mark INTEGER NOT NULL,
  UseTime INTEGER NOT NULL,
  TakenAt DATETIME NOT NULL
);
)sql";

} // namespace

bool ensure(Database &db)
{
    return db.isOpen() && db.runScript(QString::fromLatin1(Schema));
}

} // namespace StudyTables
