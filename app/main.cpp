/*
 * Hands the command line to runKestrel and returns its status.
 */
#include "app/cli.h"

int main(int argc, char** argv)
{
    return kestrel::runKestrel(argc, argv);
}
