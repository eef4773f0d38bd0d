#include "ServerOptions.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <memory>

namespace molvena::server {

namespace {

bool isHostName(const QString& host) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(?=.{1,253}$)([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)(\\.[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)*$"));
    return pattern.match(host).hasMatch();
}

} // namespace

std::optional<ServerOptions> ServerOptions::fromArguments(const QStringList& arguments, QString& error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Molvena reference backend."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port, 0 for any free port."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on."),
                                    QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Data folder (database, outbox, key)."),
                                  QStringLiteral("folder"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("PostgreSQL connection string instead of SQLite, "
                                                     "postgresql://user:password@host:port/name."),
                                      QStringLiteral("connection"));
    const QCommandLineOption resolver(QStringLiteral("resolver-host"),
                                      QStringLiteral("Host name of the protective DNS resolver."),
                                      QStringLiteral("host"), QStringLiteral("dns.molvena.dk"));
    const QCommandLineOption resolverConfig(
        QStringLiteral("resolver-config"),
        QStringLiteral("Unbound include file to write from the blocklist (at start and after an import)."),
        QStringLiteral("file"));
    const QCommandLineOption resolverReload(
        QStringLiteral("resolver-reload"),
        QStringLiteral("Command that makes the resolver load that file, "
                       "e.g. \"unbound-control -c unbound.conf reload\"."),
        QStringLiteral("command"));
    const QCommandLineOption importBlocklist(
        QStringLiteral("import-blocklist"),
        QStringLiteral("Import a blocklist (domains, hosts file or ||domain^ rules), report, and exit."),
        QStringLiteral("file"));
    const QCommandLineOption secret(
        QStringLiteral("secret-file"),
        QStringLiteral("Key file for recovery-code hashes (shared by all instances)."),
        QStringLiteral("file"));
    const QCommandLineOption relay(
        QStringLiteral("smtp-relay"),
        QStringLiteral("SMTP relay that takes the e-mails, host:port (several instances: all the same "
                       "relay); without it they are .eml files in <data>/outbox."),
        QStringLiteral("host:port"));
    const QCommandLineOption zone(QStringLiteral("time-zone"), QStringLiteral("Time zone of shown times."),
                                  QStringLiteral("zone"), QStringLiteral("Europe/Copenhagen"));
    const QCommandLineOption log(QStringLiteral("log-requests"),
                                 QStringLiteral("Print method, path and status of every request."));
    const QCommandLineOption proxy(QStringLiteral("behind-proxy"),
                                   QStringLiteral("Take the client address from X-Real-IP of loopback peers "
                                                  "(nginx in front)."));
    const QCommandLineOption trustedProxy(
        QStringLiteral("trusted-proxy"),
        QStringLiteral("Address of a front end on another machine whose X-Real-IP is believed "
                       "(repeat for each)."),
        QStringLiteral("address"));
    const QCommandLineOption publicUrl(QStringLiteral("public-url"),
                                       QStringLiteral("API base URL users reach, for links in e-mails."),
                                       QStringLiteral("url"));
    const QCommandLineOption connections(QStringLiteral("max-connections"),
                                         QStringLiteral("Open connections at most."), QStringLiteral("count"),
                                         QStringLiteral("512"));
    const QCommandLineOption mailRetry(
        QStringLiteral("mail-retry"),
        QStringLiteral("Seconds between tries of a mail the relay did not take, comma-separated; the "
                       "last repeats."),
        QStringLiteral("seconds"), QStringLiteral("30,60,120,300,600,1800,3600"));
    const QCommandLineOption mailGiveUp(QStringLiteral("mail-give-up"),
                                        QStringLiteral("Seconds after which an undelivered mail is failed."),
                                        QStringLiteral("seconds"), QStringLiteral("86400"));
    const QCommandLineOption mailClaim(
        QStringLiteral("mail-claim"),
        QStringLiteral("Seconds a mail stays with the instance sending it before others may take it."),
        QStringLiteral("seconds"), QStringLiteral("120"));
    const QCommandLineOption metrics(
        QStringLiteral("metrics"),
        QStringLiteral("Serve /metrics (Prometheus) and /health on this address:port; keep it off the "
                       "front end."),
        QStringLiteral("address:port"));
    const QCommandLineOption timeouts(
        QStringLiteral("database-timeouts"),
        QStringLiteral("PostgreSQL lock, statement and idle-in-transaction time-outs in milliseconds."),
        QStringLiteral("lock,statement,idle"), QStringLiteral("1000,5000,10000"));
    const QCommandLineOption clockOffset(
        QStringLiteral("clock-offset-file"),
        QStringLiteral("For tests of a deployment only: whole seconds in this file are added to the "
                       "clock (read again whenever the file changes)."),
        QStringLiteral("file"));
    parser.addOptions({port,           listen,          data,      database,    resolver,  resolverConfig,
                       resolverReload, importBlocklist, secret,    relay,       zone,      log,
                       proxy,          trustedProxy,    publicUrl, connections, mailRetry, mailGiveUp,
                       mailClaim,      metrics,         timeouts,  clockOffset});
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        error = parser.helpText();
        return std::nullopt;
    }

