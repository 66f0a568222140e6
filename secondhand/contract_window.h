#pragma once

#include <QDialog>

class QTextDocument;
class QTextEdit;

namespace store {
class Database;
}

// A second-hand contract filled from the workshop's template: created for one document, never
// shown itself. Creating it loads and fills the template ("ok" afterwards, "error" when the
// template is missing or there is nothing to print); preview() opens the print preview from
// which the user prints or writes a PDF. levaBeside: euro sums show their leva beside them.
class ContractWindow : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Consignment, Sale };

    ContractWindow(Kind kind, store::Database& db, qint64 number, const QString& userName,
                   QWidget* parent = nullptr, bool levaBeside = false);

    bool ok() const { return ok_; }
    QString templatePath() const { return path_; }
    QTextDocument* document() const;
    QString title() const;
    bool writePdf(const QString& path) const;

public Q_SLOTS:
    // The print preview, modally; nothing when the document could not be made.
    void preview();

private:
    void load();
    void fail(const QString& text);

    const Kind kind_;
    store::Database& db_;
    const qint64 number_;
    const QString userName_;
    const bool levaBeside_;
    QString path_;
    bool ok_ = false;
    QTextEdit* richEdit_;
};

// The consignment contract of a contract number.
class TfrmDogKons : public ContractWindow {
    Q_OBJECT
public:
    TfrmDogKons(store::Database& db, qint64 contract, const QString& userName,
                QWidget* parent = nullptr, bool levaBeside = false)
        : ContractWindow(Kind::Consignment, db, contract, userName, parent, levaBeside) {
        setObjectName(QStringLiteral("TfrmDogKons"));
    }
};

// The sale contract of a sale contract number.
class TfrmRTF_2nd : public ContractWindow {
    Q_OBJECT
public:
    TfrmRTF_2nd(store::Database& db, qint64 saleContract, const QString& userName,
                QWidget* parent = nullptr, bool levaBeside = false)
        : ContractWindow(Kind::Sale, db, saleContract, userName, parent, levaBeside) {
        setObjectName(QStringLiteral("TfrmRTF_2nd"));
    }
};
