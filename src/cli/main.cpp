// lunkerlog-cli: headless companion for scripts and for checking a library from outside.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    err << "usage: lunkerlog-cli <command> ROOT\n";
    return 2;
}
