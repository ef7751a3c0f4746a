/*
 * Forwards libFLAC's stream decoder callbacks to the QFLACIO glue. Each glue call returns zero on
 * success, and that result is turned into the status libFLAC expects.
 */
#include "flaciodecoder.h"
#include "qflacio.h"

FLACIODecoder::FLACIODecoder(QFLACIO *glue)
    : m_glue(glue)
{
}

FLACIODecoder::~FLACIODecoder() = default;

::FLAC__StreamDecoderReadStatus FLACIODecoder::read_callback(FLAC__byte buffer[], size_t *bytes)
{
    // A nonzero read result is reported as the end of the stream, so decoding stops there rather
    // than failing with a read error.
    return m_glue->decoderRead(reinterpret_cast<char *>(buffer), bytes) == 0
            ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE
            : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

::FLAC__StreamDecoderWriteStatus FLACIODecoder::write_callback(const ::FLAC__Frame *frame,
                                                               const FLAC__int32 *const buffer[])
{
    // A nonzero write result aborts the decode.
    return m_glue->decoderWrite(frame, buffer) == 0 ? FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE
                                                    : FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
}

void FLACIODecoder::metadata_callback(const ::FLAC__StreamMetadata *metadata)
{
    Q_UNUSED(metadata)
    m_glue->decoderMetadata();
}

void FLACIODecoder::error_callback(::FLAC__StreamDecoderErrorStatus status)
{
    m_glue->decoderError(int(status));
}
