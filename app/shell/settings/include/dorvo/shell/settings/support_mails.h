#pragma once

#include <dorvo/state/container.h>

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace dorvo::shell {

class AppLocalizations;

/// What a mail action needs of the view that starts it: the app's container, the texts the view
/// shows and whether the view is still there (none: always).
struct MailContext {
    QPointer<state::Container> container;
    std::shared_ptr<const AppLocalizations> texts;
    std::function<bool()> isMounted;

    bool mounted() const { return !isMounted || isMounted(); }
};

/// Opens a mail to the company's administrators asking to reactivate the account. Without any
/// administrator address, or when the mail program cannot be opened, it logs and shows an error
/// toast; a failure to load the company users ends it with that failure.
QCoro::Task<void> requestReactivationMail(MailContext context);

/// Opens an empty mail to the support address of the remote mail configuration; when the mail
/// program cannot be opened it logs and shows an error toast naming the address.
QCoro::Task<void> supportRequestMail(MailContext context);

/// The issuer's account page where the user changes the password, the e-mail address as the
/// login hint (percent-encoded, so "+" or "&" in an address cannot change the query).
QString passwordChangeUrl(const QString &issuer, const QString &email);

}  // namespace dorvo::shell
