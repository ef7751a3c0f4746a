// The stored presets value: hexadecimal text of a data stream. The input is
// turned into hex here (first byte bit 0: taken as the text itself instead),
// so that the fuzzer shapes the data stream.
#include "fuzzsupport.h"
#include "presetwidget.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest = FuzzSupport::bytes(data + 1, size - 1);
    const QString text = (data[0] & 1) ? QString::fromLatin1(rest) : QString::fromLatin1(rest.toHex());
    const QMap<QString, PresetMap> presets = PresetWidget::decodePresets(text);
    if (presets.isEmpty())
        return 0;
    // Whatever was accepted must be stored and read back without harm. (Not
    // necessarily whole: a type this stream version can only write under its
    // name, such as QUuid, is refused when read again.)
    (void)PresetWidget::decodePresets(PresetWidget::encodePresets(presets));
    return 0;
}
