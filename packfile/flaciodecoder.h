/*
 * Declares a decoder subclass. Its overridden callbacks hand reads, decoded frames, metadata and
 * errors to the QFLACIO object it was built with.
 */
#ifndef FLACIODECODER_H
#define FLACIODECODER_H

#include <FLAC++/decoder.h>

class QFLACIO;

// libFLAC's stream decoder, reading through and reporting to the glue.
class FLACIODecoder : public FLAC::Decoder::Stream
{
public:
    explicit FLACIODecoder(QFLACIO *glue);
    ~FLACIODecoder() override;

protected:
    ::FLAC__StreamDecoderReadStatus read_callback(FLAC__byte buffer[], size_t *bytes) override;
    ::FLAC__StreamDecoderWriteStatus write_callback(const ::FLAC__Frame *frame,
                                                    const FLAC__int32 *const buffer[]) override;
    void metadata_callback(const ::FLAC__StreamMetadata *metadata) override;
    void error_callback(::FLAC__StreamDecoderErrorStatus status) override;

private:
    // This pointer is not owned. The glue must outlive the decoder, because every callback calls
    // into it.
    QFLACIO *const m_glue;
};

#endif // FLACIODECODER_H
