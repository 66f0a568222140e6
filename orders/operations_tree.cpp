/*
 * Keeps the classification tree of operations (opTree rows with an id, a parent and a name) and
 * the operations filed under it in agreement. Each operation stores its node in idmarka and a
 * tree_path built from the ids of that node's chain from the root, and "operations under a node"
 * are found by matching tree_path against the node's own path as a prefix. Moving a node therefore
 * rewrites the paths of the operations below it. Node edits answer with a NodeResult that holds
 * either the id or a refusal, and operation saves answer with an optional refusal. Most writes
 * that check and then change run in a store::Transaction, and a refusal returns before commit() is
 * reached.
 */
#include "orders/operations_tree.h"

#include "store/database.h"
#include "store/operation_paths.h"
#include "store/sql_helpers.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <QSet>

namespace orders {

namespace {

using store::Binds;

// A NULL parent column comes back as kNoParent. An id with no row gives nullopt, which the callers
// below treat as UnknownNode.
std::optional<TreeNode> loadNode(store::Database& db, qint64 id) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, parent, Classification FROM opTree "
                                         "WHERE id = :id"),
                          {{QStringLiteral("id"), id}});
    if (!q.next())
        return std::nullopt;
    return TreeNode{q.value(0).toLongLong(),
                    q.value(1).isNull() ? kNoParent : q.value(1).toLongLong(),
                    q.value(2).toString()};
}

