#ifndef MULTIINSTALL_H
#define MULTIINSTALL_H

#include <QByteArray>
#include <QString>

#include "multifolderentries.h"

// Installs the packages of a multi-folder index: finds the sub-folders that
// hold a loadable package, lets the user choose among them and pick one
// destination, then installs each chosen package with an unattended wizard.
// indexBytes is the index text after its "SUBDIR" line. Returns when the run
// is over; every message of the run has been shown by then.
void runMultiFolderInstall(const QString &indexPath, const QByteArray &indexBytes);

// Installs one package into destination without asking anything the user
// would normally answer. Runs the application's event loop until the wizard
// completes or the user closes it; true when the install completed. number
// and count place the package in its run ("package 2 of 3").
bool installOnePackage(const QString &packageInfoPath, const QString &destination, int number = 1,
                       int count = 1);

#endif // MULTIINSTALL_H
