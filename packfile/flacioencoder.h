#ifndef FLACIOENCODER_H
#define FLACIOENCODER_H

#include <FLAC++/encoder.h>

class QFLACIO;

// libFLAC's stream encoder with this format's settings: 4 channels of 8 bits at
// 44100 Hz, blocks of 4608, LPC order up to 8, exhaustive model search,
// residual partition order 3.
class FLACIOEncoder : public FLAC::Encoder::Stream
{
public:
    explicit FLACIOEncoder(QFLACIO *glue);
    ~FLACIOEncoder() override;

protected:
    ::FLAC__StreamEncoderWriteStatus write_callback(const FLAC__byte buffer[], size_t bytes,
                                                    uint32_t samples, uint32_t current_frame) override;
    void metadata_callback(const ::FLAC__StreamMetadata *metadata) override;

private:
    QFLACIO *const m_glue;
    bool m_headerWritten = false;
};

#endif // FLACIOENCODER_H
