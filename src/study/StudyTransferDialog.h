#pragma once

#include "practice/TSub.h"

#include <QDialog>

class AppContext;
class QLineEdit;

// "导出/导入学习记录": moves the learner's records to another computer through one file.
// Export writes the file (asking before an existing file is replaced); import checks the
// whole file first, says what it holds and what it would replace, and replaces nothing until
// the learner has said yes. Failures get their fixed texts.
class StudyTransferDialog : public QDialog
{
    Q_OBJECT
public:
    // shown: the loaded practice set, whose wrong marks follow an import.
    explicit StudyTransferDialog(AppContext &context, QWidget *parent = nullptr,
                                 TSubList *shown = nullptr);

    QLineEdit *edtRecordFile() const { return m_edtFile; }
    void btnExportRecordClick();
    void btnImportRecordClick();

Q_SIGNALS:
    // The records of this computer were replaced.
    void imported();

private:
    void btnBrowseClick();

    AppContext &m_ctx;
    TSubList *m_shown;
    QLineEdit *m_edtFile = nullptr;
};
