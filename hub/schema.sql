-- The store of wendrilhub. Every statement may run again on an existing store.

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
-- Covers the school's grade list: one range scan over the period reads all it needs.
CREATE INDEX IF NOT EXISTS SchoolEmpGradeByUpload
  ON SchoolEmpGrade (SchoolID, UploadTime, EmpID, EmpName, SubName, Mark, EmpSex, EmpMobile, EmpAge);