// exceptId leaves the node itself out of the comparison. renameNode passes the node's own id, and
// addNode passes 0. Stored names are trimmed before the comparison, and callers pass a name that
// is already trimmed.
bool siblingHasName(store::Database& db, qint64 parent, const QString& name, qint64 exceptId) {
    // Siblings compare without regard to letter case, as people read them.
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, Classification FROM opTree "
                                         "WHERE coalesce(parent, -1) = :p AND id <> :id"),
                          {{QStringLiteral("p"), parent}, {QStringLiteral("id"), exceptId}});
    while (q.next()) {
        if (q.value(1).toString().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A refusal carries no id, so callers can test the id alone to tell success from refusal.
NodeResult refused(NodeRefusal refusal) {
    return NodeResult{std::nullopt, refusal};
}

// tree_path values begin with the node's path.
QString underPathCondition(store::Database& db, const QString& placeholder) {
    // Callers bind a pattern made by store::literalPrefixPattern. The dialect decides how a
    // case-insensitive LIKE is written for the database in use.
    return db.dialect().caseInsensitiveLike(QStringLiteral("tree_path"), placeholder);
}

// A code that differs from another only in letter case is the same code. An operation keeps
// the code it has: an older catalogue may hold two such codes, and both stay editable.
bool codeTaken(store::Database& db, const Operation& op) {
    // An empty code never conflicts with another. saveOperation stores it as NULL.
    if (op.code.isEmpty())
        return false;
    // The exemption needs an exact, case-sensitive match with the stored code. Example: stored
    // "ab1" saved again as "ab1" skips the lookup, but saved as "AB1" it is checked against the
    // other rows.
    if (op.id != 0 && db.scalar(QStringLiteral("SELECT Code FROM operations WHERE id = :id"),
                                {{QStringLiteral("id"), op.id}})
                              .toString() == op.code)
        return false;
    // min(id) is NULL only when no other row has the code in any letter case, so a non-NULL result
    // means the code is taken.
    return !db.scalar(QStringLiteral("SELECT min(id) FROM operations WHERE %1 AND id <> :id")
                          .arg(db.dialect().equalsIgnoringCase(QStringLiteral("Code"),
                                                               QStringLiteral(":c"))),
                      {{QStringLiteral("c"), op.code}, {QStringLiteral("id"), op.id}})
                .isNull();
}

// The three list queries share this select, so each returns the same seven columns in the same
// order with id last.
const QString kOperationColumns = QStringLiteral(
    "SELECT Code, operation, clientPrice, workerPrice, warrantyPrice, times, id FROM operations");

} // namespace

// Reads every node in one query, ordered by id, with NULL parents mapped to kNoParent.
QList<TreeNode> treeNodes(store::Database& db) {
    QList<TreeNode> nodes;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT id, parent, Classification FROM opTree ORDER BY id"));
    while (q.next())
        nodes.append({q.value(0).toLongLong(),
                      q.value(1).isNull() ? kNoParent : q.value(1).toLongLong(),
                      q.value(2).toString()});
    return nodes;
}

// Walks upward from the node and prepends each step, so the result runs from the root down to the
// node. Example: node 7 under 3, which is under root 1, gives [1, 3, 7]. An unknown id gives an
// empty list, and a parent that no longer exists ends the chain early.
QList<TreeNode> nodeChain(store::Database& db, qint64 nodeId) {
    QList<TreeNode> chain;
    QSet<qint64> seen; // damaged data with a cycle must not loop forever
    std::optional<TreeNode> node = loadNode(db, nodeId);
    while (node && !seen.contains(node->id)) {
        seen.insert(node->id);
        chain.prepend(*node);
        node = node->parent == kNoParent ? std::nullopt : loadNode(db, node->parent);
    }
    return chain;
}

// The path depends on every ancestor id, so it changes whenever the node or any ancestor moves.
QString nodeIdentityPath(store::Database& db, qint64 nodeId) {
    QList<qint64> ids;
    for (const TreeNode& n : nodeChain(db, nodeId))
        ids << n.id;
    return store::operationIdentityPath(ids);
}

// Built like the identity path, but from the names along the same chain.
QString nodeNamePath(store::Database& db, qint64 nodeId) {
    QStringList names;
    for (const TreeNode& n : nodeChain(db, nodeId))
        names << n.name;
    return store::operationNamePath(names);
}

// A root is level 0. An unknown node also gives 0, because the empty chain's -1 is raised to 0.
int nodeLevel(store::Database& db, qint64 nodeId) {
    return std::max<int>(0, int(nodeChain(db, nodeId).size()) - 1);
}

// Only direct children count. Deeper nodes sit under those children anyway.
bool nodeHasChildren(store::Database& db, qint64 nodeId) {
    return !db.scalar(QStringLiteral("SELECT min(id) FROM opTree WHERE parent = :id"),
                      {{QStringLiteral("id"), nodeId}})
                .isNull();
}

// An unknown node has an empty path and counts as having none.
bool nodeHasOperations(store::Database& db, qint64 nodeId) {
    const QString path = nodeIdentityPath(db, nodeId);
    if (path.isEmpty())
        return false;
    // The path match also finds operations under any descendant. The idmarka test also catches
    // operations filed directly on this node whose stored path no longer matches.
    return !db.scalar(QStringLiteral("SELECT min(id) FROM operations WHERE ") +
                          underPathCondition(db, QStringLiteral(":p")),
                      {{QStringLiteral("p"), store::literalPrefixPattern(path)}})
                .isNull() ||
           !db.scalar(QStringLiteral("SELECT min(id) FROM operations WHERE idmarka = :id"),
                      {{QStringLiteral("id"), nodeId}})
                .isNull();
}

bool canDeleteNode(store::Database& db, qint64 nodeId) {
    return !nodeHasChildren(db, nodeId) && !nodeHasOperations(db, nodeId);
}

// The level compared is the parent's, so a child can sit one level below kDeepestParentLevel.
bool canAddChild(store::Database& db, qint64 nodeId) {
    return nodeLevel(db, nodeId) <= kDeepestParentLevel;
}

QString nodeNameRefusalText() {
    return QStringLiteral("Не сте въвели спецификация или \nтакава спецификация вече е въведена!");
}

// The checks run in order: empty name, then a missing parent, then depth. A root (kNoParent) skips
// the last two. The duplicate check runs inside the transaction together with the insert.
NodeResult addNode(store::Database& db, qint64 parent, const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return refused(NodeRefusal::EmptyName);
    if (parent != kNoParent) {
        if (!loadNode(db, parent))
            return refused(NodeRefusal::UnknownNode);
        if (!canAddChild(db, parent))
            return refused(NodeRefusal::TooDeep);
    }
    store::Transaction tx(db);
    if (siblingHasName(db, parent, trimmed, 0))
        return refused(NodeRefusal::DuplicateName);
    const qint64 id = store::insertAndGetId(
        db, QStringLiteral("opTree"), QStringLiteral("id"),
        QStringLiteral("INSERT INTO opTree (parent, Classification) VALUES (:p, :n)"),
        {{QStringLiteral("p"), parent}, {QStringLiteral("n"), trimmed}});
    tx.commit();
    return NodeResult{id, std::nullopt};
}

// Because the node is left out of the sibling check, a rename that only changes letter case
// passes. Example: "brakes" renamed to "Brakes".
NodeResult renameNode(store::Database& db, qint64 nodeId, const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return refused(NodeRefusal::EmptyName);
    const auto node = loadNode(db, nodeId);
    if (!node)
        return refused(NodeRefusal::UnknownNode);
    store::Transaction tx(db);
    if (siblingHasName(db, node->parent, trimmed, nodeId))
        return refused(NodeRefusal::DuplicateName);
    db.exec(QStringLiteral("UPDATE opTree SET Classification = :n WHERE id = :id"),
            {{QStringLiteral("n"), trimmed}, {QStringLiteral("id"), nodeId}});
    tx.commit();
    return NodeResult{nodeId, std::nullopt};
}

// The emptiness check and the delete run without a transaction.
NodeResult deleteNode(store::Database& db, qint64 nodeId) {
    if (!loadNode(db, nodeId))
        return refused(NodeRefusal::UnknownNode);
    if (!canDeleteNode(db, nodeId))
        return refused(NodeRefusal::NotEmpty);
    db.exec(QStringLiteral("DELETE FROM opTree WHERE id = :id"), {{QStringLiteral("id"), nodeId}});
    return NodeResult{nodeId, std::nullopt};
}

// Moving a node under its current parent succeeds without writing anything.
NodeResult moveNode(store::Database& db, qint64 nodeId, qint64 newParent) {
    const auto node = loadNode(db, nodeId);
    if (!node || (newParent != kNoParent && !loadNode(db, newParent)))
        return refused(NodeRefusal::UnknownNode);
    if (node->parent == newParent)
        return NodeResult{nodeId, std::nullopt};
    if (newParent != kNoParent) {
        // If the node appears in the new parent's chain, the new parent is the node itself or one
        // of its descendants. Example: moving 3 under 7 when 7's chain is [1, 3, 7] is refused.
        for (const TreeNode& n : nodeChain(db, newParent)) {
            if (n.id == nodeId)
                return refused(NodeRefusal::IntoItself);
        }
    }
    // This must be read before the parent changes, because afterwards the chain, and with it the
    // path, is different.
    const QString oldPath = nodeIdentityPath(db, nodeId);
    store::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE opTree SET parent = :p WHERE id = :id"),
            {{QStringLiteral("p"), newParent}, {QStringLiteral("id"), nodeId}});
    const QString newPath = nodeIdentityPath(db, nodeId);
    if (newPath != oldPath) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT id, tree_path FROM operations WHERE ") +
                                  underPathCondition(db, QStringLiteral(":p")),
                              {{QStringLiteral("p"), store::literalPrefixPattern(oldPath)}});
        // All rows are read first and updated afterwards, so the select is never iterated while
        // the rows it reads are changing.
        QList<std::pair<qint64, QString>> rewritten;
        while (q.next()) {
            QString path = q.value(1).toString();
            const qsizetype at = path.lastIndexOf(oldPath);
            path.replace(at, oldPath.size(), newPath);
            rewritten.append({q.value(0).toLongLong(), path});
        }
        for (const auto& [id, path] : rewritten)
            db.exec(QStringLiteral("UPDATE operations SET tree_path = :path WHERE id = :id"),
                    {{QStringLiteral("path"), path}, {QStringLiteral("id"), id}});
    }
    tx.commit();
    return NodeResult{nodeId, std::nullopt};
}

