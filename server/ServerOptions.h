#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace molvena::server {

// PostgreSQL session limits, in milliseconds.
struct DatabaseTimeouts {
    int lockMilliseconds = 1'000;
    int statementMilliseconds = 5'000;
    int idleInTransactionMilliseconds = 10'000;
};

// How the outbox retries: the waits between tries (the last repeats), how long a mail is tried at
// all, how long a claim by one instance keeps the others off the mail (an instance that dies while
// sending loses it after this), and how often each instance looks for due mail.
struct OutboxSchedule {
    QList<int> retrySeconds{30, 60, 120, 300, 600, 1800, 3600};
    int giveUpSeconds = 24 * 3600;
    int claimSeconds = 120;
    int pollMilliseconds = 1000;
    int keepDays = 7; // sent and failed mails are deleted after this
};

// How one server instance runs: where it listens, where it keeps its data, and what it puts into
// the DNS profiles it hands out. main() fills it from the command line; tests fill it directly.
struct ServerOptions {
    QHostAddress listenAddress = QHostAddress::LocalHost;
    quint16 port = 0;    // 0: the system picks a free port
    QString dataFolder;  // the SQLite file, the outbox and the recovery key live here
    QString databaseUrl; // empty: SQLite in dataFolder; else postgresql://user:password@host:port/name
    QString resolverHost = QStringLiteral("dns.molvena.dk");
    QString resolverConfigFile;        // the Unbound include file written from the blocklist; empty: none
    QStringList resolverReloadCommand; // run after writing it, e.g. unbound-control -c <conf> reload
    QString importBlocklistFile;       // import this list, write the resolver configuration, and exit
    QString secretFile;                // key for the recovery-code hashes; empty: dataFolder/recovery.key
    QString mailRelayHost;             // SMTP relay for e-mail; empty: .eml files in dataFolder/outbox
    quint16 mailRelayPort = 25;
    QString timeZone = QStringLiteral("Europe/Copenhagen"); // how times are shown to Danish users
    bool logRequests = false; // one line per request on standard error (method, path, status)
    // Behind nginx on this machine: the client's address is the X-Real-IP header of a request from a
    // loopback peer. Off, the header is ignored (a client could name any address in it).
    bool behindProxy = false;
    // Front ends on other machines (a private network) whose X-Real-IP is believed too.
    QList<QHostAddress> trustedProxies;
    // Where users reach the API (links in e-mails); empty: the address the server listens on.
    QString publicUrl;
    int requestTimeoutMilliseconds = 10'000; // a request must arrive whole within this
    int idleTimeoutMilliseconds = 30'000;    // an idle keep-alive connection is closed after this
    int maximumConnections = 512;
    DatabaseTimeouts databaseTimeouts;
    OutboxSchedule outbox;
    // Prometheus metrics and the health check on a listener of their own (never proxied); port 0
    // with an empty address: none.
    QHostAddress metricsAddress;
    quint16 metricsPort = 0;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };

    // Reads the command line of molvena-server. On a usage error, returns nothing and sets `error`.
    static std::optional<ServerOptions> fromArguments(const QStringList& arguments, QString& error);
};

} // namespace molvena::server
