#pragma once

#include "dorvo/http/request_options.h"
#include "dorvo/http/response.h"
#include "dorvo/http/streaming_response.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace dorvo::http::detail {

/// Sends one request over Qt Network and reads its whole answer. Throws HttpError on every
/// failure; statuses outside 200 to 299 fail as bad responses that keep the response.
/// `cancelWhenGone` cancels the request once that object is destroyed.
QCoro::Task<Response> transmit(QPointer<QNetworkAccessManager> manager, RequestOptions options,
                               QPointer<QObject> owner, bool hasOwner);

/// Deletes a reply on the next turn of the event loop: it may still be emitting the signal
/// that resumed the coroutine holding it.
struct LaterDeleter {
    void operator()(QObject *object) const;
};

/// Starts a request and completes once its headers (or its end) have arrived. A 2xx answer
/// gives a streaming response; any other outcome throws HttpError like transmit.
QCoro::Task<std::unique_ptr<StreamingResponse>> openStreamTransport(QPointer<QNetworkAccessManager> manager,
                                                                    RequestOptions options, QPointer<QObject> owner,
                                                                    bool hasOwner);

/// Checks options and builds the network request of `options`; throws HttpError when the URL
/// or the body cannot be used.
QNetworkReply *startReply(QNetworkAccessManager &manager, const RequestOptions &options);

/// Reads status, headers and body of a finished reply into a response and checks the status;
/// throws HttpError like transmit.
Response readReply(QNetworkReply &reply, const RequestOptions &options);

}  // namespace dorvo::http::detail
