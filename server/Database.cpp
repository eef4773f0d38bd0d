#include "Database.h"

#include "ServerOptions.h"
#include "StartupError.h"

#include <QDir>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

namespace molvena::server {

namespace {

// Generated keys are the only difference between the two dialects.
const char* const schema[] = {
    "CREATE TABLE IF NOT EXISTS players ("
    " id %ID%,"
    " name TEXT NOT NULL,"
    " email TEXT NOT NULL,"
    " email_key TEXT NOT NULL,"
    " master_pin TEXT NOT NULL,"
    " pairing_code TEXT NOT NULL UNIQUE,"
    " support_contacts TEXT NOT NULL DEFAULT '',"
    " push_token TEXT NOT NULL DEFAULT '',"
    " country TEXT NOT NULL DEFAULT '',"
    " monthly_spend_dkk BIGINT,"
    " last_gambling_date BIGINT,"
    " gambling_location_type TEXT,"
    " gambling_game_types TEXT,"
    " created_at BIGINT NOT NULL,"
    " updated_at BIGINT NOT NULL)",
    // An address makes one player account: recovery by e-mail must find exactly that one.
    "CREATE UNIQUE INDEX IF NOT EXISTS players_email_unique ON players (email_key)",

    "CREATE TABLE IF NOT EXISTS devices ("
    " id %ID%,"
    " player_id BIGINT NOT NULL REFERENCES players (id) ON DELETE CASCADE,"
    " device_token TEXT NOT NULL UNIQUE,"
    " device_name TEXT NOT NULL DEFAULT '',"
    " platform TEXT NOT NULL DEFAULT 'macos',"
    " created_at BIGINT NOT NULL,"
    " last_seen_at BIGINT)",
    "CREATE INDEX IF NOT EXISTS devices_player ON devices (player_id)",

    "CREATE TABLE IF NOT EXISTS relatives ("
    " id %ID%,"
    " player_id BIGINT NOT NULL REFERENCES players (id) ON DELETE CASCADE,"
    " email TEXT NOT NULL,"
    " email_key TEXT NOT NULL,"
    " platform TEXT NOT NULL,"
    " country TEXT NOT NULL,"
    " pairing_token TEXT NOT NULL UNIQUE,"
    " created_at BIGINT NOT NULL,"
    " UNIQUE (player_id, email_key))",
    "CREATE INDEX IF NOT EXISTS relatives_email_key ON relatives (email_key)",

    "CREATE TABLE IF NOT EXISTS device_reports ("
    " id %ID%,"
    " player_id BIGINT NOT NULL REFERENCES players (id) ON DELETE CASCADE,"
    " device_token TEXT NOT NULL,"
    " active INTEGER NOT NULL,"
    " filter_active INTEGER NOT NULL,"
    " launch_at_login INTEGER NOT NULL,"
    " dns_active INTEGER NOT NULL,"
    " vpn_active INTEGER NOT NULL,"
    " heartbeat INTEGER NOT NULL,"
    " source TEXT NOT NULL,"
    " platform TEXT NOT NULL,"
    " pairing_code TEXT,"
    " last_gambling_date BIGINT,"
    " reported_at BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS device_reports_player ON device_reports (player_id, id)",
    "CREATE INDEX IF NOT EXISTS device_reports_device ON device_reports (device_token, id)",
    "CREATE INDEX IF NOT EXISTS device_reports_age ON device_reports (device_token, reported_at)",

    // The latest report of each Mac, so that reading the shield never scans the history.
    "CREATE TABLE IF NOT EXISTS device_status ("
    " device_token TEXT PRIMARY KEY,"
    " player_id BIGINT NOT NULL REFERENCES players (id) ON DELETE CASCADE,"
    " active INTEGER NOT NULL,"
    " reported_at BIGINT NOT NULL,"
    " active_since BIGINT,"
    " silence_noted_at BIGINT)",
    "CREATE INDEX IF NOT EXISTS device_status_player ON device_status (player_id)",

    "CREATE TABLE IF NOT EXISTS events ("
    " id %ID%,"
    " player_id BIGINT NOT NULL REFERENCES players (id) ON DELETE CASCADE,"
    " type TEXT NOT NULL,"
    " title TEXT NOT NULL,"
    " subtitle TEXT,"
    " domain TEXT,"
    " reason TEXT,"
    " created_at BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS events_player ON events (player_id, id)",

    "CREATE TABLE IF NOT EXISTS blocked_sites ("
    " id %ID%,"
    " player_id BIGINT NOT NULL REFERENCES players (id) ON DELETE CASCADE,"
    " device_token TEXT NOT NULL,"
    " domain TEXT NOT NULL,"
    " blocked_at BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS blocked_sites_age ON blocked_sites (device_token, blocked_at)",

    "CREATE TABLE IF NOT EXISTS outbox ("
    " id %ID%,"
    " kind TEXT NOT NULL,"
    " recipient TEXT NOT NULL,"
    " subject TEXT NOT NULL,"
    " file_name TEXT NOT NULL,"
    " event_id BIGINT,"
    " created_at BIGINT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS recovery_codes ("
    " id %ID%,"
    " email_key TEXT NOT NULL,"
    " role TEXT NOT NULL,"
    " salt TEXT NOT NULL,"
    " code_hash TEXT NOT NULL,"
    " expires_at BIGINT NOT NULL,"
    " attempts INTEGER NOT NULL DEFAULT 0,"
    " used_at BIGINT,"
    " created_at BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS recovery_codes_email ON recovery_codes (email_key, role, id)",
    "CREATE INDEX IF NOT EXISTS recovery_codes_age ON recovery_codes (created_at)",

    // One row per limited thing (a PIN, an address, a code): the uses in its current window. A use
    // is taken by one upsert, so instances judging at the same moment never both see room.
    "CREATE TABLE IF NOT EXISTS attempt_counters ("
    " scope TEXT NOT NULL,"
    " subject TEXT NOT NULL,"
    " window_start BIGINT NOT NULL,"
    " used INTEGER NOT NULL,"
    " PRIMARY KEY (scope, subject))",
    "CREATE INDEX IF NOT EXISTS attempt_counters_age ON attempt_counters (window_start)",

    // Facts every instance must agree on, such as which key hashes the recovery codes.
    "CREATE TABLE IF NOT EXISTS settings ("
    " name TEXT PRIMARY KEY,"
    " value TEXT NOT NULL)",

    // The answer to each POST that named an Idempotency-Key, kept a day, so that a request sent again
    // (Qt resends one whose connection closed without a reply) is answered without running twice.
    "CREATE TABLE IF NOT EXISTS idempotency_keys ("
    " scope TEXT NOT NULL,"
    " path TEXT NOT NULL,"
    " idempotency_key TEXT NOT NULL,"
    " body_hash TEXT NOT NULL,"
    " status INTEGER NOT NULL,"
    " content_type TEXT NOT NULL,"
    " answer TEXT NOT NULL,"
    " created_at BIGINT NOT NULL,"
    " PRIMARY KEY (scope, path, idempotency_key))",
    "CREATE INDEX IF NOT EXISTS idempotency_keys_age ON idempotency_keys (created_at)",

    "CREATE TABLE IF NOT EXISTS blocklist ("
    " domain TEXT PRIMARY KEY,"
    " category TEXT NOT NULL,"
    " added_at BIGINT NOT NULL)",

    // The web overview's sign-in links (one per mail, used once; its age counts from the hand-over
    // of the mail named) and sessions. Only hashes of the secrets are kept, and both go with the
    // relative.
    "CREATE TABLE IF NOT EXISTS web_sign_in_tokens ("
    " token_hash TEXT PRIMARY KEY,"
    " relative_id BIGINT NOT NULL REFERENCES relatives (id) ON DELETE CASCADE,"
    " mail_file TEXT NOT NULL,"
    " created_at BIGINT NOT NULL,"
    " used_at BIGINT)",
    "CREATE INDEX IF NOT EXISTS web_sign_in_tokens_relative ON web_sign_in_tokens (relative_id)",
    "CREATE INDEX IF NOT EXISTS web_sign_in_tokens_age ON web_sign_in_tokens (created_at)",
    "CREATE INDEX IF NOT EXISTS outbox_file ON outbox (file_name)",
    "CREATE TABLE IF NOT EXISTS web_sessions ("
    " id_hash TEXT PRIMARY KEY,"
    " relative_id BIGINT NOT NULL REFERENCES relatives (id) ON DELETE CASCADE,"
    " created_at BIGINT NOT NULL,"
    " expires_at BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS web_sessions_relative ON web_sessions (relative_id)",
    "CREATE INDEX IF NOT EXISTS web_sessions_age ON web_sessions (expires_at)",
};

// Columns added after the first release; older data folders get them at start.
const char* const addedColumns[][3] = {
    {"relatives", "confirm_token", "TEXT"},
    {"relatives", "confirmed_at", "BIGINT"},
    {"recovery_codes", "source", "TEXT NOT NULL DEFAULT ''"},
    // The browsers a Mac found resolving names themselves, comma-separated; NULL for none.
    {"device_reports", "browser_dns_bypass", "TEXT"},
    {"device_status", "browser_dns_bypass", "TEXT"},
    // The durable outbox: rows from before it were handed over in memory, so they count as sent.
    {"outbox", "state", "TEXT NOT NULL DEFAULT 'sent'"},
    {"outbox", "attempts", "INTEGER NOT NULL DEFAULT 0"},
    {"outbox", "next_attempt_at", "BIGINT"},
    {"outbox", "sent_at", "BIGINT"},
    {"outbox", "last_error", "TEXT"},
    {"outbox", "sealed_message", "TEXT"},
    // When the relative turned alert mails off (from the mail's unsubscribe link or the web
    // overview); NULL while they come.
    {"relatives", "alerts_off_at", "BIGINT"},
};

// The abuse guards' tables and columns, kept together: token buckets of the limits, a player's
// confirmation of the e-mail address, and a relative's re-link waiting for that relative's consent.
const char* const guardSchema[] = {
    "CREATE TABLE IF NOT EXISTS rate_buckets ("
    " scope TEXT NOT NULL,"
    " subject TEXT NOT NULL,"
    " full_at BIGINT NOT NULL,"
    " PRIMARY KEY (scope, subject))",
    "CREATE INDEX IF NOT EXISTS rate_buckets_age ON rate_buckets (full_at)",
};
const char* const guardColumns[][3] = {
    {"players", "email_confirmed_at", "BIGINT"},
    {"players", "confirm_token", "TEXT"},
    {"relatives", "pending_token", "TEXT"},
};
const char* const guardIndexes[] = {
    "CREATE UNIQUE INDEX IF NOT EXISTS players_confirm_token ON players (confirm_token)",
    "CREATE INDEX IF NOT EXISTS relatives_pending_token ON relatives (pending_token)",
};

} // namespace

Database::Database(const ServerOptions& options)
    : m_timeouts(options.databaseTimeouts),
      m_connectionName(QStringLiteral("molvena-server-") +
                       QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    try {
        open(options);
        createSchema();
    } catch (const DatabaseError& failure) {
        throw StartupError(QString::fromUtf8(failure.what()));
    }
}

Database::~Database() {
    m_statements.clear(); // before the connection they were prepared on
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void Database::open(const ServerOptions& options) {
    if (options.databaseUrl.isEmpty()) {
        m_kind = Kind::sqlite;
        m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_database.setDatabaseName(QDir(options.dataFolder).filePath(QStringLiteral("molvena.sqlite")));
        m_database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        const QUrl url(options.databaseUrl);
        if (!url.isValid() ||
            (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres"))) {
            throw StartupError(
                QStringLiteral("--database must be postgresql://user:password@host:port/name"));
        }
        m_kind = Kind::postgresql;
        m_database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        m_database.setHostName(url.host());
        m_database.setPort(url.port(5432));
        m_database.setUserName(url.userName());
        m_database.setPassword(url.password());
        m_database.setDatabaseName(url.path().mid(1));
        QStringList connectOptions;
        // A database host that does not answer must not hold the reconnection for long.
        if (!QUrlQuery(url).hasQueryItem(QStringLiteral("connect_timeout"))) {
            connectOptions.append(QStringLiteral("connect_timeout=2"));
        }
        for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            connectOptions.append(key + QLatin1Char('=') + value);
        }
        m_database.setConnectOptions(connectOptions.join(QLatin1Char(';')));
    }
    if (!m_database.isValid()) {
        throw StartupError(QStringLiteral("the Qt SQL driver for this database is not installed"));
    }
    if (!m_database.open()) {
        throw StartupError(QStringLiteral("cannot open the database %1: %2")
                               .arg(m_database.databaseName(), m_database.lastError().text()));
    }
    configureSession();
}

void Database::configureSession() {
    if (m_kind == Kind::postgresql) {
        // "already exists, skipping" at every start is not worth a line on standard error.
        execute(QStringLiteral("SET client_min_messages TO WARNING"));
        // The same promise as SQLite's NORMAL below: a commit is not flushed before the reply, so a
        // power cut may lose the last fraction of a second, never consistency. Heartbeats repeat
        // every few minutes; waiting for the disk on each would cost most of the throughput.
        execute(QStringLiteral("SET synchronous_commit TO off"));
        // Every wait has an end: a row another instance holds (that instance may be frozen), a
        // statement that runs away, and a transaction left open by a client that stopped. Past
        // them the request fails fast (503) instead of stalling this instance's one thread.
        execute(QStringLiteral("SET lock_timeout TO %1").arg(m_timeouts.lockMilliseconds));
        execute(QStringLiteral("SET statement_timeout TO %1").arg(m_timeouts.statementMilliseconds));
        execute(QStringLiteral("SET idle_in_transaction_session_timeout TO %1")
                    .arg(m_timeouts.idleInTransactionMilliseconds));
    } else {
        // WAL lets report readers run beside the writer; NORMAL is durable across a crash of this
        // process (only a power cut can lose the last moments), which suits heartbeats.
        execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
        execute(QStringLiteral("PRAGMA foreign_keys=ON"));
    }
}

bool Database::reconnectIfLost() {
    if (m_kind != Kind::postgresql || m_transactionDepth > 0) {
        return false;
    }
    // While the database is away, one try a second: each may wait for the connect time-out.
    if (m_lost && m_lastReconnect.isValid() && m_lastReconnect.elapsed() < 1000) {
        return false;
    }
    // The driver marks itself closed when it sees the connection gone; else a probe tells.
    if (m_database.isOpen() && !m_lost) {
        QSqlQuery probe(m_database);
        if (probe.exec(QStringLiteral("SELECT 1"))) {
            return false;
        }
    }
    // Prepared statements belong to the lost session. The old driver goes first, so they are not
    // deallocated one by one over a connection that is gone.
    const QString host = m_database.hostName();
    const int port = m_database.port();
    const QString user = m_database.userName();
    const QString password = m_database.password();
    const QString name = m_database.databaseName();
    const QString connectOptions = m_database.connectOptions();
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_statements.clear();
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    m_database.setHostName(host);
    m_database.setPort(port);
    m_database.setUserName(user);
    m_database.setPassword(password);
    m_database.setDatabaseName(name);
    m_database.setConnectOptions(connectOptions);
    m_lost = true;
    m_lastReconnect.start();
    if (!m_database.open()) {
        return false;
    }
    m_lost = false;
    try {
        configureSession();
    } catch (const DatabaseError&) {
        m_lost = true;
        return false;
    }
    return true;
}

void Database::createSchema() {
    const QString idType = m_kind == Kind::sqlite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                                                  : QStringLiteral("BIGSERIAL PRIMARY KEY");
    Transaction transaction(*this);
    if (m_kind == Kind::postgresql) {
        // Instances starting together on an empty database would otherwise create the same tables
        // at once and collide in the catalog; the lock lets one create and the others find them.
        execute(QStringLiteral("SELECT pg_advisory_xact_lock(7202611834)"));
    }
    for (const char* statement : schema) {
        execute(QString::fromUtf8(statement).replace(QLatin1String("%ID%"), idType));
    }
    for (const char* statement : guardSchema) {
        execute(QString::fromUtf8(statement));
    }
    for (const auto& [table, column, type] : addedColumns) {
        const QString sql =
            m_kind == Kind::sqlite
                ? QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('%1') WHERE name = ?")
                      .arg(QLatin1String(table))
                : QStringLiteral(
                      "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = current_schema() "
                      "AND table_name = '%1' AND column_name = ?")
                      .arg(QLatin1String(table));
        if (value(sql, {QString::fromLatin1(column)}).toInt() == 0) {
            execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                        .arg(QLatin1String(table), QLatin1String(column), QLatin1String(type)));
        }
    }
    for (const auto& [table, column, type] : guardColumns) {
        addColumnIfMissing(QLatin1String(table), QLatin1String(column), QLatin1String(type));
    }
    for (const char* statement : guardIndexes) {
        execute(QString::fromUtf8(statement));
    }
    execute(QStringLiteral(
        "CREATE UNIQUE INDEX IF NOT EXISTS relatives_confirm_token ON relatives (confirm_token)"));
    execute(QStringLiteral("CREATE INDEX IF NOT EXISTS outbox_due ON outbox (state, next_attempt_at)"));
    transaction.commit();
}

void Database::addColumnIfMissing(QLatin1String table, QLatin1String column, QLatin1String type) {
    const QString sql =
        m_kind == Kind::sqlite
            ? QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('%1') WHERE name = ?").arg(table)
            : QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                             "current_schema() AND table_name = '%1' AND column_name = ?")
                  .arg(table);
    if (value(sql, {QString(column)}).toInt() == 0) {
        execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, type));
    }
}