    ServerOptions options;
    bool portOk = false;
    const uint portValue = parser.value(port).toUInt(&portOk);
    if (!portOk || portValue > 65535) {
        error = QStringLiteral("--port must be a number from 0 to 65535");
        return std::nullopt;
    }
    options.port = static_cast<quint16>(portValue);
    if (!options.listenAddress.setAddress(parser.value(listen))) {
        error = QStringLiteral("--listen must be an IP address");
        return std::nullopt;
    }
    options.dataFolder = parser.value(data);
    if (options.dataFolder.isEmpty()) {
        error = QStringLiteral("--data <folder> is required");
        return std::nullopt;
    }
    options.databaseUrl = parser.value(database);
    options.resolverHost = parser.value(resolver).trimmed().toLower();
    if (!isHostName(options.resolverHost)) {
        error = QStringLiteral("--resolver-host must be a host name");
        return std::nullopt;
    }
    options.resolverConfigFile = parser.value(resolverConfig);
    options.resolverReloadCommand = QProcess::splitCommand(parser.value(resolverReload));
    options.importBlocklistFile = parser.value(importBlocklist);
    options.secretFile = parser.value(secret);
    if (parser.isSet(relay)) {
        const QUrl relayUrl(QStringLiteral("smtp://") + parser.value(relay));
        if (!relayUrl.isValid() || relayUrl.host().isEmpty() || relayUrl.port() <= 0 ||
            !relayUrl.path().isEmpty()) {
            error = QStringLiteral("--smtp-relay must be host:port");
            return std::nullopt;
        }
        options.mailRelayHost = relayUrl.host();
        options.mailRelayPort = static_cast<quint16>(relayUrl.port());
    }
    options.timeZone = parser.value(zone);
    options.logRequests = parser.isSet(log);
    options.behindProxy = parser.isSet(proxy);
    for (const QString& address : parser.values(trustedProxy)) {
        const QHostAddress parsed(address);
        if (parsed.isNull()) {
            error = QStringLiteral("--trusted-proxy must be an IP address");
            return std::nullopt;
        }
        options.trustedProxies.append(parsed);
    }
    options.publicUrl = parser.value(publicUrl);
    bool connectionsOk = false;
    options.maximumConnections = parser.value(connections).toInt(&connectionsOk);
    if (!connectionsOk || options.maximumConnections < 1) {
        error = QStringLiteral("--max-connections must be a positive number");
        return std::nullopt;
    }
    const auto numbers = [](const QString& text) {
        QList<int> values;
        for (const QString& part : text.split(QLatin1Char(','))) {
            bool ok = false;
            const int value = part.trimmed().toInt(&ok);
            if (!ok || value < 1) {
                return QList<int>();
            }
            values.append(value);
        }
        return values;
    };
    options.outbox.retrySeconds = numbers(parser.value(mailRetry));
    const QList<int> giveUp = numbers(parser.value(mailGiveUp));
    const QList<int> claim = numbers(parser.value(mailClaim));
    if (options.outbox.retrySeconds.isEmpty() || giveUp.size() != 1 || claim.size() != 1) {
        error = QStringLiteral("--mail-retry, --mail-give-up and --mail-claim take positive seconds");
        return std::nullopt;
    }
    options.outbox.giveUpSeconds = giveUp.first();
    options.outbox.claimSeconds = claim.first();
    const QList<int> limits = numbers(parser.value(timeouts));
    if (limits.size() != 3) {
        error = QStringLiteral("--database-timeouts takes three positive numbers of milliseconds");
        return std::nullopt;
    }
    options.databaseTimeouts = {limits[0], limits[1], limits[2]};
    if (parser.isSet(clockOffset)) {
        // A browser test expires a week-old link without waiting a week; the file is looked at on
        // every reading of the clock, so only a test deployment pays for it.
        struct Offset {
            QString file;
            QDateTime modified;
            qint64 seconds = 0;
        };
        auto offset = std::make_shared<Offset>(Offset{parser.value(clockOffset), {}, 0});
        options.clock = [offset] {
            const QDateTime modified = QFileInfo(offset->file).lastModified();
            if (modified != offset->modified) {
                QFile file(offset->file);
                offset->seconds = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
                offset->modified = modified;
            }
            return QDateTime::currentDateTimeUtc().addSecs(offset->seconds);
        };
    }
    if (parser.isSet(metrics)) {
        const QString value = parser.value(metrics);
        const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
        bool portOk = false;
        const uint metricsPort = value.mid(colon + 1).toUInt(&portOk);
        if (colon < 0 ||
            !options.metricsAddress.setAddress(
                value.left(colon).remove(QLatin1Char('[')).remove(QLatin1Char(']'))) ||
            !portOk || metricsPort > 65535) {
            error = QStringLiteral("--metrics must be address:port");
            return std::nullopt;
        }
        options.metricsPort = quint16(metricsPort);
    }
    return options;
}

} // namespace molvena::server
