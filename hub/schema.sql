-- The store of wendrilhub. Every statement may run again on an existing store.

-- Changes made once to an existing store, by name ("UploadTimeUTC": upload times converted
-- from the server's local time to UTC).
CREATE TABLE IF NOT EXISTS StoreChange (
  Name     TEXT PRIMARY KEY,
  DoneTime TEXT NOT NULL
);

-- Named web addresses (WebSchoolURL, ...).
CREATE TABLE IF NOT EXISTS DBInfo (
  InfoName    TEXT PRIMARY KEY,
  InfoContent TEXT NOT NULL
);

-- Version texts as they were announced; the newest is the last.
CREATE TABLE IF NOT EXISTS ExeVersion (
  VersionID   INTEGER PRIMARY KEY AUTOINCREMENT,
  VersionText TEXT NOT NULL,
  SetTime     TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS Feedback (
  FeedbackID INTEGER PRIMARY KEY,
  EmpName    TEXT NOT NULL,
  Title      TEXT NOT NULL,
  Content    TEXT NOT NULL,
  FeedTime   TEXT NOT NULL
);

-- LogoName is the file name the trainer stores the logo under; LogoImg its bytes.
CREATE TABLE IF NOT EXISTS School (
  SchoolID   INTEGER PRIMARY KEY,
  SchoolName TEXT NOT NULL UNIQUE,
  AreaID     INTEGER NOT NULL,
  CityName   TEXT NOT NULL DEFAULT '',
  Phone      TEXT NOT NULL DEFAULT '',
  Address    TEXT NOT NULL DEFAULT '',
  MainURL    TEXT NOT NULL DEFAULT '',
  LogoName   TEXT NOT NULL DEFAULT '',
  LogoImg    BLOB
);

-- Backend logins; PasswordHash is an Argon2id hash string.
CREATE TABLE IF NOT EXISTS SchoolUser (
  UserID       TEXT PRIMARY KEY,
  SchoolID     INTEGER NOT NULL REFERENCES School (SchoolID),
  PasswordHash TEXT NOT NULL
);

-- Password tries inside the counting window (ms since the epoch), by client address and a
-- keyed digest of the login typed. A try is written before the check and removed when it
-- succeeds, so the rows left are the failures.
DROP TABLE IF EXISTS LoginFailure;
CREATE TABLE IF NOT EXISTS LoginTry (
  TryID   INTEGER PRIMARY KEY,
  Address TEXT NOT NULL,
  UserKey TEXT NOT NULL,
  TryTime INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS LoginTryByAddress ON LoginTry (Address, UserKey, TryTime);
CREATE INDEX IF NOT EXISTS LoginTryByTime ON LoginTry (TryTime);

-- School sessions, by the digest of their token (s since the epoch).
CREATE TABLE IF NOT EXISTS Session (
  TokenHash BLOB PRIMARY KEY,
  SchoolID  INTEGER NOT NULL REFERENCES School (SchoolID),
  UserID    TEXT NOT NULL,
  Expires   INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS SessionByUser ON Session (UserID);

-- Secrets of this deployment (LogKey: the key of the digests in AuditLog and LoginTry).
CREATE TABLE IF NOT EXISTS HubSecret (
  Name  TEXT PRIMARY KEY,
  Value BLOB NOT NULL
);

-- Logins, failed logins, logouts, password changes, key resets and deletions. Learners appear
-- only as Subject, a keyed digest of the identity number; no mobile, no password.
CREATE TABLE IF NOT EXISTS AuditLog (
  LogID    INTEGER PRIMARY KEY,
  LogTime  TEXT NOT NULL,
  Event    TEXT NOT NULL,
  SchoolID INTEGER,
  Login    TEXT NOT NULL DEFAULT '',
  Address  TEXT NOT NULL DEFAULT '',
  Subject  TEXT NOT NULL DEFAULT '',
  Detail   TEXT NOT NULL DEFAULT ''
);

-- The key of each registered identity number, by its digest.
CREATE TABLE IF NOT EXISTS LearnerKey (
  EmpID     TEXT PRIMARY KEY,
  KeyHash   BLOB NOT NULL,
  IssueTime TEXT NOT NULL
);

-- Learners as they last described themselves.
CREATE TABLE IF NOT EXISTS Emp (
  EmpID      TEXT PRIMARY KEY,
  EmpName    TEXT NOT NULL,
  EmpSex     TEXT NOT NULL,
  EmpMobile  TEXT NOT NULL,
  EmpAge     INTEGER NOT NULL,
  EmpAddress TEXT NOT NULL,
  EmpPic     TEXT NOT NULL,
  SchoolName TEXT NOT NULL,
  UpdateTime TEXT NOT NULL
);

-- Uploaded grades with the learner's details at upload. One grade is stored once.
CREATE TABLE IF NOT EXISTS SchoolEmpGrade (
  GradeID    INTEGER PRIMARY KEY,
  SchoolID   INTEGER NOT NULL REFERENCES School (SchoolID),
  EmpID      TEXT NOT NULL,
  EmpName    TEXT NOT NULL,
  EmpSex     TEXT NOT NULL,
  EmpMobile  TEXT NOT NULL,
  EmpAge     INTEGER NOT NULL,
  EmpAddress TEXT NOT NULL,
  EmpPic     TEXT NOT NULL,
  SubName    TEXT NOT NULL,
  UseTime    INTEGER NOT NULL,
  Mark       INTEGER NOT NULL,
  ReferDate  TEXT NOT NULL,
  UploadTime TEXT NOT NULL
);
-- One grade is stored once per school (an older index left out the school).
DROP INDEX IF EXISTS SchoolEmpGradeOnce;
CREATE UNIQUE INDEX IF NOT EXISTS SchoolEmpGradeOncePerSchool
  ON SchoolEmpGrade (SchoolID, EmpID, SubName, Mark, UseTime, ReferDate);
-- Covers the school's grades of a period: the grade list sums learners that straddle an
-- edge of its period from one range scan here when they are many.
CREATE INDEX IF NOT EXISTS SchoolEmpGradeByUpload
  ON SchoolEmpGrade (SchoolID, UploadTime, EmpID, EmpName, SubName, Mark, EmpSex, EmpMobile, EmpAge);
-- Covers one learner's grades at a school by upload time: the grade list looks up learners
-- that straddle an edge of its period here when they are few, and deletions find their rows.
CREATE INDEX IF NOT EXISTS SchoolEmpGradeByLearner
  ON SchoolEmpGrade (SchoolID, EmpID, EmpName, UploadTime, SubName, Mark, EmpSex, EmpMobile, EmpAge);

-- One row per learner (ID and name) of a school with grades, kept exact by the triggers below
-- on every insert, delete and update of SchoolEmpGrade: the span of upload times, the latest
-- grade (highest GradeID) and its details, the number of grades, and per subject the marks
-- from 95 and from 90. The grade list takes a learner whose span lies inside its period from
-- here, without reading the grades.
CREATE TABLE IF NOT EXISTS SchoolEmpGradeSum (
  SumID       INTEGER PRIMARY KEY,
  SchoolID    INTEGER NOT NULL,
  EmpID       TEXT NOT NULL,
  EmpName     TEXT NOT NULL,
  FirstUpload TEXT NOT NULL,
  LastUpload  TEXT NOT NULL,
  LastGrade   INTEGER NOT NULL,
  EmpSex      TEXT NOT NULL,
  EmpMobile   TEXT NOT NULL,
  EmpAge      INTEGER NOT NULL,
  Grades      INTEGER NOT NULL,
  Sub1From95  INTEGER NOT NULL,
  Sub1From90  INTEGER NOT NULL,
  Sub4From95  INTEGER NOT NULL,
  Sub4From90  INTEGER NOT NULL,
  UNIQUE (SchoolID, EmpID, EmpName)
);
-- Learners by their last upload; the first one beside it tells inside from straddling, and
-- the rest makes the grade list read the index alone.
CREATE INDEX IF NOT EXISTS SchoolEmpGradeSumBySpan
  ON SchoolEmpGradeSum (SchoolID, LastUpload, FirstUpload, EmpID, EmpName, LastGrade, EmpSex,
                        EmpMobile, EmpAge, Sub1From95, Sub1From90, Sub4From95, Sub4From90,
                        Grades);

-- Every change of a grade passes through this view: Sign 1 adds a grade to its learner's row,
-- -1 takes it away.
CREATE VIEW IF NOT EXISTS SchoolEmpGradeSumChange AS
  SELECT 0 AS Sign, GradeID, SchoolID, EmpID, EmpName, EmpSex, EmpMobile, EmpAge, SubName, Mark,
         UploadTime
  FROM SchoolEmpGrade WHERE 0;

CREATE TRIGGER IF NOT EXISTS SchoolEmpGradeSumAdd
  INSTEAD OF INSERT ON SchoolEmpGradeSumChange WHEN NEW.Sign = 1
BEGIN
  INSERT INTO SchoolEmpGradeSum (SchoolID, EmpID, EmpName, FirstUpload, LastUpload, LastGrade,
    EmpSex, EmpMobile, EmpAge, Grades, Sub1From95, Sub1From90, Sub4From95, Sub4From90)
  VALUES (NEW.SchoolID, NEW.EmpID, NEW.EmpName, NEW.UploadTime, NEW.UploadTime, NEW.GradeID,
    NEW.EmpSex, NEW.EmpMobile, NEW.EmpAge, 1,
    NEW.SubName = '科目一' AND NEW.Mark >= 95, NEW.SubName = '科目一' AND NEW.Mark >= 90,
    NEW.SubName = '科目四' AND NEW.Mark >= 95, NEW.SubName = '科目四' AND NEW.Mark >= 90)
  ON CONFLICT (SchoolID, EmpID, EmpName) DO UPDATE SET
    FirstUpload = min(FirstUpload, excluded.FirstUpload),
    LastUpload = max(LastUpload, excluded.LastUpload),
    LastGrade = max(LastGrade, excluded.LastGrade),
    EmpSex = iif(excluded.LastGrade > LastGrade, excluded.EmpSex, EmpSex),
    EmpMobile = iif(excluded.LastGrade > LastGrade, excluded.EmpMobile, EmpMobile),
    EmpAge = iif(excluded.LastGrade > LastGrade, excluded.EmpAge, EmpAge),
    Grades = Grades + 1,
    Sub1From95 = Sub1From95 + excluded.Sub1From95,
    Sub1From90 = Sub1From90 + excluded.Sub1From90,
    Sub4From95 = Sub4From95 + excluded.Sub4From95,
    Sub4From90 = Sub4From90 + excluded.Sub4From90;
END;

-- Counts go down at once; the span and the latest grade are looked up again only when the
-- grade taken away was at their edge.
CREATE TRIGGER IF NOT EXISTS SchoolEmpGradeSumTake
  INSTEAD OF INSERT ON SchoolEmpGradeSumChange WHEN NEW.Sign = -1
BEGIN
  UPDATE SchoolEmpGradeSum SET
    Grades = Grades - 1,
    Sub1From95 = Sub1From95 - (NEW.SubName = '科目一' AND NEW.Mark >= 95),
    Sub1From90 = Sub1From90 - (NEW.SubName = '科目一' AND NEW.Mark >= 90),
    Sub4From95 = Sub4From95 - (NEW.SubName = '科目四' AND NEW.Mark >= 95),
    Sub4From90 = Sub4From90 - (NEW.SubName = '科目四' AND NEW.Mark >= 90)
  WHERE SchoolID = NEW.SchoolID AND EmpID = NEW.EmpID AND EmpName = NEW.EmpName;
  DELETE FROM SchoolEmpGradeSum
  WHERE SchoolID = NEW.SchoolID AND EmpID = NEW.EmpID AND EmpName = NEW.EmpName AND Grades = 0;
  UPDATE SchoolEmpGradeSum SET FirstUpload = coalesce((
    SELECT min(UploadTime) FROM SchoolEmpGrade
    WHERE SchoolID = NEW.SchoolID AND EmpID = NEW.EmpID AND EmpName = NEW.EmpName),
    FirstUpload)
  WHERE SchoolID = NEW.SchoolID AND EmpID = NEW.EmpID AND EmpName = NEW.EmpName
    AND FirstUpload = NEW.UploadTime;
  UPDATE SchoolEmpGradeSum SET LastUpload = coalesce((
    SELECT max(UploadTime) FROM SchoolEmpGrade
    WHERE SchoolID = NEW.SchoolID AND EmpID = NEW.EmpID AND EmpName = NEW.EmpName),
    LastUpload)
  WHERE SchoolID = NEW.SchoolID AND EmpID = NEW.EmpID AND EmpName = NEW.EmpName
    AND LastUpload = NEW.UploadTime;
  UPDATE SchoolEmpGradeSum SET LastGrade = g.GradeID, EmpSex = g.EmpSex,
    EmpMobile = g.EmpMobile, EmpAge = g.EmpAge
  FROM (SELECT GradeID, EmpSex, EmpMobile, EmpAge FROM SchoolEmpGrade
        WHERE SchoolID = NEW.SchoolID AND EmpID = NEW.EmpID AND EmpName = NEW.EmpName
        ORDER BY GradeID DESC LIMIT 1) AS g
  WHERE SchoolID = NEW.SchoolID AND EmpID = NEW.EmpID AND EmpName = NEW.EmpName
    AND LastGrade = NEW.GradeID;
END;

CREATE TRIGGER IF NOT EXISTS SchoolEmpGradeSumOnInsert AFTER INSERT ON SchoolEmpGrade
BEGIN
  INSERT INTO SchoolEmpGradeSumChange VALUES (1, NEW.GradeID, NEW.SchoolID, NEW.EmpID,
    NEW.EmpName, NEW.EmpSex, NEW.EmpMobile, NEW.EmpAge, NEW.SubName, NEW.Mark, NEW.UploadTime);
END;
CREATE TRIGGER IF NOT EXISTS SchoolEmpGradeSumOnDelete AFTER DELETE ON SchoolEmpGrade
BEGIN
  INSERT INTO SchoolEmpGradeSumChange VALUES (-1, OLD.GradeID, OLD.SchoolID, OLD.EmpID,
    OLD.EmpName, OLD.EmpSex, OLD.EmpMobile, OLD.EmpAge, OLD.SubName, OLD.Mark, OLD.UploadTime);
END;
CREATE TRIGGER IF NOT EXISTS SchoolEmpGradeSumOnUpdate AFTER UPDATE ON SchoolEmpGrade
BEGIN
  INSERT INTO SchoolEmpGradeSumChange VALUES (-1, OLD.GradeID, OLD.SchoolID, OLD.EmpID,
    OLD.EmpName, OLD.EmpSex, OLD.EmpMobile, OLD.EmpAge, OLD.SubName, OLD.Mark, OLD.UploadTime);
  INSERT INTO SchoolEmpGradeSumChange VALUES (1, NEW.GradeID, NEW.SchoolID, NEW.EmpID,
    NEW.EmpName, NEW.EmpSex, NEW.EmpMobile, NEW.EmpAge, NEW.SubName, NEW.Mark, NEW.UploadTime);
END;

-- A store from before the summary gets it once, from its grades.
INSERT INTO SchoolEmpGradeSum (SchoolID, EmpID, EmpName, FirstUpload, LastUpload, LastGrade,
  EmpSex, EmpMobile, EmpAge, Grades, Sub1From95, Sub1From90, Sub4From95, Sub4From90)
SELECT s.SchoolID, s.EmpID, s.EmpName, s.FirstUpload, s.LastUpload, s.LastGrade, g.EmpSex,
  g.EmpMobile, g.EmpAge, s.Grades, s.Sub1From95, s.Sub1From90, s.Sub4From95, s.Sub4From90
FROM (SELECT SchoolID, EmpID, EmpName, min(UploadTime) AS FirstUpload,
        max(UploadTime) AS LastUpload, max(GradeID) AS LastGrade, count(*) AS Grades,
        count(*) FILTER (WHERE SubName = '科目一' AND Mark >= 95) AS Sub1From95,
        count(*) FILTER (WHERE SubName = '科目一' AND Mark >= 90) AS Sub1From90,
        count(*) FILTER (WHERE SubName = '科目四' AND Mark >= 95) AS Sub4From95,
        count(*) FILTER (WHERE SubName = '科目四' AND Mark >= 90) AS Sub4From90
      FROM SchoolEmpGrade WHERE NOT EXISTS (SELECT 1 FROM SchoolEmpGradeSum)
      GROUP BY SchoolID, EmpID, EmpName) s
JOIN SchoolEmpGrade g ON g.GradeID = s.LastGrade;