void Database::fail(const char* what, const QSqlError& error, const QString& sql) {
    // 23505 unique violation, 40001 serialization failure, 40P01 deadlock; SQLite's 19 is a
    // constraint (with one writer at a time, only a unique key another instance took first).
    static const QStringList conflicts{QStringLiteral("23505"), QStringLiteral("40001"),
                                       QStringLiteral("40P01"), QStringLiteral("19"),
                                       QStringLiteral("2067"),  QStringLiteral("1555")};
    // Time-outs (55P03 lock, 57014 statement, 25P03 idle in transaction), a server shutting down or
    // starting (57P0x), a broken connection (08xxx, or the driver's own), SQLite's "busy" (5).
    static const QStringList waits{QStringLiteral("55P03"), QStringLiteral("57014"), QStringLiteral("25P03"),
                                   QStringLiteral("5")};
    const QString code = error.nativeErrorCode();
    if (m_transactionDepth > 0) {
        m_transactionFailed = true;
    }
    const bool lost = error.type() == QSqlError::ConnectionError || code.startsWith(QLatin1String("08")) ||
                      code.startsWith(QLatin1String("57P")) ||
                      (m_kind == Kind::postgresql && code.isEmpty() && !waits.contains(code));
    if (lost && m_kind == Kind::postgresql) {
        m_lost = true;
    }
    throw DatabaseError((QLatin1String(what) + error.text() + QStringLiteral(" in ") + sql).toStdString(),
                        conflicts.contains(code)       ? DatabaseError::Kind::conflict
                        : lost || waits.contains(code) ? DatabaseError::Kind::unavailable
                                                       : DatabaseError::Kind::failure);
}

