#include "app_delegate.h"
#include "main_window.h"
#include "single_instance.h"

#include <dorvo/plugins/url_inbox.h>

#include <QApplication>

#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // glibc raises its thresholds whenever a large block is freed, and then keeps up to tens of
    // megabytes of freed heap mapped in every thread's arena (loading a long thread left some
    // 13 MB so): fixed thresholds give such memory back to the system.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dorvo"));
    QApplication::setApplicationDisplayName(QStringLiteral("dorvo AI"));
    QApplication::setOrganizationName(QStringLiteral("dorvo"));
    QApplication::setOrganizationDomain(QStringLiteral("dorvo.ai"));

    // The desktop starts the client with a redirect or a set-up link; a client that already runs
    // is the one waiting for it.
    const QUrl handedUrl = dorvo::plugins::UrlInbox::urlFromArguments(QApplication::arguments());
    dorvo::runner::SingleInstance instance(dorvo::runner::SingleInstance::defaultServerName());
    if (handedUrl.isValid()) {
        switch (instance.handOff(handedUrl)) {
        case dorvo::runner::SingleInstance::Handoff::Delivered:
            return 0;
        case dorvo::runner::SingleInstance::Handoff::Failed:
            std::fputs("dorvo: the running client did not take the link\n", stderr);
            return 1;
        case dorvo::runner::SingleInstance::Handoff::NoInstance:
            break;
        }
    }
    instance.listen();
    QObject::connect(&instance, &dorvo::runner::SingleInstance::urlReceived, dorvo::plugins::UrlInbox::shared(),
                     &dorvo::plugins::UrlInbox::deliver);

    dorvo::runner::AppDelegate delegate;
    dorvo::runner::MainWindow window(&delegate);
    window.awakeFromNib();
    window.showWhenPresentable();
    // The plugins are registered now; App starts in the next turn and finds the link held for it.
    if (handedUrl.isValid())
        dorvo::plugins::UrlInbox::shared()->deliver(handedUrl);
    return QApplication::exec();
}
