#include "qflacio.h"
#include "flaciodecoder.h"
#include "flacioencoder.h"
#include "qflakedfile.h"

#include <climits>
#include <cstring>

const char QFLACIO::Marker[4] = { 0x49, 0x44, 0x33, 0x03 };

namespace {

QByteArray makeStreamHeader()
{
    static const unsigned char bytes[QFLACIO::StreamHeaderSize] = {
        0x49, 0x44, 0x33, 0x03,
        // STREAMINFO, not last, 34 bytes
        0x00, 0x00, 0x00, 0x22,
        0x12, 0x00, 0x12, 0x00,              // block size 4608 .. 4608
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // frame size unknown .. unknown
        // 20 bits 44100 Hz, 3 bits channels-1 = 3, 5 bits bps-1 = 7, 36 bits 0 samples
        0x0A, 0xC4, 0x46, 0x70, 0x00, 0x00, 0x00, 0x00,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // no MD5 signature
        // VORBIS_COMMENT, last, 54 bytes
        0x84, 0x00, 0x00, 0x36,
        0x2E, 0x00, 0x00, 0x00,              // vendor length 46, little-endian
        0x21, 0x76, 0x54, 0x49, 0x54, 0x32, 0x20, 0x20, 0x20, 0x16, 0x20, 0x20, 0x20,
        'M', 'P', '3', ' ', 'S', 'a', 'm', 'p', 'l', 'e', ' ',
        'C', 'o', 'm', 'p', 'r', 'e', 's', 's', 'i', 'o', 'n',
        'T', 'P', 'E', '1', 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
        0x00, 0x00, 0x00, 0x00               // no comments
    };
    return QByteArray(reinterpret_cast<const char *>(bytes), int(sizeof bytes));
}

} // namespace

const QByteArray &QFLACIO::streamHeader()
{
    static const QByteArray header = makeStreamHeader();
    return header;
}

QFLACIO::QFLACIO(QFlakedFile *owner)
    : m_owner(owner)
{
}

QFLACIO::~QFLACIO()
{
    stop();
}

void QFLACIO::start(bool writing)
{
    stop();
    m_headSize = -1;
    m_headPos = 0;
    // Only the codec the direction needs: an encoder on a device opened for
    // reading would try to write its header into it.
    if (writing) {
        m_encoder.reset(new FLACIOEncoder(this));
        m_encoder->init();
    } else {
        m_decoder.reset(new FLACIODecoder(this));
        m_decoder->init();
    }
}

bool QFLACIO::stop()
{
    bool ok = true;
    if (m_encoder) {
        ok = m_encoder->finish();
        m_encoder.reset();
    }
    if (m_decoder) {
        m_decoder->flush();
        m_decoder->finish();
        m_decoder.reset();
    }
    return ok;
}

int QFLACIO::encoderWrite(const char *bytes, int count)
{
    if (m_owner->rawWrite(bytes, count) == count)
        return 0;
    m_owner->noteWriteFailure();
    return 1;
}

void QFLACIO::encoderMetadata()
{
}

int QFLACIO::decoderRead(char *buffer, size_t *count)
{
    const int want = int(qMin<size_t>(*count, INT_MAX));
    *count = 0;
    if (want <= 0)
        return 1;

    if (m_headSize < 0) {
        // The marker may arrive in pieces; collect it before handing anything on.
        m_headSize = 0;
        while (m_headSize < 4) {
            const int n = m_owner->readStream(m_head + m_headSize, 4 - m_headSize);
            if (n <= 0) {
                if (n < 0)
                    m_owner->noteReadFailure();
                break;
            }
            m_headSize += n;
        }
        if (m_headSize == 4 && std::memcmp(m_head, Marker, 4) == 0)
            std::memcpy(m_head, "fLaC", 4);
    }

    int got = 0;
    if (m_headPos < m_headSize) {
        got = qMin(want, m_headSize - m_headPos);
        std::memcpy(buffer, m_head + m_headPos, size_t(got));
        m_headPos += got;
    }
    if (got < want) {
        const int n = m_owner->readStream(buffer + got, want - got);
        // A failed read is the end of the stream, never a count.
        if (n < 0)
            m_owner->noteReadFailure();
        else
            got += n;
    }
    *count = size_t(got);
    return got > 0 ? 0 : 1;
}

int QFLACIO::decoderWrite(const FLAC__Frame *frame, const FLAC__int32 *const channels[])
{
    // Only four channels of 8 bits carry payload; anything else is not this
    // format, and its channel arrays are not indexed past what it has.
    if (frame->header.channels != 4 || frame->header.bits_per_sample != 8) {
        m_owner->noteDamage();
        return 0;
    }
    m_owner->decodedFrame(channels, int(frame->header.blocksize) * 4);
    return 0;
}

void QFLACIO::decoderMetadata()
{
}

void QFLACIO::decoderError(int status)
{
    // Lost sync lets decoding go on, but a sound stream never loses it: the
    // bytes between are gone, so it is damage like a frame that fails its CRC.
    Q_UNUSED(status)
    m_owner->noteDamage();
}