void Database::throwIfLost() const {
    if (m_lost) {
        throw DatabaseError("the database connection is lost", DatabaseError::Kind::unavailable);
    }
}

void Database::execute(const QString& sql) {
    throwIfLost();
    QSqlQuery query(m_database);
    ++m_roundTrips;
    if (!query.exec(sql)) {
        fail("statement failed: ", query.lastError(), sql);
    }
}

QSqlQuery Database::prepared(const QString& sql) {
    if (m_kind == Kind::postgresql) {
        if (const auto found = m_statements.constFind(sql); found != m_statements.constEnd()) {
            // The copy shares the prepared statement with the cache, which is the point of it.
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            return *found;
            QT_WARNING_POP
        }
    }
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    ++m_roundTrips;
    if (!query.prepare(sql)) {
        fail("prepare failed: ", query.lastError(), sql);
    }
    // SQLite prepares in-process for nothing, and a statement kept open there would hold a read
    // snapshot between requests; so only PostgreSQL keeps them.
    if (m_kind == Kind::postgresql) {
        m_statements.insert(sql, query);
    }
    return query;
}

QSqlQuery Database::run(const QString& sql, std::initializer_list<QVariant> values) {
    throwIfLost();
    QSqlQuery query = prepared(sql);
    int position = 0;
    for (const QVariant& value : values) {
        // An empty text is a value, not NULL; only an explicitly null variant binds NULL.
        const bool emptyText =
            value.metaType().id() == QMetaType::QString && !value.isNull() && value.toString().isNull();
        query.bindValue(position++, emptyText ? QVariant(QStringLiteral("")) : value);
    }
    ++m_roundTrips;
    if (!query.exec()) {
        fail("statement failed: ", query.lastError(), sql);
    }
    return query;
}

