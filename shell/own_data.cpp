/*
 * Reads, checks and writes the workshop's own data in table myinfo, one row identified by the
 * lowest ID, including its vatRegistered column. checkOwnData trims and checks the fields in
 * OwnDataField order and stops at the first problem. saveOwnData inserts or updates that row in a
 * transaction and writes the VAT answer only when one is given. vatRegistration returns the stored
 * answer. On its first run on a database it carries over the per-user setting and records that
 * with a marker row in connect.
 */
#include "shell/own_data.h"

#include "shell/user_settings.h"
#include "store/database.h"
#include "store/db_error.h"
#include "store/sql_values.h"
#include "store/transaction.h"

namespace shell {

namespace {

// The bind names match the placeholders of both the INSERT and the UPDATE in saveOwnData;
// vatRegistered is not among them and is written by writeVatAnswer.
store::Binds bindsOf(const OwnData& d) {
    return {{QStringLiteral("name"), d.name},
            {QStringLiteral("ndr"), d.taxNumber},
            {QStringLiteral("bulstat"), d.bulstat},
            {QStringLiteral("adres"), d.address},
            {QStringLiteral("mol"), d.representative},
            {QStringLiteral("sname"), d.serviceName},
            {QStringLiteral("saddress"), d.serviceAddress},
            {QStringLiteral("sphones"), d.servicePhones}};
}

// NULL becomes no answer rather than false, so "not said yet" and "no" stay apart.
std::optional<bool> optionalBool(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return store::boolFromDb(value);
}

// The row the own data lives in: the first, should an old file hold more.
const QString kOwnRow = QStringLiteral("(SELECT min(ID) FROM myinfo)");

std::optional<bool> storedVatAnswer(store::Database& db) {
    return optionalBool(
        db.scalar(QStringLiteral("SELECT vatRegistered FROM myinfo WHERE ID = ") + kOwnRow));
}

// The answer earlier versions kept for each user; its value name in any letter case.
std::optional<bool> answerKeptPerUser() {
    QSettings settings = userSettings();
    // Walks all keys and takes the first one equal to keys::vatRegistration when letter case is
    // ignored.
    for (const QString& key : settings.childKeys()) {
        if (key.compare(keys::vatRegistration, Qt::CaseInsensitive) == 0)
            return settings.value(key).toBool();
    }
    return std::nullopt;
}

void writeVatAnswer(store::Database& db, bool registered) {
    // The answer may come before the rest of the own data: it then waits in a row of its own.
    if (db.scalar(QStringLiteral("SELECT min(ID) FROM myinfo")).isNull())
        db.exec(QStringLiteral("INSERT INTO myinfo (vatRegistered) VALUES (:v)"),
                {{QStringLiteral("v"), registered ? 1 : 0}});
    else
        db.exec(QStringLiteral("UPDATE myinfo SET vatRegistered = :v WHERE ID = ") + kOwnRow,
                {{QStringLiteral("v"), registered ? 1 : 0}});
}

std::optional<OwnDataProblem> requireText(QString& text, OwnDataField field, const char* message) {
    // Trims in place, so the caller's struct holds the trimmed text even when the field is valid.
    text = text.trimmed();
    if (text.isEmpty())
        return OwnDataProblem{field, QString::fromUtf8(message)};
    return std::nullopt;
}

} // namespace

std::optional<OwnDataProblem> checkOwnData(OwnData& d) {
    using F = OwnDataField;
    d.name = d.name.trimmed();
    if (d.name.isEmpty())
        return OwnDataProblem{F::Name, QStringLiteral("Внимание - не сте въвели име на фирмата!")};
    // The tax number is checked by length only and is not trimmed: 9 characters fail, 10 pass.
    if (d.taxNumber.size() != 10)
        return OwnDataProblem{
            F::TaxNumber, QStringLiteral("Внимание - грешно въведен данъчен номер на фирмата!")};
    // The BULSTAT must have 9 or 13 characters as typed; for example 10 characters fail.
    if (d.bulstat.size() != 9 && d.bulstat.size() != 13)
        return OwnDataProblem{F::Bulstat,
                              QStringLiteral("Внимание - грешно въведен БУЛСТАТ на фирмата!")};
    // Each check returns at the first problem, so the fields after it are left untrimmed.
    if (auto p = requireText(d.address, F::Address, "Внимание - не сте въвели адрес на фирмата!"))
        return p;
    if (auto p = requireText(d.representative, F::Representative,
                             "Внимание - не сте въвели материално отговорно лице на фирмата!"))
        return p;
    if (auto p = requireText(d.serviceName, F::ServiceName, "Внимание - не сте име на сервиза!"))
        return p;
    if (auto p =
            requireText(d.serviceAddress, F::ServiceAddress, "Внимание - не сте адрес на сервиза!"))
        return p;
    if (auto p = requireText(d.servicePhones, F::ServicePhones,
                             "Внимание - не сте телефоните на сервиза!"))
        return p;
    return std::nullopt;
}

bool hasOwnData(store::Database& db) {
    // A row holding only the VAT answer has a NULL Name and so does not count.
    return db.scalar(QStringLiteral("SELECT count(*) FROM myinfo WHERE Name IS NOT NULL AND "
                                    "Name <> ''"))
               .toInt() > 0;
}

OwnData loadOwnData(store::Database& db) {
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT Name, ndr, bulstat, Adres, MOL, ServiceName, ServiceAddress, ServicePhones, "
        "vatRegistered FROM myinfo ORDER BY ID"));
    OwnData d;
    // Only the lowest-ID row is read, the same row kOwnRow selects; with no rows the default
    // OwnData is returned and vatRegistered is none.
    if (q.next()) {
        d = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
             q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
             q.value(6).toString(), q.value(7).toString(), optionalBool(q.value(8))};
    }
    return d;
}

