// package.info as found on installation media.
// First byte bit 0: wrap the rest in a qCompress envelope here, so that the
// fuzzer shapes the data stream itself rather than deflate bytes.
#include "fuzzsupport.h"
#include "packagedescription.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    if (data[0] & 1)
        input = qCompress(input, 1);

    PackageDescription description;
    if (PackageDescription::read(input, &description) != PackageDescription::Ok)
        return 0;

    // What was read must survive being written and read again.
    PackageDescription again;
    if (PackageDescription::read(description.write(), &again) != PackageDescription::Ok)
        FuzzSupport::fail("a description read as Ok does not read back after write()");
    if (again.formatVersion != description.formatVersion || again.title != description.title
        || again.productName != description.productName || again.agreementText != description.agreementText
        || again.discNames != description.discNames || again.containerFiles != description.containerFiles
        || again.containerSizes != description.containerSizes || again.closingFlag != description.closingFlag)
        FuzzSupport::fail("a description changed on its way through write() and read()");
    return 0;
}
