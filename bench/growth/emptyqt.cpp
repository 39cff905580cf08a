// bench-growth-empty-qt: a QCoreApplication made and ended, nothing more: what any Qt program
// pays to start, which a terminal command on a short list cannot avoid.

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    return 0;
}
