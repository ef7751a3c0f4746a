#ifndef SHELFWARDEN_H
#define SHELFWARDEN_H

// Shelfwarden's whole run: the application, its translations, the manager
// window object, then one command-line action or the window itself.
// Returns the process exit code.
int shelfwardenMain(int &argc, char **argv);

#endif // SHELFWARDEN_H
