#pragma once

#include <QWidget>

class AppContext;
class QLabel;
class QStackedWidget;

// The main window: a frame that owns the pages; each page is its own widget class.
class TfrmMain : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmMain(AppContext &context, QWidget *parent = nullptr);
    ~TfrmMain() override;

    AppContext &context() { return m_context; }
    QStackedWidget *pcMain() const { return m_pcMain; }
    QStackedWidget *pcMenu() const { return m_pcMenu; }

public Q_SLOTS:
    // Ends the program without asking (the tray's quit and the quit command).
    void quitProgram();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();

    AppContext &m_context;
    bool m_firstShow = true;
    bool m_quitConfirmed = false;
    QWidget *m_pnlHeader = nullptr;
    QWidget *m_pnlMain = nullptr;
    QStackedWidget *m_pcMain = nullptr;
    QStackedWidget *m_pcMenu = nullptr;
    QWidget *m_tsMainPage = nullptr;
    QLabel *m_imgSchoolLogo = nullptr;
};