void saveOwnData(store::Database& db, const OwnData& data) {
    store::Transaction transaction(db);
    const QVariant id = db.scalar(QStringLiteral("SELECT min(ID) FROM myinfo"));
    // A NULL min(ID) means the table is empty, so the row is inserted; otherwise the lowest-ID row
    // is updated.
    if (id.isNull()) {
        db.exec(QStringLiteral("INSERT INTO myinfo (Name, ndr, bulstat, Adres, MOL, ServiceName, "
                               "ServiceAddress, ServicePhones) VALUES (:name, :ndr, :bulstat, "
                               ":adres, :mol, :sname, :saddress, :sphones)"),
                bindsOf(data));
    } else {
        store::Binds binds = bindsOf(data);
        binds.insert(QStringLiteral("id"), id);
        db.exec(QStringLiteral("UPDATE myinfo SET Name = :name, ndr = :ndr, bulstat = :bulstat, "
                               "Adres = :adres, MOL = :mol, ServiceName = :sname, "
                               "ServiceAddress = :saddress, ServicePhones = :sphones "
                               "WHERE ID = :id"),
                binds);
    }
    // None leaves the stored answer as it is.
    if (data.vatRegistered)
        writeVatAnswer(db, *data.vatRegistered);
    transaction.commit();
}

std::optional<bool> vatRegistration(store::Database& db) {
    {
        store::Transaction tx(db);
        // A stored answer is returned before anything is written and before tx is committed.
        if (const auto stored = storedVatAnswer(db))
            return stored;
        const store::Binds marker{{QStringLiteral("id"), kVatAnswerCarriedOverMarker}};
        // The marker row means the carry-over has already happened, whether or not it found an
        // answer, so none is returned.
        if (!db.scalar(QStringLiteral("SELECT id FROM connect WHERE id = :id"), marker).isNull())
            return std::nullopt;
        if (const auto kept = answerKeptPerUser())
            writeVatAnswer(db, *kept);
        // If inserting the marker throws, both commits are skipped and the block is left without
        // committing tx.
        try {
            store::Transaction step(db);
            db.exec(QStringLiteral("INSERT INTO connect (id, Special) VALUES (:id, :note)"),
                    {{QStringLiteral("id"), kVatAnswerCarriedOverMarker},
                     {QStringLiteral("note"), QStringLiteral("VAT registration carried over")}});
            step.commit();
            tx.commit();
        } catch (const store::DbError&) {
            // Another workstation carried its answer over at the same moment: its answer stays.
        }
    }
    // Read after the block, so it returns whatever the row holds, whether this call or another
    // workstation wrote it.
    return storedVatAnswer(db);
}

void saveVatRegistration(store::Database& db, bool registered) {
    store::Transaction tx(db);
    // Writes even before the rest of the own data exists, by creating a row that holds only the
    // answer.
    writeVatAnswer(db, registered);
    tx.commit();
}

} // namespace shell