qint64 Database::insert(const QString& sql, std::initializer_list<QVariant> values) {
    QSqlQuery query = run(sql + QStringLiteral(" RETURNING id"), values);
    if (!query.next()) {
        throw DatabaseError(("no generated id for " + sql).toStdString());
    }
    const qint64 id = query.value(0).toLongLong();
    query.finish();
    return id;
}

QVariant Database::value(const QString& sql, std::initializer_list<QVariant> values) {
    QSqlQuery query = run(sql, values);
    const QVariant result = query.next() ? query.value(0) : QVariant();
    query.finish();
    return result;
}

Database::Transaction::Transaction(Database& database) : m_database(database) {
    if (m_database.m_transactionDepth++ > 0) {
        return;
    }
    if (m_database.m_lost) {
        --m_database.m_transactionDepth;
        m_database.throwIfLost();
    }
    m_outermost = true;
    m_database.m_transactionFailed = false;
    ++m_database.m_roundTrips;
    // SQLite: take the write lock at the start. A transaction that reads first and writes later
    // cannot wait for another instance's writer and would fail at once with "database is locked".
    if (m_database.m_kind == Kind::sqlite) {
        QSqlQuery begin(m_database.m_database);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            --m_database.m_transactionDepth;
            throw DatabaseError(("cannot begin a transaction: " + begin.lastError().text()).toStdString());
        }
        return;
    }
    if (!m_database.m_database.transaction()) {
        --m_database.m_transactionDepth;
        m_database.m_lost = true; // BEGIN fails only without a connection
        throw DatabaseError(
            ("cannot begin a transaction: " + m_database.m_database.lastError().text()).toStdString(),
            DatabaseError::Kind::unavailable);
    }
}

Database::Transaction::~Transaction() {
    --m_database.m_transactionDepth;
    if (!m_done) {
        // An inner group that did not finish spoils the outer one too.
        m_database.m_transactionFailed = true;
        if (m_outermost) {
            ++m_database.m_roundTrips;
            m_database.m_database.rollback();
        }
    }
}

void Database::Transaction::commit() {
    if (!m_outermost) {
        m_done = true;
        return;
    }
    if (m_database.m_transactionFailed) {
        throw DatabaseError("commit of a transaction a failed statement spoilt");
    }
    ++m_database.m_roundTrips;
    if (!m_database.m_database.commit()) {
        const QSqlError error = m_database.m_database.lastError();
        m_database.fail("commit failed: ", error, QStringLiteral("COMMIT"));
    }
    m_done = true;
}

} // namespace molvena::server
