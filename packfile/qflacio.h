#ifndef QFLACIO_H
#define QFLACIO_H

#include <QByteArray>
#include <FLAC/format.h>

#include <memory>

class QFlakedFile;
class FLACIOEncoder;
class FLACIODecoder;

// Glue between a QFlakedFile and libFLAC: the targets of the encoder's and the
// decoder's callbacks, and the owner of both codec objects.
//
// The stream on disk is FLAC with its own marker and a fixed header:
//   0   49 44 33 03                      marker, in the place of "fLaC"
//   4   STREAMINFO (38 bytes)            4608/4608, 0/0, 44100 Hz, 4 ch, 8 bit, 0 samples, no MD5
//   42  VORBIS_COMMENT, last (58 bytes)  46-byte vendor text, no comments
//   100 frames
// libFLAC writes "fLaC" and its own vendor text, and would take the marker for
// an ID3v2 tag, so the encoder's metadata is replaced by this header on the way
// out and the marker is given to the decoder as "fLaC" on the way in.
class QFLACIO
{
public:
    explicit QFLACIO(QFlakedFile *owner);
    virtual ~QFLACIO();

    QFLACIO(const QFLACIO &) = delete;
    QFLACIO &operator=(const QFLACIO &) = delete;

    // 0: all bytes written; 1: fatal.
    virtual int encoderWrite(const char *bytes, int count);
    virtual void encoderMetadata();
    // 0: continue, *count bytes stored; 1: end of stream.
    virtual int decoderRead(char *buffer, size_t *count);
    // 0: continue.
    virtual int decoderWrite(const FLAC__Frame *frame, const FLAC__int32 *const channels[]);
    virtual void decoderMetadata();
    virtual void decoderError(int status);

    // Creates the encoder (writing) or the decoder (reading) and initialises it.
    void start(bool writing);
    // Finishes and deletes both; false when the encoder could not finish its stream.
    bool stop();

    FLACIOEncoder *encoder() const { return m_encoder.get(); }
    FLACIODecoder *decoder() const { return m_decoder.get(); }

    static constexpr int StreamHeaderSize = 100;
    // The 100 bytes every stream of this format begins with.
    static const QByteArray &streamHeader();
    static const char Marker[4];

private:
    QFlakedFile *const m_owner;
    std::unique_ptr<FLACIOEncoder> m_encoder;
    std::unique_ptr<FLACIODecoder> m_decoder;
    // The first four bytes of the stream, held back until the marker is exchanged.
    char m_head[4] = {};
    int m_headSize = -1;
    int m_headPos = 0;
};

#endif // QFLACIO_H