// The amounts go through store::amountFromDb. An id with no row gives nullopt.
std::optional<Operation> loadOperation(store::Database& db, qint64 id) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, Code, operation, clientPrice, workerPrice, "
                                         "warrantyPrice, times, idmarka, tree_path "
                                         "FROM operations WHERE id = :id"),
                          {{QStringLiteral("id"), id}});
    if (!q.next())
        return std::nullopt;
    Operation op;
    op.id = q.value(0).toLongLong();
    op.code = q.value(1).toString();
    op.name = q.value(2).toString();
    op.clientPrice = store::amountFromDb(q.value(3));
    op.workerPrice = store::amountFromDb(q.value(4));
    op.warrantyPrice = store::amountFromDb(q.value(5));
    op.hours = store::amountFromDb(q.value(6));
    op.nodeId = q.value(7).toLongLong();
    op.treePath = q.value(8).toString();
    return op;
}

// An empty code leaves c.code at its default instead of holding an empty string.
CatalogueOperation toCatalogueOperation(const Operation& op) {
    CatalogueOperation c;
    c.id = op.id;
    if (!op.code.isEmpty())
        c.code = op.code;
    c.name = op.name;
    c.clientPrice = op.clientPrice;
    c.workerPrice = op.workerPrice;
    c.warrantyPrice = op.warrantyPrice;
    c.hours = op.hours;
    return c;
}

QString operationRefusalText(OperationRefusal refusal) {
    switch (refusal) {
    case OperationRefusal::NegativePrice:
        return QStringLiteral("Не може да въвеждате отрицателни стойности!");
    case OperationRefusal::CodeTaken:
        return QStringLiteral("Такъв код вече е въведен!");
    case OperationRefusal::EmptyName:
        return QStringLiteral("Въведете наименование на операцията!");
    }
    // Reached only for a value outside the enum, and it gives an empty text.
    return {};
}

