/*
 * Checks a clerk's login against the clerks table, counts failed attempts, and sets the
 * administrator's password on a database that has none yet. findLogin reads every active clerk and
 * matches the name and password in C++. It then renews a stored hash that needs it.
 * LoginAttempts::submit trims both texts, calls findLogin and counts only real refusals.
 * needsFirstPassword, firstPasswordProblem and setFirstPassword make up the first start:
 * setFirstPassword checks again inside its transaction, writes the hash and then logs in through
 * findLogin.
 */
#include "shell/login.h"

#include "shell/password_hash.h"
#include "store/database.h"
#include "store/transaction.h"

namespace shell {

QString wrongLoginText() {
    return QStringLiteral("Грешно име и/или парола. Опитайте пак");
}

QString lastFailureText() {
    return QStringLiteral("Сгрешихте 3 пъти. Довиждане");
}

std::optional<LoggedInUser> findLogin(store::Database& db, const QString& nick,
                                      const QString& password) {
    // Names are compared here rather than in SQL so that letter case counts on every engine.
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, Nick, Password, Name, preferences FROM clerks "
                                         "WHERE Active = :active ORDER BY id"),
                          {{QStringLiteral("active"), true}});
    std::optional<LoggedInUser> found;
    // The stored value of the row that matched, kept so that the renewal below looks at the hash
    // that actually matched.
    QString foundStored;
    while (q.next()) {
        // An exact QString comparison, so a name that differs only in letter case is skipped.
        if (q.value(1).toString() != nick)
            continue;
        const QString stored = q.value(2).toString();
        if (!passwordMatches(stored, password))
            continue;
        // Each later match overwrites this one, so with ORDER BY id the highest matching id is
        // returned.
        found = LoggedInUser{q.value(0).toInt(), q.value(1).toString(), q.value(3).toString(),
                             q.value(4).toString()};
        foundStored = stored;
    }
    // Runs once, after the loop, for the winning row only; the new hash is made from the typed
    // password, which has just matched.
    if (found && hashNeedsRenewal(foundStored)) {
        db.exec(
            QStringLiteral("UPDATE clerks SET Password = :hash WHERE id = :id"),
            {{QStringLiteral("hash"), hashPassword(password)}, {QStringLiteral("id"), found->id}});
    }
    return found;
}

LoginAttempts::Outcome LoginAttempts::submit(store::Database& db, const QString& nick,
                                             const QString& password) {
    // Trimmed first, so a password of blanks only counts as empty and gives EmptyPassword without
    // counting a failure.
    const QString name = nick.trimmed();
    const QString pass = password.trimmed();
    // The password is checked before the name, so when both are empty the result is EmptyPassword.
    if (pass.isEmpty())
        return Outcome::EmptyPassword;
    if (name.isEmpty())
        return Outcome::EmptyName;
    user_ = findLogin(db, name, pass);
    if (user_)
        return Outcome::LoggedIn;
    // With kAllowedFailures 3, the first and second failures return Refused and the third returns
    // TooManyFailures; failures_ keeps rising, so later failures also return TooManyFailures.
    ++failures_;
    return failures_ >= kAllowedFailures ? Outcome::TooManyFailures : Outcome::Refused;
}

bool needsFirstPassword(store::Database& db) {
    const int withPassword =
        db.scalar(QStringLiteral("SELECT count(*) FROM clerks "
                                 "WHERE Password IS NOT NULL AND Password <> ''"))
            .toInt();
    const int administrators =
        db.scalar(QStringLiteral("SELECT count(*) FROM clerks WHERE id = 1")).toInt();
    // True only when no clerk has a non-empty password and a clerk with id 1 exists.
    return withPassword == 0 && administrators == 1;
}

std::optional<QString> firstPasswordProblem(const QString& password, const QString& repeated) {
    if (password.trimmed().isEmpty())
        return QStringLiteral("Паролата не може да бъде празна!");
    // Both texts are trimmed before they are compared, so "abc " and "abc" count as the same.
    if (password.trimmed() != repeated.trimmed())
        return QStringLiteral("Двете пароли не съвпадат. Опитайте пак");
    return std::nullopt;
}

std::optional<LoggedInUser> setFirstPassword(store::Database& db, const QString& password) {
    const QString typed = password.trimmed();
    // The trimmed text is what gets hashed, and it is also what findLogin checks below.
    const QString hash = hashPassword(typed);
    store::Transaction transaction(db);
    // Checked inside the transaction so that two computers starting a new database at once
    // cannot both set it.
    if (!needsFirstPassword(db))
        return std::nullopt;
    // The CASE keeps a name the administrator already has; only a NULL or empty Nick gets
    // kFirstLoginName.
    db.exec(QStringLiteral("UPDATE clerks SET Password = :hash, "
                           "Nick = CASE WHEN Nick IS NULL OR Nick = '' THEN :nick ELSE Nick END "
                           "WHERE id = 1"),
            {{QStringLiteral("hash"), hash}, {QStringLiteral("nick"), kFirstLoginName}});
    // Logged in as the login would (no other employee has a password to match), so an
    // administrator the login refuses, made inactive, is not let in here either.
    const QString nick =
        db.scalar(QStringLiteral("SELECT Nick FROM clerks WHERE id = 1")).toString();
    std::optional<LoggedInUser> administrator = findLogin(db, nick, typed);
    // Committed even when findLogin found nothing, so the password stays set while the caller gets
    // no user.
    transaction.commit();
    return administrator;
}

} // namespace shell
