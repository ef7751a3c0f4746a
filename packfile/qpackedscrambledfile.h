#ifndef QPACKEDSCRAMBLEDFILE_H
#define QPACKEDSCRAMBLEDFILE_H

#include "qpackedfile.h"

// A packed file whose physical bytes are scrambled by their absolute offset in
// the file (Scramble::scramblePhysical); the packed stream sees plain bytes.
class QPackedScrambledFile : public QPackedFile
{
public:
    explicit QPackedScrambledFile(const QString &fileName);
    ~QPackedScrambledFile() override;

    int rawRead(char *data, int len) override;
    int rawWrite(const char *data, int len) override;

private:
    QByteArray m_scratch;
};

#endif // QPACKEDSCRAMBLEDFILE_H