// op is changed in place: the code and name are trimmed, and on success nodeId, treePath and, for
// a new operation, id are set. The sign check looks only at the client and worker prices, and only
// when check.checkSigns is set. The code is checked before the name, so an empty name with a taken
// code reports CodeTaken.
std::optional<OperationRefusal> saveOperation(store::Database& db, Operation& op, qint64 nodeId,
                                              OperationCheck check) {
    if (check.checkSigns && (op.clientPrice < 0 || op.workerPrice < 0))
        return OperationRefusal::NegativePrice;
    op.code = op.code.trimmed();
    op.name = op.name.trimmed();
    store::Transaction tx(db);
    if (codeTaken(db, op))
        return OperationRefusal::CodeTaken;
    if (op.name.isEmpty())
        return OperationRefusal::EmptyName;
    op.nodeId = nodeId;
    // The path is taken from the tree now, so the stored tree_path always follows the node's
    // current chain.
    op.treePath = nodeIdentityPath(db, nodeId);
    const Binds values{{QStringLiteral("code"), op.code.isEmpty() ? QVariant() : QVariant(op.code)},
                       {QStringLiteral("name"), op.name},
                       {QStringLiteral("cp"), op.clientPrice},
                       {QStringLiteral("wp"), op.workerPrice},
                       {QStringLiteral("gp"), op.warrantyPrice},
                       {QStringLiteral("t"), op.hours},
                       {QStringLiteral("node"), nodeId},
                       {QStringLiteral("path"), op.treePath}};
    // id 0 marks a new operation, and the id the database assigns is written back into op.
    if (op.id == 0) {
        op.id = store::insertAndGetId(
            db, QStringLiteral("operations"), QStringLiteral("id"),
            QStringLiteral("INSERT INTO operations (Code, operation, clientPrice, workerPrice, "
                           "warrantyPrice, times, idmarka, tree_path) "
                           "VALUES (:code, :name, :cp, :wp, :gp, :t, :node, :path)"),
            values);
    } else {
        Binds binds = values;
        binds.insert(QStringLiteral("id"), op.id);
        db.exec(QStringLiteral("UPDATE operations SET Code = :code, operation = :name, "
                               "clientPrice = :cp, workerPrice = :wp, warrantyPrice = :gp, "
                               "times = :t, idmarka = :node, tree_path = :path WHERE id = :id"),
                binds);
    }
    tx.commit();
    return std::nullopt;
}

// All ids are deleted in one transaction. Ids with no row are passed over without error.
void deleteOperations(store::Database& db, const QList<qint64>& ids) {
    store::Transaction tx(db);
    for (const qint64 id : ids)
        db.exec(QStringLiteral("DELETE FROM operations WHERE id = :id"),
                {{QStringLiteral("id"), id}});
    tx.commit();
}

void moveOperations(store::Database& db, const QList<qint64>& ids, qint64 nodeId) {
    const QString path = nodeIdentityPath(db, nodeId);
    // An unknown node gives an empty path, and then nothing is moved.
    if (path.isEmpty())
        return;
    store::Transaction tx(db);
    for (const qint64 id : ids)
        db.exec(QStringLiteral("UPDATE operations SET idmarka = :node, tree_path = :path "
                               "WHERE id = :id"),
                {{QStringLiteral("node"), nodeId},
                 {QStringLiteral("path"), path},
                 {QStringLiteral("id"), id}});
    tx.commit();
}

void setOperationPrice(store::Database& db, qint64 id, PriceColumn column, double value) {
    // The array is indexed by the PriceColumn value, so the enum must run 0 to 3 in this same
    // order. The update runs with no transaction and no sign check.
    static const char* const columns[] = {"clientPrice", "workerPrice", "warrantyPrice", "times"};
    db.exec(QStringLiteral("UPDATE operations SET %1 = :v WHERE id = :id")
                .arg(QString::fromLatin1(columns[static_cast<int>(column)])),
            {{QStringLiteral("v"), value}, {QStringLiteral("id"), id}});
}

// The prefix match includes the operations of every descendant. The list is sorted by name, and id
// breaks ties.
OperationsQuery operationsUnderNode(store::Database& db, qint64 nodeId) {
    return {kOperationColumns + QStringLiteral(" WHERE ") +
                underPathCondition(db, QStringLiteral(":p")) +
                QStringLiteral(" ORDER BY operation, id"),
            {{QStringLiteral("p"), store::literalPrefixPattern(nodeIdentityPath(db, nodeId))}}};
}

// Sorting by tree_path first keeps the operations of each branch together.
OperationsQuery allOperations() {
    return {kOperationColumns + QStringLiteral(" ORDER BY tree_path, operation, id"), {}};
}

// The typed text becomes a pattern through store::asTypedPattern and is matched against Code
// without regard to letter case.
OperationsQuery operationsByCode(store::Database& db, const QString& text) {
    return {kOperationColumns + QStringLiteral(" WHERE ") +
                db.dialect().caseInsensitiveLike(QStringLiteral("Code"), QStringLiteral(":c")) +
                QStringLiteral(" ORDER BY Code, id"),
            {{QStringLiteral("c"), store::asTypedPattern(text)}}};
}

} // namespace orders
