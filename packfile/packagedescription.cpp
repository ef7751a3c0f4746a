#include "packagedescription.h"

// Placeholder until the reader and writer land.
PackageDescription::ReadStatus PackageDescription::read(const QByteArray &, PackageDescription *)
{
    return EmptyEnvelope;
}

QByteArray PackageDescription::write() const
{
    return QByteArray();
}
