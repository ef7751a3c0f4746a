/*
 * Hands the whole run to shelfwardenMain; its return is the exit code.
 */
#include "shelfwarden.h"

int main(int argc, char **argv)
{
    return shelfwardenMain(argc, argv);
}
