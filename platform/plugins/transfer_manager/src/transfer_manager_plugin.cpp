/*
 * Downloads files over http(s) for callers of a method channel and keeps a record of each task in
 * an SQLite table, so that interrupted downloads can go on in the next run. An accepted task is
 * stored, then begin sends the request, the reply's signals fill a hidden part file, and
 * onFinished renames it to a free name in the target directory. m_transfers holds just the live
 * downloads, while the table also keeps the ended ones. Endings other than a cancel go through
 * finish, which drops the live entry and reports the last status.
 */
#include "dorvo/plugins/transfer_manager_plugin.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <QtDebug>

namespace dorvo::plugins {

namespace {

// These texts go over the channel and into the status column, so changing one orphans records
// already stored. The query in handle also spells out 'complete' by itself.
constexpr std::pair<TransferStatus, const char *> kStatusNames[] = {
    {TransferStatus::Enqueued, "enqueued"}, {TransferStatus::Running, "running"},
    {TransferStatus::Complete, "complete"}, {TransferStatus::NotFound, "notFound"},
    {TransferStatus::Failed, "failed"},     {TransferStatus::Canceled, "canceled"},
    {TransferStatus::WaitingToRetry, "waitingToRetry"}, {TransferStatus::Paused, "paused"},
};

const QString *textOf(const engine::EncodableMap &map, const char *key)
{
    const engine::EncodableValue *value = map.find(key);
    return value ? value->getIf<QString>() : nullptr;
}

// Task ids name part files: letters, digits, '-' and '_' only.
bool isSafeTaskId(const QString &id)
{
    // The part file adds six characters (a dot in front and ".part" behind), so the longest id
    // gives a name of 106.
    if (id.isEmpty() || id.size() > 100)
        return false;
    for (const QChar c : id) {
        // isLetterOrNumber also accepts letters such as 'é'; the bound of 128 keeps the id to
        // ASCII.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

bool isWebUrl(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// "name.ext", "name (1).ext", "name (2).ext", ... : the first that does not exist yet.
QString freeFilePath(const QString &directory, const QString &filename)
{
    const QDir dir(directory);
    if (!QFileInfo::exists(dir.filePath(filename)))
        return dir.filePath(filename);
    // Just the last dot splits the name: "a.tar.gz" becomes "a.tar (1).gz". With no dot, or a dot
    // only at the start, the number goes at the end, as in "README (1)".
    const int dot = filename.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? filename.left(dot) : filename;
    const QString suffix = dot > 0 ? filename.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString candidate = dir.filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

}  // namespace

QString transferStatusName(TransferStatus status)
{
    for (const auto &[value, name] : kStatusNames) {
        if (value == status)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<TransferStatus> transferStatusFromName(const QString &name)
{
    for (const auto &[value, text] : kStatusNames) {
        if (name == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

bool isFinalTransferStatus(TransferStatus status)
{
    return status == TransferStatus::Complete || status == TransferStatus::NotFound ||
           status == TransferStatus::Failed || status == TransferStatus::Canceled;
}

// Writes the same keys that fromMap reads; start relies on this when it turns stored records back
// into tasks.
engine::EncodableMap TransferTask::toMap() const
{
    return engine::EncodableMap{{"taskId", taskId},
                                {"url", url.toString(QUrl::FullyEncoded)},
                                {"filename", filename},
                                {"directory", directory},
                                {"baseDirectory", baseDirectory},
                                {"group", group},
                                {"updates", updates},
                                {"allowPause", allowPause}};
}

// Just the id, URL and file name are required, and the id must not be empty. Any other field that
// is missing or mistyped keeps the default of the struct, so an allowPause sent as text stays
// true.
std::optional<TransferTask> TransferTask::fromMap(const engine::EncodableValue &value)
{
    const auto *map = value.getIf<engine::EncodableMap>();
    if (!map)
        return std::nullopt;
    const QString *taskId = textOf(*map, "taskId");
    const QString *url = textOf(*map, "url");
    const QString *filename = textOf(*map, "filename");
    if (!taskId || taskId->isEmpty() || !url || !filename)
        return std::nullopt;
    TransferTask task;
    task.taskId = *taskId;
    // A malformed address gives an invalid QUrl here, not an empty result; enqueue then refuses it
    // through isWebUrl and answers false.
    task.url = QUrl(*url, QUrl::StrictMode);
    task.filename = *filename;
    if (const QString *directory = textOf(*map, "directory"))
        task.directory = *directory;
    if (const QString *base = textOf(*map, "baseDirectory"))
        task.baseDirectory = *base;
    if (const QString *group = textOf(*map, "group"))
        task.group = *group;
    if (const QString *updates = textOf(*map, "updates"))
        task.updates = *updates;
    if (const engine::EncodableValue *pause = map->find("allowPause"); pause && pause->getIf<bool>())
        task.allowPause = *pause->getIf<bool>();
    return task;
}

// "docs\..report.pdf " is cut after the backslash to "..report.pdf ", trimmed, and stripped of its
// dots to "report.pdf". A name such as "a/.." ends up empty, which enqueue refuses.
QString safeTransferFileName(const QString &name)
{
    QString base = name;
    // Both separators count whatever the platform; lastIndexOf gives -1 for a missing one, so the
    // larger result is the last separator present.
    const qsizetype cut = std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        base = base.mid(cut + 1);
    QString cleaned;
    for (const QChar c : base) {
        // Format characters include the marks that reverse text direction, which can make a name
        // display with a different extension than it has.
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            cleaned.append(c);
    }
    cleaned = cleaned.trimmed();
    while (cleaned.startsWith(QLatin1Char('.')))
        cleaned.remove(0, 1);
    return cleaned.trimmed();
}

void TransferManagerPlugin::registerWithRegistrar(engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<TransferManagerPlugin>(registrar->messenger(), defaultStorePath()));
}

QString TransferManagerPlugin::defaultStorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/dorvo/transfers.sqlite");
}

TransferManagerPlugin::TransferManagerPlugin(engine::BinaryMessenger *messenger, const QString &storePath)
    : m_messenger(messenger),
      m_storePath(storePath),
      m_connectionName(QStringLiteral("dorvo-transfers-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // Redirects are followed only to http(s) addresses (checked in `begin`).
    m_network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    engine::MethodChannel(messenger, QString::fromLatin1(kChannel))
        .setMethodCallHandler([this](const engine::MethodCall &call, const engine::MethodResult &result) {
            handle(call, result);
        });
    engine::EventChannel(messenger, QString::fromLatin1(kUpdatesChannel))
        .setStreamHandler(engine::StreamHandler{
            [this](const engine::EncodableValue &, engine::EventSink sink) -> std::optional<engine::StreamError> {
                // Updates sent while no one listens are not queued. A listener that comes later
                // has to ask allRecords for the present state.
                m_sink = std::move(sink);
                return std::nullopt;
            },
            [this](const engine::EncodableValue &) -> std::optional<engine::StreamError> {
                m_sink.reset();
                return std::nullopt;
            }});
}

TransferManagerPlugin::~TransferManagerPlugin()
{
    // The handlers capture `this`, so they are removed before anything they use is torn down.
    if (m_messenger) {
        engine::MethodChannel(m_messenger, QString::fromLatin1(kChannel)).setMethodCallHandler({});
        engine::EventChannel(m_messenger, QString::fromLatin1(kUpdatesChannel)).setStreamHandler(std::nullopt);
    }
    // The records keep their status: a task that was running resumes when the next run starts.
    for (auto &[id, transfer] : m_transfers)
        stopReply(transfer);
    m_transfers.clear();
    if (QSqlDatabase::contains(m_connectionName)) {
        // The `false` keeps database() from opening a closed connection. removeDatabase needs that
        // no query or database object still uses the connection, which is why the methods here
        // hold them just as locals.
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

void TransferManagerPlugin::handle(const engine::MethodCall &call, const engine::MethodResult &result)
{
    if (call.method == QLatin1String("start")) {
        start(result);
        return;
    }
    // Without a store file there is no record to read or delete: asking about tasks leaves the
    // SQL driver unloaded and the file uncreated until the first task is enqueued.
    if (call.method != QLatin1String("enqueue") && !hasStore()) {
        if (call.method == QLatin1String("allRecords"))
            result.success(engine::EncodableList{});
        else if (call.method == QLatin1String("cancel"))
            cancel(call.arguments, result);
        else if (call.method == QLatin1String("filePath"))
            result.success();
        else
            result.notImplemented();
        return;
    }
    // Calls that come before "start" find the store open; only "start" resumes earlier tasks.
    if (!openStore()) {
        result.error(QStringLiteral("store-failed"), QStringLiteral("could not open the task store ") + m_storePath);
        return;
    }
    if (call.method == QLatin1String("allRecords")) {
        result.success(allRecords());
    } else if (call.method == QLatin1String("enqueue")) {
        enqueue(call.arguments, result);
    } else if (call.method == QLatin1String("cancel")) {
        cancel(call.arguments, result);
    } else if (call.method == QLatin1String("filePath")) {
        const auto *map = call.arguments.getIf<engine::EncodableMap>();
        const QString *taskId = map ? textOf(*map, "taskId") : nullptr;
        if (!taskId) {
            result.error(QStringLiteral("invalid-arguments"), QStringLiteral("filePath needs a \"taskId\""));
            return;
        }
        QSqlQuery query(QSqlDatabase::database(m_connectionName));
        // The path is the one recorded at completion; whether the file is still there is not
        // checked. An unknown or unfinished task gets null, not an error.
        query.prepare(QStringLiteral("SELECT finalPath FROM tasks WHERE taskId = ? AND status = 'complete'"));
        query.addBindValue(*taskId);
        if (query.exec() && query.next() && !query.value(0).toString().isEmpty())
            result.success(query.value(0).toString());
        else
            result.success();
    } else {
        result.notImplemented();
    }
}

// A registered connection counts even when its file is gone, so the first test must come before
// the one on the disk.
bool TransferManagerPlugin::hasStore() const
{
    return QSqlDatabase::contains(m_connectionName) || QFileInfo::exists(m_storePath);
}

bool TransferManagerPlugin::openStore()
{
    if (QSqlDatabase::contains(m_connectionName))
        return QSqlDatabase::database(m_connectionName).isOpen();
    // SQLite creates a missing database file but not the directories above it.
    QDir().mkpath(QFileInfo(m_storePath).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_storePath);
    if (!db.open()) {
        qWarning().noquote() << "Could not open the transfer task store:" << db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    // An existing table is left as it is, so a column added here does not appear in stores made
    // earlier. The column is called grp because GROUP is an SQL keyword.
    return query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tasks ("
                                     "taskId TEXT PRIMARY KEY, url TEXT NOT NULL, filename TEXT NOT NULL, "
                                     "directory TEXT NOT NULL, baseDirectory TEXT NOT NULL, grp TEXT NOT NULL, "
                                     "updates TEXT NOT NULL, allowPause INTEGER NOT NULL, status TEXT NOT NULL, "
                                     "progress REAL NOT NULL, finalPath TEXT NOT NULL DEFAULT '')"));
}

// A repeated start answers true and resumes nothing again. A store that fails to open leaves
// m_started unset, so the caller can try once more.
void TransferManagerPlugin::start(const engine::MethodResult &result)
{
    if (m_started) {
        result.success(true);
        return;
    }
    // No store yet: no task of an earlier run can be waiting.
    if (!hasStore()) {
        m_started = true;
        result.success(true);
        return;
    }
    if (!openStore()) {
        result.error(QStringLiteral("store-failed"), QStringLiteral("could not open the task store ") + m_storePath);
        return;
    }
    m_started = true;
    // Tasks that were in flight when the last run stopped go on where they were.
    std::vector<TransferTask> pending;
    for (const engine::EncodableValue &record : allRecords()) {
        // The dereferences hold because allRecords builds each entry as a map with a text status
        // and a task; keep them in step.
        const auto &map = *record.getIf<engine::EncodableMap>();
        const auto status = transferStatusFromName(*textOf(map, "status"));
        if (status && (*status == TransferStatus::Running || *status == TransferStatus::Enqueued ||
                       *status == TransferStatus::WaitingToRetry)) {
            auto task = TransferTask::fromMap(*map.find("task"));
            // A task enqueued before start is already downloading and is also in the table.
            // Beginning it again would replace its live entry and put two replies on one part
            // file.
            if (task && m_transfers.count(task->taskId) == 0)  // not one enqueued before start
                pending.push_back(*task);
        }
    }
    // The answer goes out before the first status update of the resumed tasks.
    result.success(true);
    for (const TransferTask &task : pending)
        begin(task, true);
}

// A failed query gives the same empty list as an empty table. The value indexes below follow the
// column order of the SELECT, so change both together.
engine::EncodableList TransferManagerPlugin::allRecords()
{
    engine::EncodableList records;
    QSqlQuery query(QSqlDatabase::database(m_connectionName));
    if (!query.exec(QStringLiteral("SELECT taskId, url, filename, directory, baseDirectory, grp, updates, "
                                   "allowPause, status, progress FROM tasks ORDER BY rowid")))
        return records;
    while (query.next()) {
        TransferTask task;
        task.taskId = query.value(0).toString();
        task.url = QUrl(query.value(1).toString());
        task.filename = query.value(2).toString();
        task.directory = query.value(3).toString();
        task.baseDirectory = query.value(4).toString();
        task.group = query.value(5).toString();
        task.updates = query.value(6).toString();
        task.allowPause = query.value(7).toBool();
        records.push_back(engine::EncodableMap{{"task", task.toMap()},
                                               {"status", query.value(8).toString()},
                                               {"progress", query.value(9).toDouble()}});
    }
    return records;
}

// An unreadable task gets an error, while a readable one that breaks a rule gets `false`. The
// order matters: the record is stored before begin, because storeStatus only updates rows that
// exist, and the caller has its answer before the first update.
void TransferManagerPlugin::enqueue(const engine::EncodableValue &arguments, const engine::MethodResult &result)
{
    const auto *map = arguments.getIf<engine::EncodableMap>();
    std::optional<TransferTask> task = map && map->find("task") ? TransferTask::fromMap(*map->find("task")) : std::nullopt;
    if (!task) {
        result.error(QStringLiteral("invalid-arguments"), QStringLiteral("enqueue needs a \"task\""));
        return;
    }
    // Cleaned before the checks, so that the name tested, stored and later used on the disk is the
    // same one.
    task->filename = safeTransferFileName(task->filename);
    const bool rootBased = task->baseDirectory == QLatin1String("root");
    const bool baseKnown = rootBased || task->baseDirectory == QLatin1String("temporary");
    // A "root" task must name an absolute directory. A "temporary" one may not contain ".." at
    // all, which refuses "a/../b" but also a harmless "a..b".
    const bool directoryOk = rootBased ? QDir::isAbsolutePath(task->directory)
                                       : !task->directory.contains(QLatin1String(".."));
    if (!isSafeTaskId(task->taskId) || !isWebUrl(task->url) || task->filename.isEmpty() || !baseKnown || !directoryOk ||
        m_transfers.count(task->taskId) > 0) {
        result.success(false);
        return;
    }
    QSqlQuery exists(QSqlDatabase::database(m_connectionName));
    exists.prepare(QStringLiteral("SELECT 1 FROM tasks WHERE taskId = ?"));
    exists.addBindValue(task->taskId);
    // m_transfers knows just the live tasks, the table also the ended ones: an id stays in use
    // until cancel deletes its record.
    if (!exists.exec() || exists.next() || !storeTask(*task, TransferStatus::Enqueued)) {
        result.success(false);
        return;
    }
    result.success(true);
    sendStatus(*task, TransferStatus::Enqueued);
    begin(*task, false);
}

// Handles live and ended tasks. A live one is stopped, loses its part file and is reported as
// canceled; for any other just the record goes, with no update sent, and a completed file stays
// where it is. Entries that are not text are skipped, and unknown ids do no harm.
void TransferManagerPlugin::cancel(const engine::EncodableValue &arguments, const engine::MethodResult &result)
{
    const auto *map = arguments.getIf<engine::EncodableMap>();
    const engine::EncodableValue *ids = map ? map->find("taskIds") : nullptr;
    const auto *list = ids ? ids->getIf<engine::EncodableList>() : nullptr;
    if (!list) {
        result.error(QStringLiteral("invalid-arguments"), QStringLiteral("cancel needs \"taskIds\""));
        return;
    }
    for (const engine::EncodableValue &value : *list) {
        const QString *taskId = value.getIf<QString>();
        if (!taskId)
            continue;
        const auto it = m_transfers.find(*taskId);
        if (it != m_transfers.end()) {
            // Copied because the erase below destroys the entry, and the update still needs the
            // task.
            const TransferTask task = it->second.task;
            stopReply(it->second);
            if (it->second.file)
                it->second.file->remove();
            m_transfers.erase(it);
            sendStatus(task, TransferStatus::Canceled);
        }
        if (hasStore())
            deleteRecord(*taskId);
    }
    result.success(true);
}

void TransferManagerPlugin::begin(const TransferTask &task, bool resume)
{
    const QString directory = targetDirectory(task);
    if (!QDir().mkpath(directory)) {
        // finish looks the task up in m_transfers and does nothing without an entry; this one lets
        // the failure be stored and reported. It has no reply and no file, which stopReply
        // accepts.
        m_transfers[task.taskId].task = task;
        finish(task.taskId, TransferStatus::Failed);
        return;
    }
    Transfer &transfer = m_transfers[task.taskId];
    transfer.task = task;
    transfer.file = std::make_unique<QFile>(partPath(task));
    // The size of the part file is the resume point. If the file is gone, or the temporary
    // directory differs from the last run's, the offset is 0 and the download starts over.
    transfer.offset = resume && transfer.file->exists() ? transfer.file->size() : 0;
    if (!resume)
        transfer.file->remove();

    QNetworkRequest request(task.url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // With 4096 bytes on the disk the header reads "bytes=4096-". The server may ignore it;
    // onMetaData finds out from the status code.
    if (transfer.offset > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(transfer.offset) + "-");
    QNetworkReply *reply = m_network.get(request);
    transfer.reply = reply;
    const QString id = task.taskId;
    // Under the user-verified policy a redirect is followed only once redirectAllowed is emitted.
    // An abort makes the reply finish with an error, so the task ends as failed.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        if (isWebUrl(target))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    // The reply is the context object too, so these connections end with it. The id is captured
    // instead of the entry, which may be erased by then; each handler looks it up anew.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, id] { onMetaData(id); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, id] { onReadyRead(id); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [this, id](qint64 received, qint64 total) { onProgress(id, received, total); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, id] { onFinished(id); });
    // No progress is passed, so a resumed task keeps its stored fraction until the first new one.
    storeStatus(id, TransferStatus::Running);
    sendStatus(task, TransferStatus::Running);
}

// Opens the part file once a success status is known, and never for redirects or error answers.
// The signal may come several times, and onReadyRead calls this as well, so an open file ends it
// early; reopening could truncate data already written.
void TransferManagerPlugin::onMetaData(const QString &taskId)
{
    const auto it = m_transfers.find(taskId);
    if (it == m_transfers.end() || !it->second.reply)
        return;
    Transfer &transfer = it->second;
    const int code = transfer.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (code < 200 || code >= 300 || transfer.file->isOpen())
        return;
    // 206 continues the part file; any other success starts it afresh.
    if (code != 206)
        transfer.offset = 0;
    const QIODevice::OpenMode mode =
        transfer.offset > 0 ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!transfer.file->open(mode))
        transfer.reply->abort();
    else
        transfer.file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TransferManagerPlugin::onReadyRead(const QString &taskId)
{
    const auto it = m_transfers.find(taskId);
    if (it == m_transfers.end() || !it->second.reply)
        return;
    Transfer &transfer = it->second;
    if (!transfer.file->isOpen())
        onMetaData(taskId);
    if (!transfer.file->isOpen())
        return;  // an error page: its body is not the file
    const QByteArray data = transfer.reply->readAll();
    // A short write, as on a full disk, would leave a gap. Aborting a running reply makes it
    // finish with an error, and onFinished then drops the part file.
    if (transfer.file->write(data) != data.size())
        transfer.reply->abort();
}

void TransferManagerPlugin::onProgress(const QString &taskId, qint64 received, qint64 total)
{
    const auto it = m_transfers.find(taskId);
    if (it == m_transfers.end())
        return;
    Transfer &transfer = it->second;
    // The network counts just this request, so the resumed part is added on both sides: offset
    // 600, received 100 and total 400 give 700/1000 = 0.7. An unknown or zero total gives -1.
    const double progress =
        total > 0 ? double(transfer.offset + received) / double(transfer.offset + total) : -1.0;
    // Small steps are not worth a message each.
    if (progress >= 0 && transfer.lastProgress >= 0 && progress - transfer.lastProgress < 0.01 && progress < 1.0)
        return;
    if (progress == transfer.lastProgress)
        return;
    transfer.lastProgress = progress;
    // Each step that passes costs a database update as well as a message, so the threshold above
    // limits both.
    storeStatus(taskId, TransferStatus::Running, progress);
    sendProgress(taskId, progress);
}

void TransferManagerPlugin::onFinished(const QString &taskId)
{
    const auto it = m_transfers.find(taskId);
    if (it == m_transfers.end() || !it->second.reply)
        return;
    Transfer &transfer = it->second;
    QNetworkReply *reply = transfer.reply;
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && code >= 200 && code < 300) {
        // Takes what is still buffered, and for an empty body opens the file, so that a download
        // of zero bytes also leaves a file.
        onReadyRead(taskId);
        if (!transfer.file->isOpen() && !transfer.file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            finish(taskId, TransferStatus::Failed);
            return;
        }
        transfer.file->close();
        // The free name is looked up just now, not at the start, since files may have appeared
        // during the download. The part file lies in the same directory, so the rename does not
        // have to move data across file systems, and QFile::rename does not overwrite an existing
        // file.
        const QString finalPath = freeFilePath(targetDirectory(transfer.task), transfer.task.filename);
        if (!transfer.file->rename(finalPath)) {
            transfer.file->remove();
            finish(taskId, TransferStatus::Failed);
            return;
        }
        // The path is stored before the updates go out, so a listener that asks for filePath on
        // "complete" finds it.
        storeStatus(taskId, TransferStatus::Complete, 1.0, finalPath);
        sendProgress(taskId, 1.0);
        finish(taskId, TransferStatus::Complete);
        return;
    }
    if (transfer.file->isOpen())
        transfer.file->close();
    // A download that fails keeps no part file, so there is nothing to resume. Without any HTTP
    // answer the code is 0 and the status is failed; 404 and 410 mean not found.
    transfer.file->remove();
    finish(taskId, code == 404 || code == 410 ? TransferStatus::NotFound : TransferStatus::Failed);
}

// Ends a live task: the entry goes first, then the status is stored and sent, so the id is no
// longer live when listeners hear of it. An id with no entry is ignored, so a second call does
// nothing.
void TransferManagerPlugin::finish(const QString &taskId, TransferStatus status)
{
    const auto it = m_transfers.find(taskId);
    if (it == m_transfers.end())
        return;
    const TransferTask task = it->second.task;
    stopReply(it->second);
    m_transfers.erase(it);
    // onFinished has already stored Complete together with the path.
    if (status != TransferStatus::Complete)
        storeStatus(taskId, status);
    sendStatus(task, status);
}

// Leaves the part file on the disk; callers that want it gone remove it themselves. A transfer
// with no reply or no file is accepted.
void TransferManagerPlugin::stopReply(Transfer &transfer)
{
    if (QNetworkReply *reply = transfer.reply) {
        transfer.reply = nullptr;
        // abort emits finished at once, which would lead back into onFinished while the caller is
        // still working on this entry. Clearing the pointer and disconnecting first prevents that.
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        if (reply->isRunning())
            reply->abort();
        // This can run inside one of the reply's own signals, so the reply must not be deleted on
        // the spot.
        reply->deleteLater();
    }
    if (transfer.file && transfer.file->isOpen())
        transfer.file->close();
}

QString TransferManagerPlugin::targetDirectory(const TransferTask &task) const
{
    if (task.baseDirectory == QLatin1String("root"))
        return QDir::cleanPath(task.directory);
    // With "/tmp" as the temporary directory, both "x" and "/x" give "/tmp/x". begin and
    // onFinished each work the path out anew, so it has to come out the same for one task.
    return QDir::cleanPath(QDir::tempPath() + QLatin1Char('/') + task.directory);
}

QString TransferManagerPlugin::partPath(const TransferTask &task) const
{
    // Hidden, and named by the task so that two downloads of one name never share it.
    return QDir(targetDirectory(task)).filePath(QStringLiteral(".%1.part").arg(task.taskId));
}

bool TransferManagerPlugin::storeTask(const TransferTask &task, TransferStatus status)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName));
    query.prepare(QStringLiteral("INSERT INTO tasks (taskId, url, filename, directory, baseDirectory, grp, updates, "
                                 "allowPause, status, progress) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(task.taskId);
    query.addBindValue(task.url.toString(QUrl::FullyEncoded));
    query.addBindValue(task.filename);
    query.addBindValue(task.directory);
    query.addBindValue(task.baseDirectory);
    query.addBindValue(task.group);
    query.addBindValue(task.updates);
    query.addBindValue(task.allowPause ? 1 : 0);
    query.addBindValue(transferStatusName(status));
    // -1 stands for progress not yet known. finalPath is left out and takes its default, the empty
    // text.
    query.addBindValue(-1.0);
    if (!query.exec()) {
        qWarning().noquote() << "Could not store transfer task" << task.taskId << query.lastError().text();
        return false;
    }
    return true;
}

// Changes just what it is given: a null progress or an empty path keeps the stored value through
// COALESCE. A task at 0.42 that fails keeps 0.42. An id without a row changes nothing and logs
// nothing.
void TransferManagerPlugin::storeStatus(const QString &taskId, TransferStatus status, std::optional<double> progress,
                                        const QString &finalPath)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName));
    query.prepare(QStringLiteral("UPDATE tasks SET status = ?, progress = COALESCE(?, progress), "
                                 "finalPath = COALESCE(NULLIF(?, ''), finalPath) WHERE taskId = ?"));
    query.addBindValue(transferStatusName(status));
    // A typed null QVariant binds as SQL NULL, which is what COALESCE tests for.
    query.addBindValue(progress ? QVariant(*progress) : QVariant(QMetaType(QMetaType::Double)));
    query.addBindValue(finalPath);
    query.addBindValue(taskId);
    if (!query.exec())
        qWarning().noquote() << "Could not update transfer task" << taskId << query.lastError().text();
}

void TransferManagerPlugin::deleteRecord(const QString &taskId)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName));
    query.prepare(QStringLiteral("DELETE FROM tasks WHERE taskId = ?"));
    query.addBindValue(taskId);
    query.exec();
}

void TransferManagerPlugin::sendStatus(const TransferTask &task, TransferStatus status)
{
    if (m_sink)
        m_sink->success(engine::EncodableMap{
            {"type", "status"}, {"task", task.toMap()}, {"status", transferStatusName(status)}});
}

void TransferManagerPlugin::sendProgress(const QString &taskId, double progress)
{
    if (m_sink)
        m_sink->success(engine::EncodableMap{{"type", "progress"}, {"taskId", taskId}, {"progress", progress}});
}

}  // namespace dorvo::plugins
