#include "app_delegate.h"
#include "main_window.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dorvo"));
    QApplication::setApplicationDisplayName(QStringLiteral("dorvo AI"));
    QApplication::setOrganizationName(QStringLiteral("dorvo"));
    QApplication::setOrganizationDomain(QStringLiteral("dorvo.ai"));

    dorvo::runner::AppDelegate delegate;
    dorvo::runner::MainWindow window(&delegate);
    window.awakeFromNib();
    window.show();
    return QApplication::exec();
}
