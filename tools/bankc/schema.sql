-- The local database: the shipped bank and the tables the program writes.
CREATE TABLE IF NOT EXISTS Sub (
  SubID INTEGER PRIMARY KEY,
  ChapterID INTEGER NOT NULL,
  SubFormatID INTEGER NOT NULL,
  SubMark TEXT,
  SubContent TEXT,
  SubContentPic TEXT,
  SubContentPicType TEXT,
  AAnswer TEXT,
  BAnswer TEXT,
  CAnswer TEXT,
  DAnswer TEXT,
  SubAnswer TEXT,
  SubAnalyse TEXT,
  SubAnalysePic TEXT,
  SubAnalysePicType TEXT,
  WrongMark BOOLEAN NOT NULL DEFAULT false,
  IsSurplus BOOLEAN NOT NULL DEFAULT false,
  SubHardEasyID INTEGER,
  SubTypeID INTEGER
);
CREATE INDEX IF NOT EXISTS SubByChapterForm ON Sub (ChapterID, SubFormatID);

CREATE TABLE IF NOT EXISTS Chapter (
  ChapterID INTEGER PRIMARY KEY,
  ChapterMark TEXT,
  ChapterName TEXT,
  ChapterDesc TEXT,
  ChapterShortDesc TEXT
);

CREATE TABLE IF NOT EXISTS ExamInfo (
  ChapterID INTEGER NOT NULL,
  SubjectID INTEGER NOT NULL,
  CarTypeSubID INTEGER NOT NULL,
  AreaSubID INTEGER NOT NULL,
  JudgeCount INTEGER NOT NULL DEFAULT 0,
  OneCount INTEGER NOT NULL DEFAULT 0,
  MoreCount INTEGER NOT NULL DEFAULT 0,
  JudgeCurCount INTEGER NOT NULL DEFAULT 0,
  OneCurCount INTEGER NOT NULL DEFAULT 0,
  MoreCurCount INTEGER NOT NULL DEFAULT 0,
  JudgeFactCount INTEGER NOT NULL DEFAULT 0,
  OneFactCount INTEGER NOT NULL DEFAULT 0,
  MoreFactCount INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS SubFormat (SubFormatID INTEGER PRIMARY KEY, SubFormatName TEXT);
CREATE TABLE IF NOT EXISTS SubHardEasy (SubHardEasyID INTEGER PRIMARY KEY, SubHardEasyName TEXT);
CREATE TABLE IF NOT EXISTS SubType (SubTypeID INTEGER PRIMARY KEY, SubTypeName TEXT);

CREATE TABLE IF NOT EXISTS LastOrderSub (SubID INTEGER, MyAnswer VARCHAR(50), SubjectID INTEGER);

CREATE TABLE IF NOT EXISTS FinishedSub (ChapterID INTEGER, SubID INTEGER, SubFormatID INTEGER);

CREATE TABLE IF NOT EXISTS EmpGrade (
  EmpID TEXT,
  EmpName TEXT,
  SubName TEXT,
  UseTime INTEGER,
  Mark INTEGER,
  ReferDate DATETIME,
  IsRefer BOOLEAN NOT NULL DEFAULT false
);

CREATE TABLE IF NOT EXISTS SchoolInfo (
  SchoolID INTEGER,
  SchoolName TEXT,
  AreaID INTEGER,
  CityName TEXT,
  Phone TEXT,
  Address TEXT,
  MainURL TEXT,
  LogoImg TEXT
);

CREATE TABLE IF NOT EXISTS Area (AreaID INTEGER PRIMARY KEY, AreaName TEXT);

CREATE TABLE IF NOT EXISTS DriveTeach (
  DriveTeachID INTEGER PRIMARY KEY,
  DriveTeachFirstName TEXT,
  DriveTeachSecondName TEXT
);

CREATE TABLE IF NOT EXISTS DriveTeachList (
  DriveTeachID INTEGER,
  TeachName TEXT,
  TeachCaption TEXT,
  TeachDesc TEXT,
  TeachType TEXT
);

-- Pictures that came with the bank, by the name and type a question gives.
CREATE TABLE IF NOT EXISTS SubPicture (
  Name TEXT NOT NULL,
  Type TEXT NOT NULL,
  Data BLOB NOT NULL,
  PRIMARY KEY (Name, Type)
);
