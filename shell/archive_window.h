#pragma once

#include <QDialog>
#include <QStringList>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;

// The archive window: a narrow strip without a caption bar that shows, while an archive is
// written or restored, the name of the file at work and how far it has come. The callers set
// its caption (the task bar shows it) and run the operations (archive_commands.h).
class TsrArhiv : public QDialog {
    Q_OBJECT
public:
    explicit TsrArhiv(QWidget* parent = nullptr);

    // Before every operation: the proposed date name and the list of files to archive.
    void prepare(const QString& databaseFile);
    QString databaseFile() const { return databaseFile_; }
    QString proposedName() const;    // "2024-03-05"
    QStringList archiveList() const; // the database file first, then its templates

    // Shows the window on top of its parent, painted at once: the work that follows blocks.
    void showAtWork();
    // A file at work and its percentage; at 100 the bar goes and the name is cleared.
    void showProgress(const QString& fileName, int percent);

private:
    QString databaseFile_;
    QFrame* panel_;
    QLabel* label_;
    QProgressBar* bar_;
    QLineEdit* edit2_;
    QListWidget* list_;
};
